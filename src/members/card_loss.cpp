/*
 * Checks and applies a card loss report or its withdrawal. ReadState reads the member row for the
 * lost flag zxzt and the card kind, picks the card table from that kind, and turns the action into
 * a refusal or ok. CardLossAllowed returns just that result. ApplyCardLoss repeats it inside its
 * transaction and then updates the card's kzt and the member's zxzt together.
 */
#include "members/card_loss.h"

#include "core/data_module.h"
#include "core/formatting.h"

namespace {

struct MemberState {
    Outcome outcome = Outcome::ok();
    bool discountCard = false;
};

// Whether the card's expiry date (when it has one) lies before today, by the
// rule that expires cards at start-up.
bool CardExpired(TDataModule5& db, const QString& hykh, bool discountCard, const QDate& today, Outcome& read) {
    const SqlRows card = db.OpenSQL(
        QStringLiteral("select jzzt,jzrq from %1 where hykh=?")
            .arg(discountCard ? QStringLiteral("hyzkk") : QStringLiteral("hyczk")),
        {hykh});
    if (!card.ok()) read = Outcome::dbError(card.error());
    // A missing card row counts as not expired, and so does a failed read; the read error goes
    // back through read.
    if (!card.ok() || card.isEmpty()) return false;
    const SqlRow row = card.first();
    const QString expiry = row.text(QStringLiteral("jzrq")).trimmed();
    // Dates are compared as text, as ExpireCards does in SQL, and only when jzzt is 1 and a date
    // is present.
    return row.integer(QStringLiteral("jzzt")) == 1 && !expiry.isEmpty() && DateText(today) > expiry;
}

MemberState ReadState(TDataModule5& db, const QString& hykh, CardLossAction action, const QDate& today) {
    const SqlRows member = db.OpenSQL(QStringLiteral("select zxzt,klxmc from hyxx where hykh=?"), {hykh});
    if (!member.ok()) return {Outcome::dbError(member.error())};
    if (member.isEmpty()) return {Outcome::invalid(QStringLiteral("该会员已不存在！"))};
    const SqlRow row = member.first();
    // Only a trimmed zxzt of "1" counts as lost; any other value, empty included, is treated as
    // usable.
    const bool lost = row.text(QStringLiteral("zxzt")).trimmed() == QLatin1String("1");
    MemberState state;
    state.discountCard = row.text(QStringLiteral("klxmc")).trimmed() == QStringLiteral("折扣卡");
    if (action == CardLossAction::Report && lost) {
        state.outcome = Outcome::invalid(QStringLiteral("此卡已经挂失"));
    } else if (action == CardLossAction::Cancel && !lost) {
        state.outcome = Outcome::invalid(QStringLiteral("此卡已经是可用状态"));
    } else if (action == CardLossAction::Cancel &&
               CardExpired(db, hykh, state.discountCard, today, state.outcome) && state.outcome) {
        state.outcome = Outcome::invalid(
            QStringLiteral("此卡已过有效期，解除挂失后也不能使用！请先在修改会员中更改有效期。"));
    }
    return state;
}

}  // namespace

Outcome CardLossAllowed(TDataModule5& db, const QString& hykh, CardLossAction action, const QDate& today) {
    return ReadState(db, hykh, action, today).outcome;
}

Outcome ApplyCardLoss(TDataModule5& db, const QString& hykh, CardLossAction action, const QDate& today) {
    Transaction tx(db);
    // The state is read again inside the transaction so the state tested is the one the updates
    // act on.
    const MemberState state = ReadState(db, hykh, action, today);
    if (!state.outcome) return state.outcome;
    const bool report = action == CardLossAction::Report;
    const QString kzt = report ? QStringLiteral("不可用") : QStringLiteral("可用");
    const QString card = state.discountCard ? QStringLiteral("update hyzkk set kzt=? where hykh=?")
                                            : QStringLiteral("update hyczk set kzt=? where hykh=?");
    if (!db.RunSQL(card, {kzt, hykh}) ||
        !db.RunSQL(QStringLiteral("update hyxx set zxzt=? where hykh=?"),
                   {report ? QStringLiteral("1") : QStringLiteral("0"), hykh}) ||
        !tx.commit()) {
        return Outcome::dbError(db.lastError());
    }
    return Outcome::ok();
}
