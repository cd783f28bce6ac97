#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Outcome;
class TDataModule5;

// The 36 permission keys in their fixed order, and the caption the operator
// editor shows for each.
const QString& PermissionKeyText();
QStringList PermissionKeyList();
QStringList PermissionCaptions();

// The flags of an operator read from its qx row: "1" where the column holds
// exactly "1", else "0"; every key "0" when the operator has no row or the
// row cannot be read (read, when given, then holds the read error).
QHash<QString, QString> LoadPermissions(TDataModule5& db, const QString& operatorId, Outcome* read = nullptr);
