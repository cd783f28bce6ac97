/*
 * These functions handle the dhsp exchange catalogue: loading every gift by number, turning a row
 * back into the typed-text struct, and adding, changing or deleting a gift. Adding and changing
 * run inside a Transaction and commit only when every write has succeeded, so any early return
 * leaves it uncommitted. Both share checkFields for the typed values and values() for the
 * parameters, which are the trimmed number and name, the parsed points and stock, and the short
 * code of the name.
 */
#include "points/exchange_goods.h"

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/short_code.h"
#include "core/shown_figures.h"

namespace {

// Refused when the number is in use; a failed read is no proof that it is not.
Outcome checkIdFree(TDataModule5& db, const QString& id) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select id from dhsp where id=?"), {id});
    if (!rows.ok()) return Outcome::readError(rows.error());
    if (!rows.isEmpty()) return Outcome::invalid(QStringLiteral("商品编号重复请重新输入"));
    return Outcome::ok();
}

// The checks after the duplicate check, shared by adding and modifying.
std::optional<QString> checkFields(const ExchangeGoods& g) {
    if (g.id.trimmed().isEmpty()) return QStringLiteral("商品编号不能为空");
    if (g.name.trimmed().isEmpty()) return QStringLiteral("商品名称不能为空");
    if (g.stock.trimmed().isEmpty()) return QStringLiteral("库存数量不能为空");
    if (g.points.trimmed().isEmpty()) return QStringLiteral("兑换积分不能为空");
    if (!ParseNumber(g.stock.trimmed())) return QStringLiteral("库存数量必须是数字");
    if (!ParseNumber(g.points.trimmed())) return QStringLiteral("兑换积分必须是数字");
    // Stock is checked first, then points, against CheckAmount's limits, and the first message is
    // returned. Both fields were proven parseable above.
    for (const auto& [text, field] : {std::pair{&g.stock, QStringLiteral("库存数量")},
                                      std::pair{&g.points, QStringLiteral("兑换积分")}})
        if (const Outcome amount = CheckAmount(*ParseNumber(text->trimmed()), field); !amount) return amount.message();
    return std::nullopt;
}

QVariantList values(const ExchangeGoods& g) {
    const QString name = g.name.trimmed();
    // The order is number, name, points, stock, short code, matching the insert's column list.
    // ModifyExchangeGoods picks v[3] out separately for the stock.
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
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    // When adding, the duplicate check comes before the field checks, so a repeated number is
    // reported first.
    if (const Outcome free = checkIdFree(db, goods.id.trimmed()); !free) return free;
    if (auto message = checkFields(goods)) return Outcome::invalid(*message);
    if (!db.RunSQL(QStringLiteral("insert into dhsp (id,spmc,dhjf,sl,jm) values (?,?,?,?,?)"), values(goods)) ||
        !tx.commit())
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome ModifyExchangeGoods(TDataModule5& db, const QString& formerId, const ExchangeGoods& goods,
                            const QString& shownStock) {
    // When changing, the field checks run before the transaction is opened.
    if (auto message = checkFields(goods)) return Outcome::invalid(*message);
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    // Uniqueness is checked only when the number changed, so keeping a gift's own number never
    // counts as a duplicate of its own row.
    if (goods.id.trimmed() != formerId.trimmed()) {
        if (const Outcome free = checkIdFree(db, goods.id.trimmed()); !free) return free;
    }
    const SqlRows stored = db.OpenSQL(QStringLiteral("select sl from dhsp where trim(id)=?"), {formerId.trimmed()});
    if (!stored.ok()) return Outcome::readError(stored.error());
    // The row was deleted after the dialog loaded it.
    if (stored.isEmpty()) return Outcome::rowGone();
    // Exchanges at the tills move the stock while the dialog is open: it is
    // written only when the operator changed it, and not over such a move.
    const FiguresToSave figures =
        SelectFiguresToSave(stored.first(), {{QStringLiteral("sl"), QStringLiteral("库存数量"),
                                              ParseNumber(shownStock.trimmed()).value_or(0),
                                              *ParseNumber(goods.stock.trimmed())}});
    // A refusal from SelectFiguresToSave is returned unchanged, and nothing is written.
    if (!figures.outcome) return figures.outcome;
    const QVariantList v = values(goods);
    // The first update writes everything except the stock. The stock update is keyed by the new
    // number v[0], because the first update may already have renamed the row. It is skipped when
    // no figure changed.
    const bool written =
        db.RunSQL(QStringLiteral("update dhsp set id=?,spmc=?,dhjf=?,jm=? where trim(id)=?"),
                  {v[0], v[1], v[2], v[4], formerId.trimmed()}) &&
        (figures.changed.isEmpty() ||
         db.RunSQL(QStringLiteral("update dhsp set sl=? where id=?"), {v[3], v[0]}));
    if (!written || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome DeleteExchangeGoods(TDataModule5& db, const QString& id) {
    // This runs without a transaction and matches the trimmed number, as ModifyExchangeGoods does.
    if (!db.RunSQL(QStringLiteral("delete from dhsp where trim(id)=?"), {id.trimmed()}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
