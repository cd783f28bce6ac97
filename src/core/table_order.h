#pragma once

#include <QString>

#include "core/data_module.h"

// Levels, card schemes and special goods have no number of their own: they
// are listed in the order they were written, and the same special goods may
// be listed twice, so a row is named by the engine's own address for it.
// SQLite: the rowid, which stays. The server: the row's place in the table,
// which an update moves (to the end of the list); whoever names a row reloads
// after changing it.
inline QString TableOrderColumn(const TDataModule5& db) {
    return db.engine() == DatabaseEngine::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

// The same address as a value to hand back (the server's is a pair of
// numbers, read as text), and the condition that names one row by it.
inline QString RowKeyColumn(const TDataModule5& db) {
    return db.engine() == DatabaseEngine::PostgreSQL ? QStringLiteral("cast(ctid as text)") : QStringLiteral("rowid");
}

inline QString RowKeyIs(const TDataModule5& db) {
    return db.engine() == DatabaseEngine::PostgreSQL ? QStringLiteral("ctid=cast(? as tid)") : QStringLiteral("rowid=?");
}
