#include "points/TFrmDHSPSZ.h"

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

TFrmDHSPSZ::TFrmDHSPSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

TFrmDHSPSZ::TFrmDHSPSZ(AppContext& ctx, const ExchangeGoods& goods, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_formerId(goods.id.trimmed()) {
    build();
    m_id->setText(goods.id);
    m_name->setText(goods.name);
    m_stock->setText(goods.stock);
    m_points->setText(goods.points);
}

void TFrmDHSPSZ::build() {
    setObjectName(QStringLiteral("TFrmDHSPSZ"));
    setWindowTitle(QStringLiteral("兑换商品设置"));
    auto edit = [this](const char* name, const QString& text = {}) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(200);
        return e;
    };
    m_id = edit("edtId");
    m_name = edit("edtName");
    m_stock = edit("edtStock", QStringLiteral("0"));
    m_points = edit("edtPoints", QStringLiteral("0"));
    MakeNumeric(m_stock);
    MakeNumeric(m_points);
    // A numeric field left blank reads 0 again.
    for (QLineEdit* e : {m_stock, m_points}) {
        connect(e, &QLineEdit::editingFinished, e, [e] {
            if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
        });
    }

    auto* grid = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> rows = {{QStringLiteral("商品编号："), m_id},
                                                    {QStringLiteral("商品名称："), m_name},
                                                    {QStringLiteral("库存数量："), m_stock},
                                                    {QStringLiteral("兑换积分："), m_points}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(BuddyLabel(rows[i].first, rows[i].second, this), i, 0, Qt::AlignRight);
        grid->addWidget(rows[i].second, i, 1);
    }

    m_save = new QPushButton(QStringLiteral("保存(F5)"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_close = new QPushButton(QStringLiteral("关闭(F4)"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_save->setAutoDefault(false);
    m_close->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TFrmDHSPSZ::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    AddKey(this, Qt::Key_F5, [this] { save(); });
    AddKey(this, Qt::Key_F4, [this] { reject(); });
    new EnterChain({m_id, m_name, m_stock, m_points}, this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

ExchangeGoods TFrmDHSPSZ::typed() const {
    return {m_id->text(), m_name->text(), m_stock->text(), m_points->text()};
}

void TFrmDHSPSZ::save() {
    const Outcome outcome = m_modifying ? ModifyExchangeGoods(m_ctx.db, m_formerId, typed())
                                        : AddExchangeGoods(m_ctx.db, typed());
    if (!ReportOutcome(m_ctx, outcome)) return;
    if (!m_modifying) m_ctx.prompter.information(QStringLiteral("输入成功！"), QStringLiteral("提示"));
    m_ctx.session.Saved = 1;
    accept();
}
