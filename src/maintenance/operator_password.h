#pragma once

#include <QString>

#include "core/outcome.h"

class TDataModule5;

// The logged-in operator's own row of gly, as the password dialog shows it.
struct OperatorAccount {
    bool found = false;
    QString id;
    QString name;
};
OperatorAccount LoadOperatorAccount(TDataModule5& db, const QString& operatorId);

// Stores a new password for the operator after checking the old one against
// what is stored. Blanks around every password are dropped. Refusals:
// "原始密码错误，不能修改！", "输入的新密码和确认密码不一致，不能修改！".
Outcome ChangeOperatorPassword(TDataModule5& db, const QString& operatorId, const QString& oldPassword,
                               const QString& newPassword, const QString& confirmation);
