#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/outcome.h"

class TDataModule5;

// The current layout of the shop's database, kept in the file's PRAGMA
// user_version or, on a server, in the one-row table xl_version.
constexpr int kSchemaVersion = 13;

// Creates a new Member.dat at path with every table, index and the rows an
// empty shop starts with. Refuses when the file already exists.
Outcome CreateDatabase(const QString& path);

// Creates every table, index, trigger, SQL function and starting row in an
// empty server database (url as TDataModule5::setServer takes it). Refuses
// when it already holds member tables or is not UTF-8.
Outcome InitServerDatabase(const QString& url);

// Whether the open database has an older layout than kSchemaVersion, which
// UpgradeSchema would bring up to date (false when that cannot be read).
bool SchemaUpgradeDue(TDataModule5& db);

// How far an upgrade has come: `done` of `steps` steps, and what the next one
// does (empty once all are done).
using UpgradeProgress = std::function<void(int done, int steps, const QString& what)>;

// Brings an open database up to kSchemaVersion, in one transaction. A file of
// version 0 that holds member tables (data brought over from elsewhere) is
// adopted: missing tables, columns, indexes and starting rows are added, its
// rows kept. A file of a newer version is refused and left untouched.
Outcome UpgradeSchema(TDataModule5& db, const UpgradeProgress& progress = {});
