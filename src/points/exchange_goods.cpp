#include "points/exchange_goods.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/short_code.h"

namespace {

bool idTaken(TDataModule5& db, const QString& id) {
    return !db.OpenSQL(QStringLiteral("select id from dhsp where id=?"), {id}).isEmpty();
}

// The checks after the duplicate check, shared by adding and modifying.
std::optional<QString> checkFields(const ExchangeGoods& g) {
    if (g.id.trimmed().isEmpty()) return QStringLiteral("商品编号不能为空");
    if (g.name.trimmed().isEmpty()) return QStringLiteral("商品名称不能为空");
    if (g.stock.trimmed().isEmpty()) return QStringLiteral("库存数量不能为空");
    if (g.points.trimmed().isEmpty()) return QStringLiteral("兑换积分不能为空");
    if (!ParseNumber(g.stock.trimmed())) return QStringLiteral("库存数量必须是数字");
    if (!ParseNumber(g.points.trimmed())) return QStringLiteral("兑换积分必须是数字");
    return std::nullopt;
}

QVariantList values(const ExchangeGoods& g) {
    const QString name = g.name.trimmed();
    return {g.id.trimmed(), name, *ParseNumber(g.points.trimmed()), *ParseNumber(g.stock.trimmed()),
            MakeShortCode(name)};
}

}  // namespace

SqlRows LoadExchangeGoods(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select * from dhsp order by id"));
}

ExchangeGoods ExchangeGoodsFromRow(const SqlRow& row) {
    return {row.text(QStringLiteral("id")).trimmed(), row.text(QStringLiteral("spmc")).trimmed(),
            FormatNumber(row.number(QStringLiteral("sl"))), FormatNumber(row.number(QStringLiteral("dhjf")))};
}

Outcome AddExchangeGoods(TDataModule5& db, const ExchangeGoods& goods) {
    if (idTaken(db, goods.id.trimmed())) return Outcome::invalid(QStringLiteral("商品编号重复请重新输入"));
    if (auto message = checkFields(goods)) return Outcome::invalid(*message);
    if (!db.RunSQL(QStringLiteral("insert into dhsp (id,spmc,dhjf,sl,jm) values (?,?,?,?,?)"), values(goods)))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome ModifyExchangeGoods(TDataModule5& db, const QString& formerId, const ExchangeGoods& goods) {
    if (goods.id.trimmed() != formerId.trimmed() && idTaken(db, goods.id.trimmed()))
        return Outcome::invalid(QStringLiteral("商品编号重复请重新输入"));
    if (auto message = checkFields(goods)) return Outcome::invalid(*message);
    QVariantList params = values(goods);
    params << formerId.trimmed();
    if (!db.RunSQL(QStringLiteral("update dhsp set id=?,spmc=?,dhjf=?,sl=?,jm=? where trim(id)=?"), params))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome DeleteExchangeGoods(TDataModule5& db, const QString& id) {
    if (!db.RunSQL(QStringLiteral("delete from dhsp where trim(id)=?"), {id.trimmed()}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
