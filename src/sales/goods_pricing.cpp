/*
 * Finds goods and prices sale lines. SearchSaleGoods builds prefix queries from StartsWith
 * conditions, and SaleGoodsFromRow turns a result row into SaleGoods. PriceLine uses LineRate and
 * the money rule to fill a SaleLine. CheckStock reads the shop options first and then asks
 * CheckStockCovers about the total pieces.
 */
#include "sales/goods_pricing.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/shop_settings.h"
#include "members/member_ops.h"
#include "sales/sale_entry.h"

namespace {

const QString kGoodsColumns = QStringLiteral("id,spmc,jm,dw,dj,sl,dzl,tclb,tcje");

// Text that does not parse counts as rate 0.
double RateValue(const QString& text) {
    return ParseNumber(text).value_or(0.0);
}

}  // namespace

SqlRows SearchSaleGoods(TDataModule5& db, const QString& text, bool byName) {
    const QString t = text.trimmed();
    const QString select = QStringLiteral("select %1 from sp").arg(kGoodsColumns);
    const QString order = QStringLiteral(" order by id");
    if (t.isEmpty()) return db.OpenSQL(select + order);
    if (byName) {
        const PrefixCondition name = StartsWith(QStringLiteral("spmc"), t);
        return db.OpenSQL(select + QStringLiteral(" where ") + name.sql + order, name.params);
    }
    const PrefixCondition id = StartsWith(QStringLiteral("id"), t);
    const PrefixCondition code = StartsWith(QStringLiteral("jm"), t);
    // The id parameters come before the jm parameters, matching the order of the placeholders in
    // the where clause.
    return db.OpenSQL(select + QStringLiteral(" where (%1) or (%2)").arg(id.sql, code.sql) + order,
                      id.params + code.params);
}

SaleGoods SaleGoodsFromRow(const SqlRow& row) {
    SaleGoods goods;
    goods.id = row.text(QStringLiteral("id")).trimmed();
    goods.spmc = row.text(QStringLiteral("spmc")).trimmed();
    goods.dj = row.number(QStringLiteral("dj"));
    goods.stock = row.number(QStringLiteral("sl"));
    // A null dzl stays empty, so LineRate counts it as 0 and the member's rate wins.
    goods.dzl = row.isNull(QStringLiteral("dzl")) ? QString() : FormatNumber(row.number(QStringLiteral("dzl")));
    return goods;
}

QString LineRate(const QString& goodsRate, const QString& memberRate) {
    // A tie keeps the goods rate. With goods "0.9" and member "0.85" the line gets "0.9". With a
    // blank goods rate and "0.85", 0 < 0.85 gives "0.85".
    return RateValue(goodsRate) >= RateValue(memberRate) ? goodsRate.trimmed() : memberRate.trimmed();
}

Outcome PriceLine(const SaleGoods& goods, qint64 quantity, const QString& memberRate, SaleLine* line) {
    if (quantity < 1) return Outcome::invalid(QStringLiteral("消费数量必须是大于0的整数！"));
    // The count-card sale passes "0", which parses, so it gets through here.
    if (!ParseNumber(memberRate))
        return Outcome::invalid(QStringLiteral("会员的折扣率无效，请先在卡类型设置中检查会员的级别！"));
    SaleLine priced;
    priced.spid = goods.id;
    priced.spmc = goods.spmc;
    priced.dj = goods.dj;
    priced.sl = quantity;
    priced.dzl = LineRate(goods.dzl, memberRate);
    // Not rounded to cents: 10 × 3 × 0.85 is 25.5, and 8.5 a piece.
    priced.hjje = NormalizeMoney(goods.dj * double(quantity) * RateValue(priced.dzl));
    // The unit price comes from the normalized total. quantity is at least 1 here, so the division
    // is never by zero.
    priced.zhje = NormalizeMoney(priced.hjje / double(quantity));
    *line = priced;
    return Outcome::ok();
}

Outcome CheckStock(TDataModule5& db, const SaleEntry& entry, const QString& spid, qint64 quantity) {
    Outcome read = Outcome::ok();
    const SaleOptions options = LoadSaleOptions(db, &read);
    if (!read) return read;
    if (options.sellWithoutStock) return Outcome::ok();
    // Pieces already on the entry count too: with 2 on its lines, adding 3 against a stock of 4
    // asks for 5 and is refused.
    return CheckStockCovers(db, spid, entry.quantityOf(spid) + quantity);
}

Outcome CheckStockCovers(TDataModule5& db, const QString& spid, qint64 pieces) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select sl from sp where id=?"), {spid});
    if (!rows.ok()) return Outcome::readError(rows.error());
    // No row gives a stock of 0, so any pieces of a vanished goods are refused.
    const double stock = rows.isEmpty() ? 0.0 : rows.first().number(QStringLiteral("sl"));
    if (stock < double(pieces)) return Outcome::invalid(QStringLiteral("消费数量大于库存数量，不能消费！"));
    return Outcome::ok();
}
