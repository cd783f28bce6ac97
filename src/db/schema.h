#pragma once

#include <QDateTime>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

// The current layout of Member.dat, kept in PRAGMA user_version.
constexpr int kSchemaVersion = 5;

// Creates a new Member.dat at path with every table, index and the rows an
// empty shop starts with. Refuses when the file already exists.
Outcome CreateDatabase(const QString& path);

// Brings an open database up to kSchemaVersion, in one transaction.
Outcome UpgradeSchema(TDataModule5& db);
