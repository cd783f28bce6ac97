#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include "core/outcome.h"

class TDataModule5;

// Copies of Member.dat: a backup into a folder, the restore from one, and the
// compaction of the file in place.

// How far a copy has come, in pages; a total of 0 while the copy is checked,
// -1 while a server's tool works with no measure of how far it has come.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Runs a long piece of work that touches none of the program's connections
// and returns once it has ended. The windows run it on a thread of their own
// and keep theirs painting and answering meanwhile (progress then arrives from
// that thread); without one it runs on the calling thread.
using WorkRunner = std::function<void(const std::function<void()>& work)>;
inline void RunWork(const WorkRunner& run, const std::function<void()>& work) { run ? run(work) : work(); }

// AppDir + "BACKUP": where backups go unless the operator picks another folder.
QString BackupFolder(const QString& appDir);
// "yyyyMMddHHmm_Member.dat": two backups in the same minute share a name.
QString BackupFileName(const QDateTime& now);
// When the newest backup in folder was written; invalid when there is none.
QDateTime LastBackupTime(const QString& folder);

// Writes a consistent snapshot of the database at source (committed rows only,
// whatever another program is writing) to target, checks it and makes it
// readable by its owner only. The copy is written beside target and renamed
// when it is complete and sound, so a failure leaves nothing new under
// target's name and an older file there as it was. A missing folder is made.
Outcome BackupDatabase(const QString& source, const QString& target, const CopyProgress& progress = {});

// A copy the program's own connection made page by page (TDataModule5::
// beginCopy) made a backup: checked by the engine as BackupDatabase checks
// its copies, then written out to the disk. Null when it is sound and on
// disk, else why not; the caller removes it then.
QString SealBackupCopy(const QString& path);

// Replaces the open database with the backup in file (on a server: see
// RestoreServerDatabase). The backup must be a
// sound member database of this program's layout or an older one (it is
// upgraded); the data as it was is kept beside Member.dat as
// "Member.dat.before-restore-<date and time>". The connection is open again
// afterwards, on the restored data. A refused file changes nothing. The
// restore is refused while another program has the file open. When the
// connection cannot be opened again afterwards it stays closed, and the
// refusal says whether the file was replaced: the program must end. The
// copy and checks of the backup run through run; the swap itself, which
// closes and opens db, on the calling thread.
Outcome RestoreDatabase(TDataModule5& db, const QString& file, const QDateTime& now,
                        const CopyProgress& progress = {}, const WorkRunner& run = {});

// Rewrites the database without its free space (on a server: VACUUM, which
// also brings the planner's statistics up to date), on a connection of its
// own through run. Refused while a transaction is open on db; db stays open
// either way.
struct Compaction {
    Outcome outcome = Outcome::ok();
    qint64 sizeBefore = 0;  // bytes of Member.dat, or of the database on the server
    qint64 sizeAfter = 0;
};
Compaction CompactDatabase(TDataModule5& db, const WorkRunner& run = {});

// Where the data as it was before a restore is kept:
// "<live>.before-restore-yyyyMMdd-HHmmss".
QString KeptBeforeRestore(const QString& live, const QDateTime& now);

// An empty file that only its owner may read or write, in place of any file
// of that name. Null on success, else why not.
QString CreatePrivateFile(const QString& path);
// Puts the finished file from in place of to in one step: whoever looks sees
// either the old file or the whole new one. Null on success.
QString MoveIntoPlace(const QString& from, const QString& to);

// "845.2 KB", "12.6 MB": a file size as the operator reads it.
QString FileSizeText(qint64 bytes);
