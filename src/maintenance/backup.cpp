#include "maintenance/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/data_module.h"
#include "core/file_use.h"
#include "db/schema.h"
#include "maintenance/server_backup.h"

// Backups of Member.dat are files of the SQLite engine itself: they are made
// and checked on connections of their own through the engine's C interface,
// never on the program's connection, which may be inside a transaction.

namespace {

// 8 MB of 4 KB pages between two reports of progress.
constexpr int kPagesPerStep = 2048;
// A till that is committing holds the file for a few milliseconds; a long
// transaction of another program is waited for this long.
constexpr int kBusyTimeoutMs = 10000;

// Tables every member database has had since its first layout.
const char* const kMemberTables = "'hyxx','hyczk','hyzkk','gly','qx','rz','xfxx','xfsp'";
constexpr int kMemberTableCount = 8;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A connection of its own to one database file, closed when it goes.
class EngineFile final {
public:
    EngineFile() = default;
    ~EngineFile() { sqlite3_close_v2(m_handle); }
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    // Null on success, else why not.
    QString open(const QString& path, bool readOnly) {
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr) != SQLITE_OK)
            return errorText();
        sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
        return {};
    }
    sqlite3* handle() const { return m_handle; }
    QString errorText() const {
        return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("out of memory");
    }

    // The first column of every row of sql; error is set when it fails.
    QStringList column(const char* sql, QString* error) const {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
            *error = errorText();
            return values;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        if (rc != SQLITE_DONE) *error = errorText();
        sqlite3_finalize(statement);
        return values;
    }

    // Null when sql ran.
    QString run(const char* sql) const {
        QString error;
        column(sql, &error);
        return error;
    }

private:
    sqlite3* m_handle = nullptr;
};

// A database file and whatever journal of it the engine may have left.
void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    QFile::remove(FileUseLock::lockPath(path));
}

// Writes out what the system still holds of a file (or, with O_DIRECTORY, of
// a folder's entries) to the disk. Null when it is on the disk.
QString syncToDisk(const QString& path, int flags = 0) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | flags);
    if (fd < 0) return systemError();
    const QString error = ::fsync(fd) == 0 ? QString() : systemError();
    ::close(fd);
    return error;
}

// A rename is durable once the folder holding it is written out.
void syncFolder(const QString& folder) { syncToDisk(folder, O_DIRECTORY); }

// Copies every page of the database at source into the database open in
// target, as one consistent snapshot of what was committed when it began.
// The source is read inside one read transaction from the first page to the
// last: the engine's online backup restarts whenever another program commits
// between two of its steps, which on a busy till meant it never finished.
// Writers wait for the copy (not for the check of it, which runs afterwards
// on the copy alone). Null on success.
QString copyDatabase(const QString& source, const EngineFile& target, const CopyProgress& progress) {
    EngineFile from;
    if (QString error = from.open(source, true); !error.isNull()) return error;
    if (QString error = from.run("begin"); !error.isNull()) return error;
    // The first read takes the shared lock, held until the end.
    if (QString error = from.run("select count(*) from sqlite_master"); !error.isNull()) return error;
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", from.handle(), "main");
    if (!backup) return target.errorText();
    int rc;
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
    } while (rc == SQLITE_OK);
    const int finished = sqlite3_backup_finish(backup);
    from.run("commit");
    if (rc != SQLITE_DONE) return QString::fromUtf8(sqlite3_errstr(rc));
    if (finished != SQLITE_OK) return target.errorText();
    return {};
}

// Null when the engine finds the whole file sound, else its first complaint.
QString integrityProblem(const EngineFile& file) {
    // Read through the engine's page cache of a few megabytes: mapping the
    // whole copy would count its hundreds of megabytes against the till.
    QString error;
    const QStringList found = file.column("pragma integrity_check", &error);
    if (!error.isNull()) return error;
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return found.value(0, QStringLiteral("?"));
}

// Writes a snapshot of source into path, which becomes one self-contained
// file (no journal of its own beside it) readable by its owner only. Null on
// success; the caller removes path on failure.
QString writeSnapshot(const QString& source, const QString& path, const CopyProgress& progress,
                      EngineFile& copy) {
    if (QString error = CreatePrivateFile(path); !error.isNull()) return error;
    if (QString error = copy.open(path, false); !error.isNull()) return error;
    if (QString error = copyDatabase(source, copy, progress); !error.isNull()) return error;
    // A snapshot of a database in WAL mode carries that mode in its header.
    if (QString error = copy.run("pragma journal_mode=delete"); !error.isNull()) return error;
    if (progress) progress(0, 0);
    return {};
}

// Copies the chosen backup into side and checks that it is a sound member
// database this program can use, upgrading an older layout.
Outcome prepareRestore(const QString& file, const QString& side, const CopyProgress& progress) {
    {
        EngineFile copy;
        if (const QString error = writeSnapshot(file, side, progress, copy); !error.isNull()) {
            return Outcome::invalid(QStringLiteral("所选文件不能作为数据库读取：") + error);
        }
        if (const QString problem = integrityProblem(copy); !problem.isNull()) {
            return Outcome::invalid(QStringLiteral("所选文件未通过完整性检查：") + problem);
        }
        QString error;
        const QStringList tables =
            copy.column(QStringLiteral("select count(*) from sqlite_master where type='table' and name in (%1)")
                            .arg(QLatin1String(kMemberTables))
                            .toUtf8()
                            .constData(),
                        &error);
        if (!error.isNull()) return Outcome::invalid(QStringLiteral("所选文件不能作为数据库读取：") + error);
        if (tables.value(0).toInt() != kMemberTableCount) {
            return Outcome::invalid(QStringLiteral("所选文件不是会员数据库"));
        }
        const int version = copy.column("pragma user_version", &error).value(0).toInt();
        if (version > kSchemaVersion) {
            return Outcome::invalid(QStringLiteral("所选文件来自更新版本的程序，本程序不能使用"));
        }
        if (version == kSchemaVersion) return Outcome::ok();
    }
    // An older layout is brought up to date here, before it replaces anything.
    const QFileInfo sideFile(side);
    TDataModule5 older(sideFile.absolutePath(), sideFile.fileName());
    if (!older.open()) return Outcome::invalid(QStringLiteral("所选文件不能作为数据库读取：") + older.lastError());
    const Outcome upgraded = UpgradeSchema(older);
    older.close();
    QFile::remove(FileUseLock::lockPath(side));
    if (!upgraded) return Outcome::invalid(QStringLiteral("所选文件不能升级：") + upgraded.displayText());
    return Outcome::ok();
}

// A byte-for-byte copy of a closed database, readable by its owner only and
// on disk when this returns. Null on success.
QString copyClosedFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return source.errorString();
    if (QString error = CreatePrivateFile(to); !error.isNull()) return error;
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly)) return target.errorString();
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size()) return target.errorString();
    }
    if (source.error() != QFileDevice::NoError) return source.errorString();
    if (!target.flush() || ::fsync(target.handle()) != 0) return systemError();
    return {};
}

// The closed database under a second name: the file itself where the file
// system allows it (nothing is copied; Member.dat is then replaced by the
// restored file and the old one lives on under the kept name), else a copy.
QString keepClosedFile(const QString& live, const QString& kept) {
    QFile::remove(kept);
    if (::link(QFile::encodeName(live).constData(), QFile::encodeName(kept).constData()) == 0) {
        QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        syncFolder(QFileInfo(kept).absolutePath());
        return {};
    }
    return copyClosedFile(live, kept);
}

// With the connection closed, Member.dat alone holds everything committed,
// unless a program that does not mark its use (an older one) still has it
// open and its journal beside it holds pages. (An empty WAL file may be left
// by a connection that only read.)
bool heldByAnother(const QString& path) {
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0 || QFileInfo(path + QStringLiteral("-journal")).size() > 0;
}

// The steps of a restore from the moment the connection is closed and the
// file is held alone. Null when the restored file is in place.
QString swapInRestored(const QString& live, const QString& side, const QString& kept) {
    if (heldByAnother(live)) return FileInUseText({});
    if (QString error = keepClosedFile(live, kept); !error.isNull()) {
        QFile::remove(kept);
        return QStringLiteral("无法保留当前数据的副本：") + error;
    }
    // What is left of the old file's WAL must not be taken for the new one's.
    QFile::remove(live + QStringLiteral("-wal"));
    QFile::remove(live + QStringLiteral("-shm"));
    if (QString error = MoveIntoPlace(side, live); !error.isNull()) {
        return QStringLiteral("无法替换数据库文件：") + error;
    }
    return {};
}

// Rewrites the database without its free space on a connection of its own,
// which may live on another thread than the program's. Null on success.
QString vacuum(const QString& file, const QString& serverUrl, const QString& appDir) {
    if (!serverUrl.isEmpty()) {
        TDataModule5 server(appDir);
        server.setServer(serverUrl);
        // The server's VACUUM runs outside a transaction too; FULL would lock
        // every table against the other tills for as long as it rewrites them.
        if (!server.open() || !server.RunSQL(QStringLiteral("vacuum (analyze)"))) return server.lastError();
        return {};
    }
    EngineFile engine;
    if (QString error = engine.open(file, false); !error.isNull()) return error;
    // What the schema uses of the program's own functions resolves here too.
    AddSqlFunctions(engine.handle());
    return engine.run("vacuum");
}

}  // namespace

QString CreatePrivateFile(const QString& path) {
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return file.errorString();
    return {};
}

QString MoveIntoPlace(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return systemError();
    syncFolder(QFileInfo(to).absolutePath());
    return {};
}

QString KeptBeforeRestore(const QString& live, const QDateTime& now) {
    return live + QStringLiteral(".before-restore-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString BackupFolder(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("BACKUP")); }

QString BackupFileName(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral("_") + TDataModule5::databaseFileName();
}

QDateTime LastBackupTime(const QString& folder) {
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*_Member.dat")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QDateTime() : files.first().lastModified();
}

Outcome BackupDatabase(const QString& source, const QString& target, const CopyProgress& progress) {
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) {
        return Outcome::invalid(QStringLiteral("无法创建文件夹 %1").arg(native(info.absolutePath())));
    }
    const QString side = info.absoluteFilePath() + QStringLiteral(".part");
    QString error;
    {
        EngineFile copy;
        error = writeSnapshot(source, side, progress, copy);
        if (error.isNull()) {
            if (const QString problem = integrityProblem(copy); !problem.isNull()) {
                error = QStringLiteral("备份未通过完整性检查：") + problem;
            }
        }
    }
    if (error.isNull()) error = MoveIntoPlace(side, info.absoluteFilePath());
    if (!error.isNull()) {
        removeDatabaseFiles(side);
        return Outcome::invalid(QStringLiteral("备份文件 %1 未能写成：%2").arg(native(target), error));
    }
    return Outcome::ok();
}

QString SealBackupCopy(const QString& path) {
    {
        EngineFile copy;
        if (QString error = copy.open(path, true); !error.isNull()) return error;
        if (const QString problem = integrityProblem(copy); !problem.isNull())
            return QStringLiteral("备份未通过完整性检查：") + problem;
    }
    // The copy was written without waiting for the disk (a scratch file until
    // now); a backup must be on the disk before it takes a backup's name.
    return syncToDisk(path);
}

Outcome RestoreDatabase(TDataModule5& db, const QString& file, const QDateTime& now, const CopyProgress& progress,
                        const WorkRunner& run) {
    if (db.isServer()) return RestoreServerDatabase(db, file, now, progress, run);
    const QString live = db.databasePath();
    const QFileInfo chosen(file);
    if (!chosen.isFile()) return Outcome::invalid(QStringLiteral("找不到所选文件 %1").arg(native(file)));
    if (chosen.canonicalFilePath() == QFileInfo(live).canonicalFilePath()) {
        return Outcome::invalid(QStringLiteral("所选文件就是正在使用的数据库"));
    }
    if (db.transactionDepth() > 0) return Outcome::invalid(QStringLiteral("有未完成的数据库操作，现在不能恢复"));
    // Asked again, by the lock, at the moment of the swap; here it spares the
    // operator the wait for a copy that could not be used.
    if (const QStringList others = OtherFileUsers(live); !others.isEmpty()) {
        return Outcome::invalid(FileInUseText(others));
    }

    const QString side = live + QStringLiteral(".restoring");
    Outcome checked = Outcome::ok();
    RunWork(run, [&] { checked = prepareRestore(file, side, progress); });
    if (!checked) {
        removeDatabaseFiles(side);
        return checked;
    }
    const QString kept = KeptBeforeRestore(live, now);
    db.close();
    QString error;
    {
        FileUseLock sole;
        error = sole.exclusive(live);
        if (error.isNull()) error = swapInRestored(live, side, kept);
    }
    if (!error.isNull()) removeDatabaseFiles(side);
    // Open again in any case: on the restored file, or on the untouched old
    // one. A program left without its database must say which it has.
    if (!db.open()) {
        return Outcome::invalid(
            (error.isNull() ? QStringLiteral("数据已恢复为所选备份（原来的数据保留在 %1），但重新打开数据库时出错：%2")
                                  .arg(native(kept), db.lastError())
                            : QStringLiteral("数据库没有被替换（%1），但重新打开数据库时出错：%2")
                                  .arg(error, db.lastError())) +
            QStringLiteral("\n请重新运行程序!"));
    }
    return error.isNull() ? Outcome::ok() : Outcome::invalid(error);
}

Compaction CompactDatabase(TDataModule5& db, const WorkRunner& run) {
    Compaction result;
    const auto size = [&db] {
        return db.isServer() ? ServerDatabaseSize(db) : QFileInfo(db.databasePath()).size();
    };
    result.sizeBefore = result.sizeAfter = size();
    // The rewrite waits for every transaction on the file to end: one of
    // this program's own would never end while it waits.
    if (db.transactionDepth() > 0) {
        result.outcome = Outcome::invalid(QStringLiteral("有未完成的数据库操作，现在不能整理数据库"));
        return result;
    }
    const QString file = db.databasePath();
    const QString serverUrl = db.serverUrl();
    const QString appDir = db.appDir();
    QString error;
    RunWork(run, [&] { error = vacuum(file, serverUrl, appDir); });
    if (!error.isNull()) {
        result.outcome = Outcome::dbError(error);
        return result;
    }
    result.sizeAfter = size();
    return result;
}

QString FileSizeText(qint64 bytes) {
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}
