/*
 * Signs an operator in against the gly table, turning a plain-text password into a hash on
 * success, reading the operator's permissions and writing a login line to the rz log. ApplyLogin
 * then copies a result into the session and marks it logged in without looking at the outcome, so
 * callers apply only a result whose outcome is ok.
 */
#include "core/login.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "core/session.h"

QStringList OperatorNames(TDataModule5& db) {
    QStringList names;
    // Rows come in id order, so the list shows operators by number.
    for (const SqlRow row : db.OpenSQL(QStringLiteral("select glymc from gly order by id"))) {
        names << row.text(QStringLiteral("glymc"));
    }
    return names;
}

LoginResult Login(TDataModule5& db, const QString& name, const QString& password, const QDateTime& now) {
    LoginResult result;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        result.outcome = Outcome::invalid(QStringLiteral("请输入用户名"));
        return result;
    }
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select mm,id from gly where glymc=? order by id limit 1"), {name});
    // A failed read is reported as a database failure, not as a wrong password, so a damaged file
    // never looks like an unknown operator.
    if (!rows.ok()) {
        result.outcome = Outcome::dbError(rows.error());
        return result;
    }
    const QString stored = rows.isEmpty() ? QString() : rows.first().text(QStringLiteral("mm"));
    // An unknown name and a wrong password give the same refusal.
    if (rows.isEmpty() || !PasswordMatches(stored, password)) {
        result.outcome = Outcome::invalid(QStringLiteral("用户名或者密码错误"));
        return result;
    }
    result.operatorName = trimmed;
    result.operatorId = rows.first().text(QStringLiteral("id")).trimmed();
    result.emptyPassword = password.isEmpty();
    // The update's mm=? condition leaves the row alone if its password changed after it was read;
    // its result is not checked, so the login stands either way.
    if (!IsPasswordHash(stored)) {
        // An operator saved before passwords were hashed: store it hashed now.
        db.RunSQL(QStringLiteral("update gly set mm=? where id=? and mm=?"),
                  {HashPassword(password), rows.first().value(QStringLiteral("id")), stored});
    }
    result.permissions = LoadPermissions(db, result.operatorId);
    // The login stands even if the log line cannot be written.
    WriteLog(db, LoginLogText(result.operatorName), now);
    return result;
}

void ApplyLogin(Session& session, const LoginResult& result) {
    session.CurrentOperator = result.operatorName;
    session.CurrentOperatorId = result.operatorId;
    session.Permissions = result.permissions;
    session.PermissionKeys = PermissionKeyList();
    session.LoggedIn = true;
    session.EmptyPassword = result.emptyPassword;
}

bool WriteLog(TDataModule5& db, const QString& text, const QDateTime& now) {
    // The time is stored as DateTimeText, "yyyy-MM-dd HH:mm:ss".
    return db.RunSQL(QStringLiteral("insert into rz (rznr,sj) values (?,?)"), {text, DateTimeText(now)});
}

QString LoginLogText(const QString& operatorName) {
    return QStringLiteral("操作员：") + operatorName + QStringLiteral("登录系统");
}

QString LogoutLogText(const QString& operatorName) {
    return QStringLiteral("操作员：") + operatorName + QStringLiteral("退出系统");
}
