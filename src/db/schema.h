#pragma once

#include <QDateTime>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

// The current layout of Member.dat, kept in PRAGMA user_version.
constexpr int kSchemaVersion = 8;

// Creates a new Member.dat at path with every table, index and the rows an
// empty shop starts with. Refuses when the file already exists.
Outcome CreateDatabase(const QString& path);

// The statement that sums every line of every sale into the per-day goods
// sums (xfrhz, empty before). A bulk load that sets the sale tables' triggers
// aside runs it once the rows are in.
QString SaleDaySumsFillSql();

// Brings an open database up to kSchemaVersion, in one transaction. A file of
// version 0 that holds member tables (data brought over from elsewhere) is
// adopted: missing tables, columns, indexes and starting rows are added, its
// rows kept. A file of a newer version is refused and left untouched.
Outcome UpgradeSchema(TDataModule5& db);
