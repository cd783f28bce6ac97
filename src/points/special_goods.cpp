/*
 * Searches the sp goods table and manages the tssp list of goods that earn fixed points per piece.
 * Any points text passes CheckSpecialPoints before it is written. Rows are addressed by the engine
 * row key that LoadSpecialGoods returns as rid, so Set and Delete touch only one row even when a
 * goods is listed twice.
 */
#include "points/special_goods.h"

#include <cmath>

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/table_order.h"

namespace {

QString likePrefix(const QString& text) {
    QString escaped = text.trimmed();
    // The backslash is escaped first; otherwise the backslashes added for % and _ would be
    // doubled. For example, a_1 becomes a\_1%, and an empty text becomes %, which matches every
    // row.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped + QLatin1Char('%');
}

}  // namespace

SqlRows SearchGoods(TDataModule5& db, const QString& text, bool byName) {
    const QString sql = byName ? QStringLiteral("select * from sp where spmc like ? escape '\\' order by id")
                               : QStringLiteral("select * from sp where id like ? escape '\\' order by id");
    return db.OpenSQL(sql, {likePrefix(text)});
}

std::optional<QString> CheckSpecialPoints(const QString& text) {
    const auto value = ParseNumber(text.trimmed());
    // Refuses text that is not a number, is below zero or has a fraction: 3 and 3.0 pass, while
    // 2.5 and -1 are refused.
    if (!value || *value < 0 || *value != std::floor(*value))
        return QStringLiteral("所得积分必须是不小于0的整数");
    return std::nullopt;
}

SqlRows LoadSpecialGoods(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select %1 as rid,spid,spmc,jm,lbid,dj,jf from tssp order by %2")
                          .arg(RowKeyColumn(db), TableOrderColumn(db)));
}

Outcome AddSpecialGoods(TDataModule5& db, const QString& goodsId, const QString& pointsText) {
    if (auto message = CheckSpecialPoints(pointsText)) return Outcome::invalid(*message);
    const SqlRows goods = db.OpenSQL(QStringLiteral("select id,spmc,jm,lbid,dj from sp where id=?"), {goodsId});
    if (!goods.ok()) return Outcome::readError(goods.error());
    if (goods.isEmpty()) return Outcome::invalid(QStringLiteral("请选择商品"));
    const SqlRow row = goods.first();
    const QString name = row.text(QStringLiteral("spmc")).trimmed();
    // The goods' name, code, category and price are copied from sp at the moment of adding.
    // Parsing the points again always yields a value, because the check at the top has already
    // accepted that text.
    if (!db.RunSQL(QStringLiteral("insert into tssp (spid,spmc,jm,lbid,dj,jf) values (?,?,?,?,?,?)"),
                   {row.text(QStringLiteral("id")).trimmed(), name, row.text(QStringLiteral("jm")).trimmed(),
                    row.text(QStringLiteral("lbid")).trimmed(), row.value(QStringLiteral("dj")),
                    *ParseNumber(pointsText.trimmed())}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome SetSpecialGoodsPoints(TDataModule5& db, const QVariant& rid, const QString& pointsText) {
    if (auto message = CheckSpecialPoints(pointsText)) return Outcome::invalid(*message);
    if (!db.RunSQL(QStringLiteral("update tssp set jf=? where ") + RowKeyIs(db),
                   {*ParseNumber(pointsText.trimmed()), rid}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome DeleteSpecialGoods(TDataModule5& db, const QVariant& rid) {
    if (!db.RunSQL(QStringLiteral("delete from tssp where ") + RowKeyIs(db), {rid}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
