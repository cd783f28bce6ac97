#pragma once

#include <QString>

#include <functional>

#include "core/outcome.h"

class JetFile;
class TDataModule5;

// How far a move from the old program has come: rows written of all rows to
// write, the table being written, and whether that table is complete. After
// the last table come the rebuilding of indexes and sums, then the check,
// each reported once under its own name.
struct ImportStep {
    qint64 done = 0;
    qint64 total = 0;
    QString table;
    bool tableDone = false;
};
// Called as the rows go in; returning false cancels the import, which then
// leaves nothing behind.
using ImportProgress = std::function<bool(const ImportStep& step)>;

// The old program's data (an open Jet Member.dat) into target, an open
// database of the current layout that holds no members and no sales (its
// starting rows are replaced by the old file's where the old file has rows),
// in one transaction. Tables are matched without regard to letter case, the
// rows keep their numbers and the counters continue after them; every value
// is converted to this program's form or the import stops naming the table,
// row and column. Before it commits, the row counts and money sums of every
// table are compared with the old file's; summary receives the comparison
// side by side and what was skipped. Any failure or a cancel leaves target
// as it was.
Outcome ImportJet(JetFile& old, TDataModule5& target, const ImportProgress& progress, QString* summary);

// `xinglan --data-dir DIR --import-access OLD.dat`: builds DIR/Member.dat from
// the old file. A Member.dat already there is replaced only when it holds no
// members and no sales. The new file is built beside it and moved into place
// when complete, so a failure leaves the folder as it was.
Outcome ImportAccessToFile(const QString& oldFile, const QString& dataDir, const ImportProgress& progress,
                           QString* summary);

// `xinglan --database URL --import-access OLD.dat`: the same into a server
// database, empty or made by --init-db (its tables are built first when it
// has none), in one transaction.
Outcome ImportAccessToServer(const QString& oldFile, const QString& url, const ImportProgress& progress,
                             QString* summary);
