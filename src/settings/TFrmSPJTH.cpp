/*
 * Shows one goods item read-only and records a stock-in or a return for it. The constructor reads
 * the item by goodsId, fills five read-only fields and leaves only the direction, quantity and
 * remark editable. save() parses the quantity and picks the move from the radio buttons. It then
 * calls RecordStockMovement with the current operator and today's date, and closes with a success
 * message once that works.
 */
#include "settings/TFrmSPJTH.h"

#include <QButtonGroup>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/session.h"
#include "settings/goods.h"
#include "settings/stock.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmSPJTH::TFrmSPJTH(AppContext& ctx, const QString& goodsId, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_goodsId(goodsId) {
    setObjectName(QStringLiteral("TFrmSPJTH"));
    setWindowTitle(QStringLiteral("商品进退货"));

    // When no row comes back, every shown field falls back to empty text, so the dialog still
    // opens for an id that is not found.
    const SqlRows goods = LoadGoodsItem(ctx.db, goodsId);
    ReportReadFailure(ctx, goods);
    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    info->setObjectName(QStringLiteral("grpGoods"));
    auto* infoForm = new QFormLayout(info);
    const struct {
        const char* label;
        const char* name;
        QString value;
    } shown[] = {
        {"商品编号：", "edtGoodsId", goods.isEmpty() ? QString() : goods.first().text(QStringLiteral("id"))},
        {"商品名称：", "edtGoodsName",
         goods.isEmpty() ? QString() : goods.first().text(QStringLiteral("spmc"))},
        {"进货单价：", "edtCost",
         goods.isEmpty() ? QString() : FormatNumber(goods.first().number(QStringLiteral("jhdj")))},
        {"预定售价：", "edtPrice",
         goods.isEmpty() ? QString() : FormatNumber(goods.first().number(QStringLiteral("dj")))},
        {"库存数量：", "edtStock",
         goods.isEmpty() ? QString() : FormatNumber(goods.first().number(QStringLiteral("sl")))},
    };
    for (const auto& s : shown) {
        QLineEdit* edit = ReadOnlyField(QString::fromLatin1(s.name), s.value, info);
        edit->setMinimumWidth(200);
        infoForm->addRow(BuddyLabel(QString::fromUtf8(s.label), edit, info), edit);
    }

    m_in = new QRadioButton(QStringLiteral("商品进货"), this);
    m_in->setObjectName(QStringLiteral("rbStockIn"));
    m_return = new QRadioButton(QStringLiteral("商品退货"), this);
    m_return->setObjectName(QStringLiteral("rbReturn"));
    // The button group makes the two radios exclusive; stock-in is the default.
    auto* moves = new QButtonGroup(this);
    moves->addButton(m_in);
    moves->addButton(m_return);
    m_in->setChecked(true);
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(m_in);
    moveRow->addWidget(m_return);
    moveRow->addStretch();

    m_quantity = MakeEdit(QStringLiteral("edtQuantity"), this);
    MakeNumeric(m_quantity);
    // An emptied quantity becomes 0, which save() treats as having nothing to record.
    FillWhenLeftEmpty(m_quantity, QStringLiteral("0"));
    m_remark = MakeEdit(QStringLiteral("edtRemark"), this);
    auto* entry = new QFormLayout;
    entry->addRow(moveRow);
    entry->addRow(BuddyLabel(QStringLiteral("进货数量："), m_quantity, this), m_quantity);
    entry->addRow(BuddyLabel(QStringLiteral("备注："), m_remark, this), m_remark);
    new EnterChain({m_quantity, m_remark}, this);

    auto* fields = new QVBoxLayout;
    fields->addWidget(info);
    fields->addLayout(entry);
    AddSaveCloseButtons(this, fields, [this] { save(); });
    m_quantity->setFocus();
}

// Lets a caller preselect the direction before the dialog is shown.
void TFrmSPJTH::chooseReturn(bool isReturn) {
    (isReturn ? m_return : m_in)->setChecked(true);
}

void TFrmSPJTH::save() {
    // Text that does not parse also counts as 0. In that case the dialog is rejected without
    // storing anything.
    const double quantity = ParseNumber(m_quantity->text()).value_or(0);
    if (quantity == 0) {
        reject();
        return;
    }
    const StockMove move = m_return->isChecked() ? StockMove::Return : StockMove::In;
    // If recording fails, the dialog stays open with the typed values so they can be corrected.
    if (!ReportOutcome(m_ctx,
                       RecordStockMovement(m_ctx.db, m_goodsId, move, quantity, m_ctx.session.CurrentOperator,
                                           m_remark->text(), QDate::currentDate())))
        return;
    CloseSaved(m_ctx, this, QStringLiteral("输入成功！"));
}
