/*
 * A four-field form for an exchange goods: number, name, stock and points. In add mode, save calls
 * AddExchangeGoods with the typed values. In modify mode, it calls ModifyExchangeGoods with the id
 * and stock as they were when the dialog opened, together with what is typed now. If the save
 * fails, the dialog stays open; if it succeeds, CloseSaved closes it, and only an add shows
 * "输入成功！".
 */
#include "points/TFrmDHSPSZ.h"

#include <QGridLayout>
#include <QLineEdit>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmDHSPSZ::TFrmDHSPSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

TFrmDHSPSZ::TFrmDHSPSZ(AppContext& ctx, const ExchangeGoods& goods, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_formerId(goods.id.trimmed()), m_shownStock(goods.stock) {
    build();
    m_id->setText(goods.id);
    m_name->setText(goods.name);
    m_stock->setText(goods.stock);
    m_points->setText(goods.points);
}

void TFrmDHSPSZ::build() {
    setObjectName(QStringLiteral("TFrmDHSPSZ"));
    setWindowTitle(QStringLiteral("兑换商品设置"));
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    m_stock = MakeEdit(QStringLiteral("edtStock"), this, QStringLiteral("0"));
    m_points = MakeEdit(QStringLiteral("edtPoints"), this, QStringLiteral("0"));
    for (QLineEdit* e : {m_id, m_name, m_stock, m_points}) e->setMinimumWidth(200);
    // A numeric field left blank reads 0 again.
    for (QLineEdit* e : {m_stock, m_points}) {
        MakeNumeric(e);
        // Stock and points always hold some number, so a cleared field is saved as 0 and never as
        // an empty string.
        FillWhenLeftEmpty(e, QStringLiteral("0"));
    }

    auto* grid = new QGridLayout;
    AddFieldRows(grid, {{QStringLiteral("商品编号："), m_id},
                        {QStringLiteral("商品名称："), m_name},
                        {QStringLiteral("库存数量："), m_stock},
                        {QStringLiteral("兑换积分："), m_points}});
    // Enter moves through the fields in this order.
    new EnterChain({m_id, m_name, m_stock, m_points}, this);
    AddSaveCloseButtons(this, grid, [this] { save(); });
}

ExchangeGoods TFrmDHSPSZ::typed() const {
    return {m_id->text(), m_name->text(), m_stock->text(), m_points->text()};
}

void TFrmDHSPSZ::save() {
    // The former id is passed separately from the typed one because the operator can change the id
    // field itself.
    const Outcome outcome = m_modifying ? ModifyExchangeGoods(m_ctx.db, m_formerId, typed(), m_shownStock)
                                        : AddExchangeGoods(m_ctx.db, typed());
    if (!ReportOutcome(m_ctx, outcome)) return;
    CloseSaved(m_ctx, this, m_modifying ? QString() : QStringLiteral("输入成功！"));
}
