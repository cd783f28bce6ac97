/*
 * Reads a member with its card row into a MemberForEdit and writes the operator's changes back.
 * LoadMemberForEdit calls readMember, which fills the struct from hyxx and then from hyzkk, or
 * from hyczk plus the scheme name in czk, and afterwards copies the card fields into m.loaded as
 * the baseline for saving. SaveMemberChanges validates, opens a transaction and rereads points,
 * level and state. It passes them, with the loaded and edited values, to SelectFiguresToSave. It
 * then updates hyxx and the card table, writing those three figures only where SelectFiguresToSave
 * lists them as changed.
 */
#include "members/member_modify.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/shown_figures.h"

namespace {

// Works for either card table's row. The card is usable unless the trimmed kzt reads 不可用, so an
// empty state counts as usable. Auto-upgrade is on only for "1". The expiry date is parsed only
// when jzzt is 1; otherwise it keeps the CardFields default.
void readExpiry(const SqlRow& card, CardFields& fields) {
    fields.usable = card.text(QStringLiteral("kzt")).trimmed() != QStringLiteral("不可用");
    fields.autoUpgrade = card.text(QStringLiteral("zdsj")).trimmed() == QLatin1String("1");
    fields.hasExpiry = card.integer(QStringLiteral("jzzt")) == 1;
    if (fields.hasExpiry) fields.expiry = ParseDate(card.text(QStringLiteral("jzrq")));
    fields.remark = card.text(QStringLiteral("bz")).trimmed();
}

// Personal columns are copied trimmed. Sex becomes 男 for any value but 女, so an empty or unknown
// value shows as 男. The photo bytes are taken as stored.
void readDetails(const SqlRow& row, MemberDetails& d) {
    d.name = row.text(QStringLiteral("hyxm")).trimmed();
    d.sex = row.text(QStringLiteral("xb")).trimmed() == QStringLiteral("女") ? QStringLiteral("女")
                                                                             : QStringLiteral("男");
    d.birthDate = ParseDate(row.text(QStringLiteral("csrq")));
    d.occupation = row.text(QStringLiteral("dwzy")).trimmed();
    d.mobile = row.text(QStringLiteral("yddh")).trimmed();
    d.phone = row.text(QStringLiteral("gddh")).trimmed();
    d.email = row.text(QStringLiteral("dzyj")).trimmed();
    d.idType = row.text(QStringLiteral("zjlx")).trimmed();
    d.idNumber = row.text(QStringLiteral("zjhm")).trimmed();
    d.address = row.text(QStringLiteral("lxdz")).trimmed();
    d.other = row.text(QStringLiteral("qtxx")).trimmed();
    d.joinDate = ParseDate(row.text(QStringLiteral("jrrq")));
    d.idCardNo = row.text(QStringLiteral("idkh")).trimmed();
    d.photo = row.value(QStringLiteral("photo")).toByteArray();
}

}  // namespace

namespace {

Outcome readMember(TDataModule5& db, const QString& hykh, MemberForEdit& m);

}  // namespace

Outcome LoadMemberForEdit(TDataModule5& db, const QString& hykh, MemberForEdit& m) {
    const Outcome read = readMember(db, hykh, m);
    // The copy happens even when the read failed. If it failed before a member row was found, m
    // was never reset, so loaded mirrors whatever the caller passed in.
    m.loaded = m.card;
    return read;
}

namespace {

Outcome readMember(TDataModule5& db, const QString& hykh, MemberForEdit& m) {
    // The trimmed number is the one kept in m.cardNo, so SaveMemberChanges later matches on it
    // too.
    const QString cardNo = hykh.trimmed();
    const SqlRows members = db.OpenSQL(QStringLiteral("select * from hyxx where hykh=?"), {cardNo});
    if (!members.ok()) return Outcome::readError(members.error());
    if (members.isEmpty())
        return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(cardNo));
    // Only the first row is used if several rows share the card number.
    const SqlRow row = members.first();
    // The reset comes only after a row was found, so a missing member or a read error leaves the
    // caller's struct untouched.
    m = MemberForEdit();
    m.cardNo = cardNo;
    m.kind = CardKindFromMember(row.text(QStringLiteral("klxmc")), row.text(QStringLiteral("klx")));
    m.card.level = row.text(QStringLiteral("kmc")).trimmed();
    m.card.points = row.number(QStringLiteral("hyjf"));
    m.balance = row.number(QStringLiteral("knje"));
    readDetails(row, m.details);

    // A discount card without an hyzkk row is not an error. The card fields keep their defaults,
    // and no password or scheme is read.
    if (m.kind == CardKind::Discount) {
        const SqlRows card = db.OpenSQL(QStringLiteral("select * from hyzkk where hykh=?"), {cardNo});
        if (!card.ok()) return Outcome::readError(card.error());
        if (!card.isEmpty()) readExpiry(card.first(), m.card);
        return Outcome::ok();
    }
    const SqlRows card = db.OpenSQL(QStringLiteral("select * from hyczk where hykh=?"), {cardNo});
    if (!card.ok()) return Outcome::readError(card.error());
    // A stored-value or count card without an hyczk row also loads as ok, with no password and an
    // empty scheme name.
    if (card.isEmpty()) return Outcome::ok();
    readExpiry(card.first(), m.card);
    // Both fields get the stored password, so saving without touching them passes the equality
    // check in SaveMemberChanges.
    m.card.password = m.card.passwordAgain = card.first().text(QStringLiteral("mm")).trimmed();
    // This query's error is not checked. A failed or empty read just leaves schemeName empty.
    const SqlRows scheme = db.OpenSQL(QStringLiteral("select kmc from czk where id=?"),
                                      {card.first().text(QStringLiteral("kid")).trimmed()});
    if (!scheme.isEmpty()) m.schemeName = scheme.first().text(QStringLiteral("kmc")).trimmed();
    return Outcome::ok();
}

// This is the zxzt code written to hyxx: "0" for usable, "1" for not usable.
QString stateCode(bool usable) {
    return usable ? QStringLiteral("0") : QStringLiteral("1");
}

}  // namespace

Outcome SaveMemberChanges(TDataModule5& db, const MemberForEdit& m, const QString& operatorName,
                          const QDateTime& now) {
    const bool discount = m.kind == CardKind::Discount;
    // All validation happens before the transaction opens. The name is required, and the password
    // pair is compared only for non-discount cards. CheckLevel hands back the level's id, which a
    // discount card stores as kid.
    if (m.details.name.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("会员姓名不能为空！"));
    if (!discount && m.card.password != m.card.passwordAgain)
        return Outcome::invalid(QStringLiteral("密码不一致！"));
    QString levelId;
    if (const Outcome level = CheckLevel(LoadLevels(db), m.card.level, &levelId); !level) return level;

    const CardFields& c = m.card;
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    // This reread runs inside the transaction. SelectFiguresToSave compares each stored figure
    // with the loaded and the edited value, and its outcome is returned when it fails.
    const SqlRows stored =
        db.OpenSQL(QStringLiteral("select hyjf,kmc,zxzt from hyxx where hykh=?"), {m.cardNo});
    if (!stored.ok()) return Outcome::readError(stored.error());
    if (stored.isEmpty()) return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(m.cardNo));
    const FiguresToSave figures = SelectFiguresToSave(
        stored.first(),
        {{QStringLiteral("hyjf"), QStringLiteral("会员积分"), m.loaded.points, c.points},
         {QStringLiteral("kmc"), QStringLiteral("会员卡级别"), m.loaded.level.trimmed(), c.level.trimmed()},
         {QStringLiteral("zxzt"), QStringLiteral("当前状态"), stateCode(m.loaded.usable), stateCode(c.usable)}});
    if (!figures.outcome) return figures.outcome;
    auto changed = [&figures](const char* column) {
        for (const ShownFigure& f : figures.changed)
            if (f.column == QLatin1String(column)) return true;
        return false;
    };

    const QString fdid = FdidText(now);
    // Details, remark, operator and fdid are written every time; kmc, hyjf and zxzt only when
    // changed. The card number is appended after all set calls because it binds the trailing
    // hykh=? placeholder.
    ColumnValues member;
    PutMemberDetails(m.details, member);
    if (changed("kmc")) member.set(QStringLiteral("kmc"), c.level.trimmed());
    if (changed("hyjf")) member.set(QStringLiteral("hyjf"), c.points);
    if (changed("zxzt")) member.set(QStringLiteral("zxzt"), stateCode(c.usable));
    member.set(QStringLiteral("bzxx"), c.remark.trimmed());
    member.set(QStringLiteral("gly"), operatorName);
    member.set(QStringLiteral("fdid"), fdid);
    member.values << m.cardNo;

    ColumnValues card;
    // Only a discount card's kid follows its level; a stored-value card keeps its scheme's kid.
    // Discount cards store points in jf, while the others store the trimmed password instead.
    if (discount && changed("kmc")) card.set(QStringLiteral("kid"), levelId);
    if (changed("zxzt")) card.set(QStringLiteral("kzt"), c.usable ? QStringLiteral("可用") : QStringLiteral("不可用"));
    card.set(QStringLiteral("khrq"), m.details.joinDate);
    if (discount) {
        if (changed("hyjf")) card.set(QStringLiteral("jf"), c.points);
    } else {
        card.set(QStringLiteral("mm"), c.password.trimmed());
    }
    card.set(QStringLiteral("zdsj"), c.autoUpgrade ? QStringLiteral("1") : QStringLiteral("0"));
    card.set(QStringLiteral("bz"), c.remark.trimmed());
    card.set(QStringLiteral("jzzt"), c.hasExpiry ? 1 : 0);
    // With the expiry turned off, jzrq is not written, so the row keeps its old date.
    if (c.hasExpiry) card.set(QStringLiteral("jzrq"), c.expiry);
    card.set(QStringLiteral("fdid"), fdid);
    card.values << m.cardNo;

    if (!db.RunSQL(member.updateSql(QStringLiteral("hyxx"), QStringLiteral("hykh=?")), member.values))
        return Outcome::dbError(db.lastError());
    // No member row was updated. The function returns before the commit, so nothing is committed.
    if (db.rowsAffected() == 0)
        return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(m.cardNo));
    const QString table = discount ? QStringLiteral("hyzkk") : QStringLiteral("hyczk");
    // The card update's affected row count is not checked, so a missing card row does not stop the
    // member update from committing.
    if (!db.RunSQL(card.updateSql(table, QStringLiteral("hykh=?")), card.values) || !tx.commit())
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
