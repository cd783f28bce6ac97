/*
 * Stores gift exchanges against member points. Every write path opens a Transaction and reads the
 * member's points and the gift stock as they are stored now. When either falls short it refuses
 * with an Outcome before writing anything; otherwise it moves points, stock and the dhspjl record
 * and ends in commitWithPoints. The anonymous helpers read single figures (readFigure,
 * memberPoints, giftStock, readRecord) and apply signed changes (movePoints, moveStock), so giving
 * back adds and taking subtracts. Every early return comes before tx.commit(), so a run that stops
 * partway is never committed. ChooseExchangeLine only checks and prices a line; nothing is stored
 * until SaveExchange.
 */
#include "points/gift_exchange.h"

#include <QMap>

#include <optional>

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "members/member_ops.h"

namespace {

const QString kTooFewPoints = QStringLiteral("兑换商品超出现有积分，不能兑换！");
const QString kTooFewPieces = QStringLiteral("兑换数量大于库存数量，不能兑换！");
const QString kGiftGone = QStringLiteral("不存在该商品，请添加兑换商品！");
const QString kMemberGone = QStringLiteral("没有找到该会员，不能兑换！");

// A stored figure read inside an operation: the value, nothing (no such row),
// or the read's failure.
struct Figure {
    std::optional<double> value;
    Outcome outcome = Outcome::ok();
};

// A failed read and a missing row are kept apart: a failure sets outcome, while an empty result
// leaves value empty with outcome ok. Callers therefore test outcome first and value second.
Figure readFigure(TDataModule5& db, const QString& sql, const QVariant& key) {
    const SqlRows rows = db.OpenSQL(sql, {key});
    if (!rows.ok()) return {std::nullopt, Outcome::readError(rows.error())};
    if (rows.isEmpty()) return {};
    return {rows.first().number(QStringLiteral("v")), Outcome::ok()};
}

Figure memberPoints(TDataModule5& db, const QString& hykh) {
    return readFigure(db, QStringLiteral("select coalesce(hyjf,0) as v from hyxx where hykh=?"), hykh);
}

Figure giftStock(TDataModule5& db, const QString& spid) {
    return readFigure(db, QStringLiteral("select coalesce(sl,0) as v from dhsp where id=?"), spid);
}

// Points go up or down by delta on the member and, for a discount card, on
// its card row (a stored-value member has none).
bool movePoints(TDataModule5& db, const QString& hykh, double delta) {
    return db.RunSQL(QStringLiteral("update hyxx set hyjf=normalize_money(coalesce(hyjf,0)+?) where hykh=?"),
                     {delta, hykh}) &&
           db.RunSQL(QStringLiteral("update hyzkk set jf=normalize_money(coalesce(jf,0)+?) where hykh=?"),
                     {delta, hykh});
}

// Pieces are a bound number: a negative change is never pasted after a minus.
bool moveStock(TDataModule5& db, const QString& spid, double delta) {
    return db.RunSQL(QStringLiteral("update dhsp set sl=coalesce(sl,0)+? where id=?"), {delta, spid});
}

// The points are read inside the transaction, before the commit, so newPoints reflects this run's
// change. newPoints is written only after the commit succeeds, may be null, and gets 0 when the
// member row is missing.
Outcome commitWithPoints(TDataModule5& db, Transaction& tx, const QString& hykh, double* newPoints) {
    const Figure after = memberPoints(db, hykh);
    if (!after.outcome) return after.outcome;
    if (!tx.commit()) return Outcome::dbError(db.lastError());
    if (newPoints) *newPoints = after.value.value_or(0);
    return Outcome::ok();
}

// Pieces must lie between 1 and kMaxAmount, so zero or negative pieces are refused here.
Outcome checkPieces(qint64 pieces, const QString& field) {
    return CheckAmount(double(pieces), field, 1, kMaxAmount);
}

struct Record {
    QString hykh;
    QString spbh;
    double sl = 0;
    double dhjf = 0;
};

// The record as stored now; a record gone meanwhile (another till deleted it)
// refuses with gone.
std::optional<Record> readRecord(TDataModule5& db, qint64 id, const Outcome& gone, Outcome* outcome) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select hykh,spbh,sl,dhjf from dhspjl where id=?"), {id});
    if (!rows.ok()) {
        *outcome = Outcome::readError(rows.error());
        return std::nullopt;
    }
    if (rows.isEmpty()) {
        *outcome = gone;
        return std::nullopt;
    }
    const SqlRow r = rows.first();
    return Record{r.text(QStringLiteral("hykh")), r.text(QStringLiteral("spbh")),
                  r.number(QStringLiteral("sl")), r.number(QStringLiteral("dhjf"))};
}

}  // namespace

// The text is trimmed first. The id and jm conditions are joined as (%1) or (%2), and their
// parameters are concatenated in the same order as those placeholders, id first.
SqlRows SearchExchangeGoods(TDataModule5& db, const QString& text, bool byName) {
    const QString select = QStringLiteral("select id,spmc,sl,dhjf from dhsp");
    const QString order = QStringLiteral(" order by id");
    const QString t = text.trimmed();
    if (t.isEmpty()) return db.OpenSQL(select + order);
    if (byName) {
        const PrefixCondition name = StartsWith(QStringLiteral("spmc"), t);
        return db.OpenSQL(select + QStringLiteral(" where ") + name.sql + order, name.params);
    }
    const PrefixCondition id = StartsWith(QStringLiteral("id"), t);
    const PrefixCondition code = StartsWith(QStringLiteral("jm"), t);
    return db.OpenSQL(select + QStringLiteral(" where (%1) or (%2)").arg(id.sql, code.sql) + order,
                      id.params + code.params);
}

SqlRows MemberExchanges(TDataModule5& db, const QString& hykh) {
    // The left join keeps records whose gift has since been removed from dhsp; for those, spmc
    // comes back null.
    return db.OpenSQL(
        QStringLiteral("select dhspjl.spbh, dhspjl.id, dhsp.spmc, dhspjl.hykh, dhspjl.dhrq, dhspjl.sl,"
                       " dhspjl.dhjf, dhspjl.gly from dhspjl left join dhsp on dhspjl.spbh = dhsp.id"
                       " where dhspjl.hykh=? order by dhspjl.id"),
        {hykh.trimmed()});
}

Outcome ChooseExchangeLine(TDataModule5& db, const QList<ExchangeLine>& chosen, const SqlRow& row,
                           qint64 pieces, ExchangeLine* line) {
    if (Outcome checked = checkPieces(pieces, QStringLiteral("兑换数目")); !checked) return checked;
    const QString spid = row.text(QStringLiteral("id"));
    // The gift is read again by id instead of taking the stock from row, which may be stale by
    // now.
    const SqlRows stored = db.OpenSQL(QStringLiteral("select spmc,sl,dhjf from dhsp where id=?"), {spid});
    if (!stored.ok()) return Outcome::readError(stored.error());
    if (stored.isEmpty()) return Outcome::invalid(kGiftGone);
    // The stock is compared with the new pieces plus every piece of this gift already chosen. With
    // a stock of 5 and 3 already chosen, asking for 3 more gives taken 6 and is refused, while 2
    // more is accepted.
    qint64 taken = pieces;
    for (const ExchangeLine& l : chosen)
        if (l.spid == spid) taken += l.sl;
    // The line's points are the gift's points per piece times the pieces, normalized: 12.5 per
    // piece × 3 pieces = 37.5.
    const SqlRow gift = stored.first();
    if (gift.number(QStringLiteral("sl")) < double(taken)) return Outcome::invalid(kTooFewPieces);
    *line = {spid, gift.text(QStringLiteral("spmc")).trimmed(), pieces,
             NormalizeMoney(gift.number(QStringLiteral("dhjf")) * double(pieces))};
    return Outcome::ok();
}

Outcome SaveExchange(TDataModule5& db, const QString& hykh, const QList<ExchangeLine>& lines,
                     const QString& operatorName, const QDate& today, double* newPoints) {
    const QString card = hykh.trimmed();
    double total = 0;
    QMap<QString, qint64> piecesOf;
    // Every line is checked before the transaction opens. Pieces are summed per gift, so two lines
    // of the same gift are tested together against its stock.
    for (const ExchangeLine& l : lines) {
        if (Outcome checked = checkPieces(l.sl, QStringLiteral("兑换数目")); !checked) return checked;
        if (Outcome checked = CheckAmount(l.hjje, QStringLiteral("兑换积分")); !checked) return checked;
        total += l.hjje;
        piecesOf[l.spid] += l.sl;
    }
    total = NormalizeMoney(total);

    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    const Figure points = memberPoints(db, card);
    if (!points.outcome) return points.outcome;
    if (!points.value) return Outcome::invalid(kMemberGone);
    // The normalized difference is compared, so points exactly equal to the total (100 − 100 = 0)
    // are enough.
    if (NormalizeMoney(*points.value - total) < 0) return Outcome::invalid(kTooFewPoints);
    for (auto it = piecesOf.cbegin(); it != piecesOf.cend(); ++it) {
        const Figure stock = giftStock(db, it.key());
        if (!stock.outcome) return stock.outcome;
        if (!stock.value) return Outcome::invalid(kGiftGone);
        // Example: lines of 2 and 3 pieces of one gift meet a stock of 4. The summed 5 is refused
        // even though each line alone would fit.
        if (*stock.value < double(it.value())) return Outcome::invalid(kTooFewPieces);
    }

    const QString date = DateText(today);
    // Each line becomes its own record, and the stock is lowered line by line.
    for (const ExchangeLine& l : lines) {
        if (!db.RunSQL(QStringLiteral("insert into dhspjl (hykh,spbh,dhrq,sl,dhjf,gly) values (?,?,?,?,?,?)"),
                       {card, l.spid, date, double(l.sl), NormalizeMoney(l.hjje), operatorName}) ||
            !moveStock(db, l.spid, -double(l.sl)))
            return Outcome::dbError(db.lastError());
    }
    // The points move once, by the normalized total. With no lines nothing is written, but the
    // member must still exist, because the points read above refuses a missing one.
    if (!lines.isEmpty() && !movePoints(db, card, -total)) return Outcome::dbError(db.lastError());
    return commitWithPoints(db, tx, card, newPoints);
}

Outcome ChangeExchangePieces(TDataModule5& db, qint64 recordId, qint64 pieces, double* newPoints) {
    if (Outcome checked = checkPieces(pieces, QStringLiteral("修改数量")); !checked) return checked;
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    Outcome outcome = Outcome::ok();
    // A record that is already gone refuses with rowGone.
    const std::optional<Record> record = readRecord(db, recordId, Outcome::rowGone(), &outcome);
    if (!record) return outcome;
    const double old = record->sl;
    const double added = double(pieces) - old;
    // added is the signed change in pieces. When it is zero, every write is skipped, yet the
    // transaction still commits and newPoints receives the current points.
    if (added != 0) {
        // A record always holds at least one piece; one that holds none has
        // nothing to price further pieces by.
        const double unit = old > 0 ? record->dhjf / old : 0;
        // Example: a record of 4 pieces for 40 points gives a unit of 10. Changing it to 6 pieces
        // adds 2, taking 20 points and 2 pieces of stock; changing it to 1 gives back 30 points
        // and 3 pieces.
        const double points = NormalizeMoney(added * unit);
        const Figure stored = memberPoints(db, record->hykh);
        if (!stored.outcome) return stored.outcome;
        if (!stored.value) return Outcome::invalid(kMemberGone);
        // Only an increase needs enough points; a decrease hands points back.
        if (added > 0 && NormalizeMoney(*stored.value - points) < 0)
            return Outcome::invalid(QStringLiteral("修改后的积分大于所有积分,不能兑换！"));
        const Figure stock = giftStock(db, record->spbh);
        if (!stock.outcome) return stock.outcome;
        if (!stock.value) return Outcome::invalid(kGiftGone);
        if (added > *stock.value)
            return Outcome::invalid(QStringLiteral("修改后的兑换商品数目大于现有库存数目,不能兑换！"));
        // The deltas are signed, so a negative added returns points and stock. The record's dhjf
        // is recomputed as pieces × unit instead of old dhjf plus points.
        if (!movePoints(db, record->hykh, -points) || !moveStock(db, record->spbh, -added) ||
            !db.RunSQL(QStringLiteral("update dhspjl set sl=?,dhjf=? where id=?"),
                       {double(pieces), NormalizeMoney(double(pieces) * unit), recordId}))
            return Outcome::dbError(db.lastError());
    }
    return commitWithPoints(db, tx, record->hykh, newPoints);
}

Outcome DeleteExchange(TDataModule5& db, qint64 recordId, double* newPoints) {
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    Outcome outcome = Outcome::ok();
    const std::optional<Record> record =
        readRecord(db, recordId, Outcome::invalid(QStringLiteral("没有找到要删除的记录！")), &outcome);
    if (!record) return outcome;
    // Exactly what the record holds goes back, its dhjf points and its sl pieces, before the row
    // is deleted.
    if (!movePoints(db, record->hykh, record->dhjf) || !moveStock(db, record->spbh, record->sl) ||
        !db.RunSQL(QStringLiteral("delete from dhspjl where id=?"), {recordId}))
        return Outcome::dbError(db.lastError());
    return commitWithPoints(db, tx, record->hykh, newPoints);
}
