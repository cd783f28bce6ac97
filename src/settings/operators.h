#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// What the operator dialog hands over. flags follow PermissionKeyList().
struct OperatorInput {
    QString id;
    QString name;
    QString password;
    QString confirmation;
    QList<bool> flags;
};

// An operator as the dialog shows it; the stored password never leaves here.
struct OperatorRecord {
    QString id;
    QString name;
    QList<bool> flags;  // ticked where the qx column holds "1"
    bool isAdmin = false;
};

bool IsDefaultAdmin(const QString& name);

SqlRows LoadOperators(TDataModule5& db);
// nullopt when there is no such operator or it cannot be read; read, when
// given, then holds the read error.
std::optional<OperatorRecord> LoadOperator(TDataModule5& db, const QString& id, Outcome* read = nullptr);

// Adds the operator with its permission row; the password is stored hashed.
Outcome AddOperator(TDataModule5& db, const OperatorInput& input);
// Rewrites the operator that had formerId, moving its permission row along
// with a new number. Both password fields empty keep the password. The default
// administrator keeps its number, name and permissions: only its password
// changes.
Outcome ModifyOperator(TDataModule5& db, const QString& formerId, const OperatorInput& input);
// Removes the permission row, then the operator; the default administrator
// stays.
Outcome DeleteOperator(TDataModule5& db, const QString& id);
