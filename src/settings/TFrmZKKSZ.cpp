#include "settings/TFrmZKKSZ.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/permission_check.h"
#include "app/prompter.h"
#include "app/session.h"
#include "points/form_helpers.h"
#include "settings/catalogue_ui.h"

TFrmZKKSZ::TFrmZKKSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

TFrmZKKSZ::TFrmZKKSZ(AppContext& ctx, const DiscountLevel& level, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_originalId(level.id) {
    build();
    m_id->setText(level.id);
    m_name->setText(level.kmc);
    m_rate->setText(level.zkl);
    m_from->setText(level.sx);
    m_to->setText(level.xx);
}

void TFrmZKKSZ::build() {
    setObjectName(QStringLiteral("TFrmZKKSZ"));
    setWindowTitle(QStringLiteral("折扣卡设置"));
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    m_rate = MakeEdit(QStringLiteral("edtRate"), this, QStringLiteral("1.00"));
    m_from = MakeEdit(QStringLiteral("edtFrom"), this);
    m_to = MakeEdit(QStringLiteral("edtTo"), this);
    for (QLineEdit* e : {m_rate, m_from, m_to}) MakeNumeric(e);
    FillWhenLeftEmpty(m_rate, QStringLiteral("0.00"));
    m_to->setAccessibleName(QStringLiteral("折扣区间止"));

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel(QStringLiteral("编号："), m_id, this), 0, 0, Qt::AlignRight);
    grid->addWidget(m_id, 0, 1, 1, 3);
    grid->addWidget(BuddyLabel(QStringLiteral("等级名称："), m_name, this), 1, 0, Qt::AlignRight);
    grid->addWidget(m_name, 1, 1, 1, 3);
    grid->addWidget(BuddyLabel(QStringLiteral("折扣率："), m_rate, this), 2, 0, Qt::AlignRight);
    grid->addWidget(m_rate, 2, 1);
    auto* hint = new QLabel(QStringLiteral("0.8为八折"), this);
    hint->setObjectName(QStringLiteral("lblRateHint"));
    grid->addWidget(hint, 2, 2, 1, 2);
    grid->addWidget(BuddyLabel(QStringLiteral("折扣区间："), m_from, this), 3, 0, Qt::AlignRight);
    grid->addWidget(m_from, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 3, 2, Qt::AlignCenter);
    grid->addWidget(m_to, 3, 3);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(3, 110);

    auto* save = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("btnSave"), this);
    auto* close = MakeButton(QStringLiteral("关闭(F4)"), QStringLiteral("btnClose"), this);
    connect(save, &QPushButton::clicked, this, &TFrmZKKSZ::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    AddKey(this, Qt::Key_F5, [this] { this->save(); });
    AddKey(this, Qt::Key_F4, [this] { reject(); });
    new EnterChain({m_id, m_name, m_rate, m_from, m_to}, this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_id->setFocus();
}

DiscountLevel TFrmZKKSZ::typed() const {
    return {m_id->text(), m_name->text(), m_rate->text(), m_from->text(), m_to->text()};
}

void TFrmZKKSZ::save() {
    // An emptied rate field counts as it reads after leaving it.
    if (m_rate->text().trimmed().isEmpty()) m_rate->setText(QStringLiteral("0.00"));
    const DiscountLevel level = typed();
    const Outcome outcome =
        m_modifying ? UpdateDiscountLevel(m_ctx.db, m_originalId, level) : AddDiscountLevel(m_ctx.db, level);
    if (!ReportOutcome(m_ctx, outcome)) return;
    if (!m_modifying) m_ctx.prompter.information(QStringLiteral("输入成功！"), QStringLiteral("提示"));
    m_ctx.session.Saved = 1;
    accept();
}
