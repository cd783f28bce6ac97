#include "settings/TFrmSPLBSZ.h"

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

TFrmSPLBSZ::TFrmSPLBSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

TFrmSPLBSZ::TFrmSPLBSZ(AppContext& ctx, const GoodsCategory& category, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_originalId(category.id) {
    build();
    m_id->setText(category.id);
    m_name->setText(category.lbmc);
    m_name->setReadOnly(true);
    m_discount->setText(category.lbzk);
}

void TFrmSPLBSZ::build() {
    setObjectName(QStringLiteral("TFrmSPLBSZ"));
    setWindowTitle(QStringLiteral("商品类别设置"));
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    m_discount = MakeEdit(QStringLiteral("edtDiscount"), this, QStringLiteral("1.00"));
    MakeNumeric(m_discount);
    FillWhenLeftEmpty(m_discount, QStringLiteral("1"));

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel(QStringLiteral("类别编号："), m_id, this), 0, 0, Qt::AlignRight);
    grid->addWidget(m_id, 0, 1);
    grid->addWidget(BuddyLabel(QStringLiteral("类别名称："), m_name, this), 1, 0, Qt::AlignRight);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(BuddyLabel(QStringLiteral("类别折扣："), m_discount, this), 2, 0, Qt::AlignRight);
    grid->addWidget(m_discount, 2, 1);
    grid->setColumnMinimumWidth(1, 200);
    auto* note = new QLabel(QStringLiteral("类别折扣为销售该商品时的折扣\n1为不打折，0.8为八折。"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    grid->addWidget(note, 3, 1);

    auto* save = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("btnSave"), this);
    auto* close = MakeButton(QStringLiteral("关闭(F4)"), QStringLiteral("btnClose"), this);
    connect(save, &QPushButton::clicked, this, &TFrmSPLBSZ::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    AddKey(this, Qt::Key_F5, [this] { this->save(); });
    AddKey(this, Qt::Key_F4, [this] { reject(); });
    new EnterChain({m_id, m_name, m_discount}, this);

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

void TFrmSPLBSZ::save() {
    const Outcome outcome = m_modifying
                                ? UpdateCategory(m_ctx.db, m_originalId, m_id->text(), m_discount->text())
                                : AddCategory(m_ctx.db, {m_id->text(), m_name->text(), m_discount->text()});
    if (!ReportOutcome(m_ctx, outcome)) return;
    if (!m_modifying) m_ctx.prompter.information(QStringLiteral("输入成功！"), QStringLiteral("提示"));
    m_ctx.session.Saved = 1;
    accept();
}
