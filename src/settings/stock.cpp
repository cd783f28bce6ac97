#include "settings/stock.h"

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"

Outcome RecordStockMovement(TDataModule5& db, const QString& goodsId, StockMove move, double quantity,
                            const QString& operatorName, const QString& remark, const QDate& today) {
    if (const Outcome limit = CheckAmount(quantity, QStringLiteral("进货数量")); !limit) return limit;
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    const SqlRows goods = db.OpenSQL(QStringLiteral("select sl from sp where id=?"), {goodsId});
    if (!goods.ok()) return Outcome::readError(goods.error());
    if (goods.isEmpty()) return Outcome::invalid(QStringLiteral("请先选择商品"));

    const double signedQuantity = move == StockMove::Return ? -quantity : quantity;
    // The stock is kept as its shortest decimal text so that 2.5 + 0.5 is 3,
    // not a binary rest; it is read here, not taken from the window, so that
    // a sale in between is not undone.
    const double stock =
        ParseNumber(FormatNumber(goods.first().number(QStringLiteral("sl")) + signedQuantity)).value_or(0);
    if (!db.RunSQL(QStringLiteral("insert into spjh (rq,spid,sl,czy,bz) values (?,?,?,?,?)"),
                   {DateText(today), goodsId, signedQuantity, operatorName, remark}) ||
        !db.RunSQL(QStringLiteral("update sp set sl=? where id=?"), {stock, goodsId}) || !tx.commit())
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
