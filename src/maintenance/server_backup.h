#pragma once

#include <QDateTime>
#include <QString>

#include "core/outcome.h"
#include "maintenance/backup.h"

class TDataModule5;

// Backups of a database on the shared server, made and brought back with the
// server's own tools (pg_dump's custom format, pg_restore). The tools connect
// with the url's settings; a password in the url reaches them through their
// environment, never on their command line, which every user of the machine
// can read.

// A server url split for the tools: the connection settings as a key=value
// string without the password, and the password on its own.
struct ToolConnection {
    QString conninfo;
    QString password;
    QString error;  // why the url could not be read; null when it could
};
ToolConnection ServerToolConnection(const QString& url);

// Dumps the server database at url into target, readable by its owner only.
// The dump is written beside target and renamed when the tool has finished
// and the dump reads back, so a failure leaves an older file there as it was.
Outcome DumpServerDatabase(const QString& url, const QString& target, const CopyProgress& progress = {});

// Connections of other tills (or other programs) to the open server database;
// -1 when that cannot be read.
int OtherServerConnections(TDataModule5& db);

// Replaces every member table of the open server database with the dump in
// file, in one transaction of the server: it is all restored or nothing is.
// The file must be a dump of a member database of this program's layout or
// an older one (upgraded afterwards). The data as it was is dumped first to
// "Member.dat.before-restore-<date and time>" in AppDir, after the other
// tills were kept out: their connections are ended and, until the restore
// has ended (also when it failed), a till that connects or starts a write is
// told "数据库正在恢复，请稍候再试"; it works again afterwards by itself. So
// every sale a till was told was saved is in the kept dump. The tools run
// through run; db is used on the calling thread only.
Outcome RestoreServerDatabase(TDataModule5& db, const QString& file, const QDateTime& now,
                              const CopyProgress& progress = {}, const WorkRunner& run = {});

// Bytes the open server database takes on the server's disk; -1 when unknown.
qint64 ServerDatabaseSize(TDataModule5& db);
