/*
 * Reads and writes discount levels (zkk) and card schemes (czk), checks typed values before
 * writing, and keeps member card links (hyzkk, hyczk) pointing at a renumbered row. Adds run the
 * duplicate lookup and the insert inside one Transaction. Updates renumber the row and then its
 * link rows in that same transaction, and return rowGone before touching the links when no row
 * matched. Typed numbers go through NumberOf, so a blank field stores 0. A deposit scheme keeps
 * its bonus as a factor in yhl while the dialog works in amounts per 100, so RateText and
 * SchemeFromRow convert in opposite directions.
 */
#include "settings/card_types.h"

#include <cmath>

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"

namespace {

// Turns the data module's lastError into a dbError outcome, and every failed write or commit in
// this file reports through it.
Outcome Failed(TDataModule5& db) {
    return Outcome::dbError(db.lastError());
}

// Only Double, Int and LongLong count as numbers, so ValueText shows any other type, including a
// numeric string, as trimmed text.
bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return true;
        default:
            return false;
    }
}

// The check and the write of a save see the same data and land together.
Outcome Finish(TDataModule5& db, Transaction& tx, bool written) {
    // A failed write skips the commit, and either failure reports the data module's error.
    if (!written || !tx.commit()) return Failed(db);
    return Outcome::ok();
}

// A typed number as stored; a field that holds no number (only a point)
// counts as 0, as an empty field does.
double NumberOf(const QString& text) {
    // Every number written in this file passes through here, so a blank field is stored as 0
    // rather than refused; emptiness is checked separately where it matters.
    return ParseNumber(text).value_or(0);
}

bool IsPositiveWhole(const QString& text) {
    const std::optional<double> value = ParseAmount(text);
    // The value must parse as an amount of at least 1 with no fractional part: "50" passes, while
    // "50.5", "0.5" and text that ParseAmount rejects all fail.
    return value && *value >= 1 && std::floor(*value) == *value;
}

// A stored value as its column shows it: numbers in their shortest text.
QString ValueText(const QVariant& value) {
    if (IsNumber(value)) return FormatNumber(value.toDouble());
    // Anything else, such as a string column, is shown as its trimmed text.
    return value.toString().trimmed();
}

int CountMembers(TDataModule5& db, const QString& sql, const QString& id) {
    // The id is bound twice because each membership query has two placeholders; a failed read is
    // reported as 0 members rather than as an error.
    const SqlRows rows = db.OpenSQL(sql, {id, id});
    return rows.ok() ? rows.scalar().toInt() : 0;
}

// Refuses what a sale or a recharge would divide by or count in whole
// packages: a deposit bonus must credit something, a threshold or package
// price must be a whole number of yuan above 0.
Outcome CheckSchemeValues(const CardScheme& scheme) {
    switch (scheme.kind) {
        case SchemeKind::Deposit: {
            // Any positive credit passes, so a deposit of 100 may credit less than 100.
            const std::optional<double> credit = ParseAmount(scheme.credit);
            if (!credit || *credit <= 0) return Outcome::invalid(QStringLiteral("实际存入金额必须大于0"));
            break;
        }
        case SchemeKind::CashBack:
            if (!IsPositiveWhole(scheme.ljxf))
                return Outcome::invalid(QStringLiteral("累计消费金额必须是大于0的整数"));
            break;
        case SchemeKind::CountCard:
            if (!IsPositiveWhole(scheme.ljxf))
                return Outcome::invalid(QStringLiteral("交费金额必须是大于0的整数"));
            break;
    }
    return Outcome::ok();
}

QString RateText(const CardScheme& scheme) {
    // Turns the credit per 100 into the factor stored in yhl: a credit of 120 gives 1.2, and a
    // blank credit gives 0.
    return FormatNumber(NumberOf(scheme.credit) / 100);
}

}  // namespace

// --- discount levels -------------------------------------------------------

SqlRows LoadDiscountLevels(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select * from zkk"));
}

Outcome AddDiscountLevel(TDataModule5& db, const DiscountLevel& level) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    const QString id = level.id.trimmed();
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from zkk where id=?"), {id});
    if (!same.ok()) return Outcome::readError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("会员卡编号重复请重新输入"));
    if (id.isEmpty()) return Outcome::invalid(QStringLiteral("编号不能为空"));
    if (level.kmc.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("等级名称不能为空"));
    if (level.sx.trimmed().isEmpty() || level.xx.trimmed().isEmpty())
        return Outcome::invalid(QStringLiteral("折扣区间不能为空"));
    return Finish(
        db, tx,
        db.RunSQL(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values (?,?,?,?,?)"),
                  {id, level.kmc.trimmed(), NumberOf(level.zkl), NumberOf(level.sx), NumberOf(level.xx)}));
}

Outcome UpdateDiscountLevel(TDataModule5& db, const QString& originalId, const DiscountLevel& level) {
    // Numbers are compared trimmed: rows stored with blanks by older versions
    // are still found, and the number is stored trimmed from now on.
    const QString id = level.id.trimmed();
    Transaction tx(db);
    if (!tx.active() ||
        !db.RunSQL(QStringLiteral("update zkk set id=?,kmc=?,zkl=?,sx=?,xx=? where trim(id)=?"),
                   {id, level.kmc.trimmed(), NumberOf(level.zkl), NumberOf(level.sx), NumberOf(level.xx),
                    originalId.trimmed()}))
        return Failed(db);
    // When no row has the old number, rowGone is returned before the hyzkk update and the
    // transaction is left without a commit.
    if (db.rowsAffected() == 0) return Outcome::rowGone();
    // The cards of the level follow its new number.
    return Finish(db, tx,
                  db.RunSQL(QStringLiteral("update hyzkk set kid=? where trim(kid)=?"), {id, originalId.trimmed()}));
}

Outcome DeleteDiscountLevel(TDataModule5& db, const QString& id) {
    // A single statement with no transaction; hyzkk rows that point at the level are left as they
    // are.
    if (!db.RunSQL(QStringLiteral("delete from zkk where trim(id)=?"), {id.trimmed()})) return Failed(db);
    return Outcome::ok();
}

int MembersUsingLevel(TDataModule5& db, const QString& id) {
    // A member is counted once if either condition holds: a discount card (klx '0') whose kmc is
    // the level's name, or a card number linked to the level in hyzkk.
    return CountMembers(db,
                        QStringLiteral("select count(*) from hyxx h where (h.klx='0' and h.kmc in "
                                       "(select kmc from zkk where id=?)) or h.hykh in "
                                       "(select hykh from hyzkk where kid=?)"),
                        id);
}

// --- card schemes ----------------------------------------------------------

QString SchemeKindText(SchemeKind kind) {
    switch (kind) {
        case SchemeKind::Deposit:
            return QStringLiteral("存款优惠");
        case SchemeKind::CashBack:
            return QStringLiteral("消费金额转现金");
        case SchemeKind::CountCard:
            return QStringLiteral("计次卡");
    }
    return {};
}

int SchemeKindOf(const QString& yhzl) {
    // Compares the trimmed text with each kind's label in turn: "计次卡 " gives 3, and an unknown or
    // empty text gives 0, which callers treat as no kind.
    const QString kind = yhzl.trimmed();
    for (SchemeKind k : {SchemeKind::Deposit, SchemeKind::CashBack, SchemeKind::CountCard})
        if (kind == SchemeKindText(k)) return int(k);
    return 0;
}

QString SchemeDescription(const QString& yhzl, const QVariant& yhl, const QVariant& ljxf,
                          const QVariant& zhje) {
    // The switch is on int so that the 0 from SchemeKindOf falls through to an empty description.
    switch (SchemeKindOf(yhzl)) {
        case int(SchemeKind::Deposit):
            // yhl holds the factor, so yhl 1.2 reads as a deposit of 100 that credits 120.
            return QStringLiteral("交费100元实际存入卡中 ") +
                   FormatNumber(yhl.toString().trimmed().toDouble() * 100) + QStringLiteral("元");
        case int(SchemeKind::CashBack):
            return QStringLiteral("累计消费 ") + ValueText(ljxf) + QStringLiteral("元转换现金 ") +
                   ValueText(zhje) + QStringLiteral("元");
        case int(SchemeKind::CountCard):
            return QStringLiteral("交费 ") + ValueText(ljxf) + QStringLiteral("元可消费 ") + ValueText(zhje) +
                   QStringLiteral("次");
    }
    return {};
}

SqlRows LoadCardSchemes(TDataModule5& db) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select * from czk"));
    // A failed read is passed on unchanged so that the caller sees its error.
    if (!rows.ok()) return rows;
    // Each row gets its description appended as its last value, which lines up with shuoming
    // appended as the last column.
    QStringList columns = rows.columns();
    columns << QStringLiteral("shuoming");
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const SqlRow row = rows.row(i);
        QVariantList line = rows.values(i);
        line << SchemeDescription(row.text(QStringLiteral("yhzl")), row.value(QStringLiteral("yhl")),
                                  row.value(QStringLiteral("ljxf")), row.value(QStringLiteral("zhje")));
        values << line;
    }
    return SqlRows(columns, values);
}

CardScheme SchemeFromRow(const SqlRow& row) {
    CardScheme scheme;
    scheme.id = row.text(QStringLiteral("id")).trimmed();
    scheme.kmc = row.text(QStringLiteral("kmc")).trimmed();
    const int kind = SchemeKindOf(row.text(QStringLiteral("yhzl")));
    // A row whose yhzl is unknown or empty opens as a deposit scheme.
    scheme.kind = kind ? SchemeKind(kind) : SchemeKind::Deposit;
    scheme.credit = FormatNumber(row.text(QStringLiteral("yhl")).trimmed().toDouble() * 100);
    scheme.ljxf = ValueText(row.value(QStringLiteral("ljxf")));
    scheme.zhje = ValueText(row.value(QStringLiteral("zhje")));
    return scheme;
}

Outcome AddCardScheme(TDataModule5& db, const CardScheme& scheme) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    const QString id = scheme.id.trimmed();
    if (id.isEmpty()) return Outcome::invalid(QStringLiteral("编号不能为空"));
    if (scheme.kmc.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("优惠名称不能为空"));
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from czk where id=?"), {id});
    if (!same.ok()) return Outcome::readError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("会员卡编号重复请重新输入"));
    if (Outcome values = CheckSchemeValues(scheme); !values) return values;

    const QString kindText = SchemeKindText(scheme.kind);
    bool done;
    // A deposit scheme fills yhl and fixes yhzlid at 1. The other kinds fill ljxf and zhje and
    // take yhzlid 2 or 3 from the enum. Columns a kind does not use are left out of its insert.
    if (scheme.kind == SchemeKind::Deposit)
        done = db.RunSQL(QStringLiteral("insert into czk (id,kmc,yhzl,yhl,yhzlid) values (?,?,?,?,1)"),
                         {id, scheme.kmc.trimmed(), kindText, RateText(scheme)});
    else
        done =
            db.RunSQL(QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid,ljxf,zhje) values (?,?,?,?,?,?)"),
                      {id, scheme.kmc.trimmed(), kindText, int(scheme.kind), NumberOf(scheme.ljxf),
                       NumberOf(scheme.zhje)});
    return Finish(db, tx, done);
}

Outcome UpdateCardScheme(TDataModule5& db, const QString& originalId, const CardScheme& scheme) {
    // Values are checked against the kind in scheme before the transaction opens, so a refused
    // value does no database work.
    if (Outcome values = CheckSchemeValues(scheme); !values) return values;
    const QString id = scheme.id.trimmed();
    const QString kmc = scheme.kmc.trimmed();
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    bool done;
    // The kind only decides which columns change; yhzl and yhzlid are not written, so the stored
    // kind stays.
    if (scheme.kind == SchemeKind::Deposit)
        done = db.RunSQL(QStringLiteral("update czk set id=?,kmc=?,yhl=? where trim(id)=?"),
                         {id, kmc, RateText(scheme), originalId.trimmed()});
    else
        done = db.RunSQL(QStringLiteral("update czk set id=?,kmc=?,ljxf=?,zhje=? where trim(id)=?"),
                         {id, kmc, NumberOf(scheme.ljxf), NumberOf(scheme.zhje), originalId.trimmed()});
    if (!done) return Failed(db);
    // As with levels, a missing row stops the update before hyczk is renumbered.
    if (db.rowsAffected() == 0) return Outcome::rowGone();
    // The cards of the scheme follow its new number.
    return Finish(db, tx,
                  db.RunSQL(QStringLiteral("update hyczk set kid=? where trim(kid)=?"), {id, originalId.trimmed()}));
}

Outcome DeleteCardScheme(TDataModule5& db, const QString& id) {
    // Removes only the czk row; its hyczk links are not touched here.
    if (!db.RunSQL(QStringLiteral("delete from czk where trim(id)=?"), {id.trimmed()})) return Failed(db);
    return Outcome::ok();
}

int MembersUsingScheme(TDataModule5& db, const QString& id) {
    // Stored-value and count cards (klx '1' or '2') match by the scheme's name, and any card
    // linked in hyczk matches by its number.
    return CountMembers(db,
                        QStringLiteral("select count(*) from hyxx h where (h.klx in ('1','2') and h.kmc in "
                                       "(select kmc from czk where id=?)) or h.hykh in "
                                       "(select hykh from hyczk where kid=?)"),
                        id);
}
