#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "core/outcome.h"

class TDataModule5;

// A line for the console while a copy runs.
using CopyProgress = std::function<void(const QString& line)>;

// Copies every row of every table of source (an open Member.dat at the
// current schema version) into target (an open server database just built
// by InitServerDatabase: its starting rows are replaced), in one transaction
// on each side, and continues the counters there. Before it says done it
// compares the row count and a checksum of every table on both sides; any
// difference fails the copy and leaves nothing of it in target.
Outcome CopyDatabase(TDataModule5& source, TDataModule5& target, const CopyProgress& progress);

// A bulk load into a server builds each index once from all rows instead of
// keeping it through millions of inserts: drops the indexes of the tables
// (not those that back a primary key or unique constraint) and gives their
// definitions, to be run again in the same transaction.
bool DropServerIndexes(TDataModule5& db, const QStringList& tables, QStringList* definitions);

// `xinglan --copy-to URL`: Member.dat of dataDir into the server database
// named by url, which must not hold member tables yet. The schema is built
// there first; the file is brought up to the current layout as a start of
// the program would.
Outcome CopyToServer(const QString& dataDir, const QString& url, const CopyProgress& progress);
