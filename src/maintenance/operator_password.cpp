/*
 * Reads an operator's id and name, and changes that operator's password inside one transaction.
 * The change reads the stored mm and checks the typed old password against it. It then compares
 * the trimmed new password with the trimmed confirmation and writes a hash of the trimmed new
 * password. Every refusal or failure returns before commit.
 */
#include "maintenance/operator_password.h"

#include "core/data_module.h"
#include "core/passwords.h"

namespace {

// The old password is typed trimmed; a password stored with blanks around it
// (saved before blanks were dropped) is still accepted as typed.
bool oldPasswordMatches(const QString& stored, const QString& typed) {
    const QString trimmed = typed.trimmed();
    // A stored value that is not a hash is compared as plain text, with both sides trimmed.
    if (!IsPasswordHash(stored)) return stored.trimmed() == trimmed;
    // The untrimmed attempt runs only when trimming changed the typed text: " ab" tries "ab", then
    // " ab".
    return PasswordMatches(stored, trimmed) || (trimmed != typed && PasswordMatches(stored, typed));
}

}  // namespace

OperatorAccount LoadOperatorAccount(TDataModule5& db, const QString& operatorId) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select id,glymc from gly where id=?"), {operatorId});
    if (rows.isEmpty()) return {};
    return {true, rows.first().text(QStringLiteral("id")).trimmed(), rows.first().text(QStringLiteral("glymc")).trimmed()};
}

Outcome ChangeOperatorPassword(TDataModule5& db, const QString& operatorId, const QString& oldPassword,
                               const QString& newPassword, const QString& confirmation) {
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    const SqlRows rows = db.OpenSQL(QStringLiteral("select mm from gly where id=?"), {operatorId});
    if (!rows.ok()) return Outcome::readError(rows.error());
    if (rows.isEmpty()) return Outcome::invalid(QStringLiteral("找不到当前操作员，不能修改！"));
    const QString stored = rows.first().text(QStringLiteral("mm"));
    if (!oldPasswordMatches(stored, oldPassword)) return Outcome::invalid(QStringLiteral("原始密码错误，不能修改！"));
    if (newPassword.trimmed() != confirmation.trimmed()) {
        return Outcome::invalid(QStringLiteral("输入的新密码和确认密码不一致，不能修改！"));
    }
    if (!db.RunSQL(QStringLiteral("update gly set mm=? where id=?"), {HashPassword(newPassword.trimmed()), operatorId})) {
        return Outcome::dbError(db.lastError());
    }
    // Any count other than one is a failure, and nothing is committed.
    if (db.rowsAffected() != 1) return Outcome::dbError(QStringLiteral("密码未能保存"));
    if (!tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
