#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Outcome;
class TDataModule5;

// The 36 permission keys of the first database layout, in their fixed order.
const QString& PermissionKeyText();
// 打开钱箱: the 钱箱 button. Its qx column comes with a later layout (the
// upgrade gives it to admin alone).
const QString& CashDrawerPermission();
// Every key an operator holds: the 36, then the cash drawer's; and the
// caption the operator editor shows for each.
QStringList PermissionKeyList();
QStringList PermissionCaptions();

// The flags of an operator read from its qx row: "1" where the column holds
// exactly "1", else "0"; every key "0" when the operator has no row or the
// row cannot be read (read, when given, then holds the read error).
QHash<QString, QString> LoadPermissions(TDataModule5& db, const QString& operatorId, Outcome* read = nullptr);
