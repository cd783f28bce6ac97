#include "maintenance/server_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>


#include <algorithm>

#include "core/data_module.h"
#include "core/libpq_api.h"
#include "core/server_connection.h"
#include "db/schema.h"

namespace {

// Tables every member database has; a dump without them is not one.
const char* const kMemberTables[] = {"hyxx", "hyczk", "hyzkk", "gly", "qx", "rz", "xfxx", "xfsp"};
// A tool's complaint is shown to the operator: its first lines are enough.
constexpr int kShownErrorLines = 12;
// How often a tool at work is reported (the window's busy bar).
constexpr int kPollMilliseconds = 100;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Where a tool of the server's client programs is: on PATH (Debian's wrapper
// picks the version that suits), else the newest of Debian's versioned folders.
QString toolPath(const QString& name) {
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) return onPath;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& version : versions) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(candidate).isExecutable()) return candidate;
    }
    return {};
}

struct ToolRun {
    bool ok = false;
    QByteArray output;
    QString error;  // the tool's own complaint, or why it did not run
};

// Runs one of the server's tools to its end. With a connection, the tool
// reaches the database through --dbname and the password through PGPASSWORD.
ToolRun runTool(const QString& name, QStringList arguments, const ToolConnection* connection,
                const CopyProgress& progress) {
    ToolRun run;
    const QString program = toolPath(name);
    if (program.isEmpty()) {
        run.error = QStringLiteral("找不到程序 %1（请安装 postgresql-client）").arg(name);
        return run;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (connection) {
        arguments.prepend(QStringLiteral("--dbname=") + connection->conninfo);
        if (!connection->password.isEmpty()) environment.insert(QStringLiteral("PGPASSWORD"), connection->password);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        run.error = QStringLiteral("无法运行 %1：%2").arg(program, process.errorString());
        return run;
    }
    while (!process.waitForFinished(kPollMilliseconds) && process.state() != QProcess::NotRunning) {
        if (progress) progress(0, -1);
    }
    run.output = process.readAllStandardOutput();
    const QStringList complaint =
        QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok) {
        run.error = complaint.mid(0, kShownErrorLines).join(QLatin1Char('\n')).trimmed();
        if (run.error.isEmpty()) {
            run.error = process.exitStatus() == QProcess::NormalExit
                            ? QStringLiteral("%1 退出代码 %2").arg(name).arg(process.exitCode())
                            : QStringLiteral("%1 异常结束").arg(name);
        }
    }
    return run;
}

// The layout version recorded in a dump; -1 when it holds none.
int dumpVersion(const QByteArray& versionTableData) {
    static const QRegularExpression copied(QStringLiteral("COPY \\S*xl_version \\(version\\) FROM stdin;\\n(\\d+)\\n"));
    const QRegularExpressionMatch found = copied.match(QString::fromUtf8(versionTableData));
    return found.hasMatch() ? found.captured(1).toInt() : -1;
}

// Checks that file is a dump this program can restore. Null when it is,
// else the refusal. version is the dump's layout version (-1 unknown).
QString refusalOfDump(const QString& file, const CopyProgress& progress) {
    const ToolRun listed = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, nullptr, progress);
    if (!listed.ok) return QStringLiteral("所选文件不能作为数据库读取：") + listed.error;
    const QString contents = QString::fromUtf8(listed.output);
    for (const char* table : kMemberTables) {
        const QRegularExpression entry(
            QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ %1 ").arg(QLatin1String(table)),
            QRegularExpression::MultilineOption);
        if (!entry.match(contents).hasMatch()) return QStringLiteral("所选文件不是会员数据库");
    }
    const ToolRun version = runTool(
        QStringLiteral("pg_restore"),
        {QStringLiteral("--data-only"), QStringLiteral("--table=xl_version"), QStringLiteral("--file=-"), file},
        nullptr, progress);
    if (!version.ok) return QStringLiteral("所选文件不能作为数据库读取：") + version.error;
    if (dumpVersion(version.output) > kSchemaVersion) {
        return QStringLiteral("所选文件来自更新版本的程序，本程序不能使用");
    }
    return {};
}

// How long the restore waits for the other tills: for a sale being saved to
// finish, and for the connections it ended to be gone.
constexpr int kKeepOutWaitMs = 10000;

QString otherConnectionsSql(const char* what) {
    return QStringLiteral("select %1 as n from pg_stat_activity where datname = current_database() "
                          "and pid <> pg_backend_pid() and backend_type = 'client backend'")
        .arg(QLatin1String(what));
}

// From the start of a restore to its end no other till writes, reads or is
// told that anything was saved. The restoring connection holds the restore
// mark alone (taking it waits for a write transaction under way to commit);
// the other tills' connections are ended, and a till that connects again or
// starts a write meanwhile is turned away with "数据库正在恢复，请稍候再试".
// (The server's own ALLOW_CONNECTIONS false would also keep out pg_dump and
// pg_restore, which the restore itself runs on connections of their own.)
// The destructor lets the tills in again, whatever happened.
class TillsKeptOut final {
public:
    explicit TillsKeptOut(TDataModule5& db) : m_db(db) {}
    ~TillsKeptOut() {
        if (m_marked) m_db.RunSQL(QStringLiteral("select pg_advisory_unlock(%1)").arg(kRestoreMarkKey));
    }
    TillsKeptOut(const TillsKeptOut&) = delete;
    TillsKeptOut& operator=(const TillsKeptOut&) = delete;

    // Null when every other till is out, else why not. The pauses between
    // two looks go through run: this connection stays on its thread.
    QString keepOut(const WorkRunner& run) {
        if (!m_db.RunSQL(QStringLiteral("select pg_advisory_lock(%1)").arg(kRestoreMarkKey))) {
            return QStringLiteral("无法让其他收银台停止写入：") + m_db.lastError();
        }
        m_marked = true;
        // Ends the other connections that this user may end; a till whose
        // connection ended is turned away when it connects again.
        if (!m_db.OpenSQL(otherConnectionsSql("count(pg_terminate_backend(pid))")).ok()) return m_db.lastError();
        for (int waited = 0;; waited += kPollMilliseconds) {
            const SqlRows left = m_db.OpenSQL(otherConnectionsSql("count(*)"));
            if (!left.ok()) return m_db.lastError();
            if (left.scalar().toInt() == 0) return {};
            if (waited >= kKeepOutWaitMs) {
                return QStringLiteral("还有 %1 个其他连接无法断开（可能属于其他数据库用户），请先关闭它们")
                    .arg(left.scalar().toInt());
            }
            RunWork(run, [] { QThread::msleep(kPollMilliseconds); });
        }
    }

private:
    TDataModule5& m_db;
    bool m_marked = false;
};

}  // namespace

ToolConnection ServerToolConnection(const QString& url) {
    ToolConnection result;
    const LibPq* libpq = LoadLibPq(&result.error);
    if (!libpq) return result;
    char* error = nullptr;
    PQconninfoOption* options = libpq->PQconninfoParse(url.toUtf8().constData(), &error);
    if (!options) {
        result.error = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        libpq->PQfreemem(error);
        return result;
    }
    QStringList settings;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        QString value = QString::fromUtf8(option->val);
        if (qstrcmp(option->keyword, "password") == 0) {
            result.password = value;
            continue;
        }
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        settings << QStringLiteral("%1='%2'").arg(QLatin1String(option->keyword), value);
    }
    libpq->PQconninfoFree(options);
    result.conninfo = settings.join(QLatin1Char(' '));
    return result;
}

Outcome DumpServerDatabase(const QString& url, const QString& target, const CopyProgress& progress) {
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) {
        return Outcome::invalid(QStringLiteral("无法创建文件夹 %1").arg(native(info.absolutePath())));
    }
    const ToolConnection connection = ServerToolConnection(url);
    if (!connection.error.isNull()) {
        return Outcome::invalid(QStringLiteral("数据库地址无法读取：") + connection.error);
    }
    const QString side = info.absoluteFilePath() + QStringLiteral(".part");
    QString error = CreatePrivateFile(side);
    if (error.isNull()) {
        // The tool writes into the file made above and keeps its permissions.
        const ToolRun dumped = runTool(QStringLiteral("pg_dump"),
                                       {QStringLiteral("--format=custom"), QStringLiteral("--file=") + side},
                                       &connection, progress);
        if (!dumped.ok) error = dumped.error;
    }
    if (error.isNull()) {
        const ToolRun check = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), side}, nullptr, progress);
        if (!check.ok) error = QStringLiteral("备份文件无法读回：") + check.error;
    }
    if (error.isNull()) error = MoveIntoPlace(side, info.absoluteFilePath());
    if (!error.isNull()) {
        QFile::remove(side);
        return Outcome::invalid(QStringLiteral("备份文件 %1 未能写成：%2").arg(native(target), error));
    }
    return Outcome::ok();
}

int OtherServerConnections(TDataModule5& db) {
    const SqlRows found = db.OpenSQL(
        QStringLiteral("select count(*) as n from pg_stat_activity where datname = current_database() "
                       "and pid <> pg_backend_pid() and backend_type = 'client backend'"));
    return found.ok() ? found.scalar().toInt() : -1;
}

Outcome RestoreServerDatabase(TDataModule5& db, const QString& file, const QDateTime& now,
                              const CopyProgress& progress, const WorkRunner& run) {
    if (!QFileInfo(file).isFile()) return Outcome::invalid(QStringLiteral("找不到所选文件 %1").arg(native(file)));
    if (db.transactionDepth() > 0) return Outcome::invalid(QStringLiteral("有未完成的数据库操作，现在不能恢复"));
    const ToolConnection connection = ServerToolConnection(db.serverUrl());
    if (!connection.error.isNull()) {
        return Outcome::invalid(QStringLiteral("数据库地址无法读取：") + connection.error);
    }
    QString refusal;
    RunWork(run, [&] { refusal = refusalOfDump(file, progress); });
    if (!refusal.isNull()) return Outcome::invalid(refusal);

    TillsKeptOut tills(db);
    if (const QString keptOut = tills.keepOut(run); !keptOut.isNull()) return Outcome::invalid(keptOut);
    // Every sale a till was told was saved is in this copy: none is saved
    // after it until the restore has ended.
    const QString kept = KeptBeforeRestore(QDir(db.appDir()).filePath(TDataModule5::databaseFileName()), now);
    const QString url = db.serverUrl();
    Outcome saved = Outcome::ok();
    RunWork(run, [&] { saved = DumpServerDatabase(url, kept, progress); });
    if (!saved) return Outcome::invalid(QStringLiteral("无法保留当前数据的副本：") + saved.message());
    // --clean drops what the dump holds before making it anew; in one
    // transaction a failure half-way leaves the database as it was. Objects
    // become the restoring user's, whoever owned them where the dump was made.
    ToolRun restored;
    RunWork(run, [&] {
        restored = runTool(QStringLiteral("pg_restore"),
                           {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                            QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"), file},
                           &connection, progress);
    });
    if (!restored.ok) {
        QFile::remove(kept);  // nothing was replaced
        return Outcome::invalid(restored.error);
    }
    // The tables the connection's statements were prepared on are gone; the
    // connection itself stays, holding the tills out until the layout is current.
    db.forgetStatements();
    if (const Outcome upgraded = UpgradeSchema(db); !upgraded) {
        return Outcome::invalid(QStringLiteral("恢复的数据不能升级：") + upgraded.displayText());
    }
    return Outcome::ok();
}

qint64 ServerDatabaseSize(TDataModule5& db) {
    const SqlRows size = db.OpenSQL(QStringLiteral("select pg_database_size(current_database()) as n"));
    return size.ok() ? size.scalar().toLongLong() : -1;
}
