/*
 * Both card checks read hyczk.mm through CardPassword and differ only in trimming. The admin check
 * reads the gly row named admin and compares it through PasswordMatches. A missing row is refused,
 * not reported as a read failure.
 */
#include "members/member_password.h"

#include <optional>

#include "core/data_module.h"
#include "core/passwords.h"

namespace {

Outcome Refused() {
    return Outcome::invalid(QStringLiteral("密码不正确！"));
}

// The stored card password; nullopt with the outcome set when there is none.
std::optional<QString> CardPassword(TDataModule5& db, const QString& hykh, Outcome& outcome) {
    const SqlRows card = db.OpenSQL(QStringLiteral("select mm from hyczk where hykh=?"), {hykh});
    if (!card.ok()) {
        outcome = Outcome::dbError(card.error());
        return std::nullopt;
    }
    if (card.isEmpty()) {
        outcome = Refused();
        return std::nullopt;
    }
    return card.first().text(QStringLiteral("mm"));
}

}  // namespace

Outcome CheckCardLossPassword(TDataModule5& db, const QString& hykh, const QString& typed) {
    Outcome outcome = Outcome::ok();
    // Only this check trims the card number. CheckMemberPassword passes hykh as given, so a number
    // with surrounding blanks finds no row there and is refused.
    const std::optional<QString> stored = CardPassword(db, hykh.trimmed(), outcome);
    if (!stored) return outcome;
    return stored->trimmed() == typed.trimmed() ? Outcome::ok() : Refused();
}

Outcome CheckMemberPassword(TDataModule5& db, const QString& hykh, const QString& typed) {
    Outcome outcome = Outcome::ok();
    const std::optional<QString> stored = CardPassword(db, hykh, outcome);
    if (!stored) return outcome;
    // The comparison is exact: a stored "1234 " refuses a typed "1234".
    return *stored == typed ? Outcome::ok() : Refused();
}

Outcome CheckAdminPassword(TDataModule5& db, const QString& typed) {
    const SqlRows admin = db.OpenSQL(QStringLiteral("select mm from gly where glymc='admin'"));
    if (!admin.ok()) return Outcome::readError(admin.error());
    if (admin.isEmpty()) return Refused();
    return PasswordMatches(admin.first().text(QStringLiteral("mm")), typed) ? Outcome::ok() : Refused();
}
