#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/outcome.h"

class TDataModule5;
struct Session;

// Operator names for the login list, in operator-number order.
QStringList OperatorNames(TDataModule5& db);

struct LoginResult {
    Outcome outcome = Outcome::ok();
    QString operatorName;  // trimmed
    QString operatorId;
    QHash<QString, QString> permissions;
    bool emptyPassword = false;  // logged in without a password
};

// Checks the name and password and, when they match, writes the login line
// to the log. A row still holding a plain-text password is stored hashed.
// Refusals: "请输入用户名", "用户名或者密码错误".
LoginResult Login(TDataModule5& db, const QString& name, const QString& password, const QDateTime& now);

// Fills the session from a successful login.
void ApplyLogin(Session& session, const LoginResult& result);

// One line of the operation log.
bool WriteLog(TDataModule5& db, const QString& text, const QDateTime& now);
QString LoginLogText(const QString& operatorName);
QString LogoutLogText(const QString& operatorName);
