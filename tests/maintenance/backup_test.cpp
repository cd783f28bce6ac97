#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>
#include <memory>

#include "core/data_module.h"
#include "db/schema.h"
#include "maintenance/backup.h"
#include "maintenance/backup_files.h"
#include "support/test_db.h"

namespace {

// The seconds of this moment are dropped from the backup's name, so the name carries the time to
// the minute followed by _Member.dat.
const QDateTime kAt(QDate(2011, 11, 10), QTime(15, 30, 5));

// The default argument is evaluated at each call, so every call without a name points at the same
// file.
QString backupPath(TestDatabase& t, const QString& name = BackupFileName(kAt)) {
    return QDir(BackupFolder(t.dir())).filePath(name);
}

// On failure, ASSERT_TRUE returns only from this helper, so the calling test goes on. The fixed
// time keeps these rows apart from growLog's rows, which the compaction test deletes by their
// time.
void addLog(TDataModule5& db, const QString& text) {
    ASSERT_TRUE(db.RunSQL(QStringLiteral("insert into rz (rznr,sj) values (?,'2011-11-10 09:00:00')"), {text}))
        << db.lastError().toStdString();
}

// Opens a database file as the program does at its start.
std::unique_ptr<TDataModule5> openFile(const QString& path) {
    // The open is checked with EXPECT, so a file that will not open is still returned and its
    // later queries fail instead of the test stopping here.
    const QFileInfo file(path);
    auto db = std::make_unique<TDataModule5>(file.absolutePath(), file.fileName());
    EXPECT_TRUE(db->open()) << path.toStdString() << ": " << db->lastError().toStdString();
    return db;
}

// Counts exact matches, so 0 means the line is absent and 1 means it is present once.
int logLines(TDataModule5& db, const QString& text) {
    return db.OpenSQL(QStringLiteral("select count(*) from rz where rznr=?"), {text}).scalar().toInt();
}

// SQLite answers a single "ok" for a sound file and otherwise lists the problems it found.
QString integrity(TDataModule5& db) { return db.OpenSQL(QStringLiteral("pragma integrity_check")).scalar().toString(); }


// Fills the log with about 2.5 MB of rows, so that copies take many pages.
void growLog(TestDatabase& t) {
    // 20000 rows of 60 random bytes, written as 120 hex characters each, make about 2.4 MB, so a
    // copy spans many pages.
    t.exec(QStringLiteral("insert into rz (rznr,sj) with recursive n(i) as (select 1 union all select i+1 from n "
                          "where i<20000) select hex(randomblob(60)),'2011-01-01 00:00:00' from n"));
}


}  // namespace

TEST(Backup, SnapshotHoldsEveryCommittedRowWhileAnotherConnectionWrites) {
    if (onServer()) GTEST_SKIP() << "the online backup of the SQLite file";
    TestDatabase t;
    growLog(t);
    addLog(t.db(), QStringLiteral("committed"));
    TDataModule5 till(t.dir());
    ASSERT_TRUE(till.open());
    // This connection keeps a write open throughout the backup; its row must stay out of the copy
    // while the committed one goes in.
    Transaction pending(till);
    ASSERT_TRUE(pending.active());
    addLog(till, QStringLiteral("pending"));

    const QString target = backupPath(t);
    EXPECT_EQ(QFileInfo(target).fileName(), QStringLiteral("201111101530_Member.dat"));
    qint64 copied = 0, pages = 0;
    bool checked = false;
    // A call with total 0 sets checked. Other calls record the pages done and the page total,
    // which must be equal on the last call.
    const Outcome done = BackupDatabase(t.path(), target, [&](qint64 d, qint64 total) {
        if (total == 0) checked = true;
        else copied = d, pages = total;
    });
    ASSERT_TRUE(done) << done.displayText().toStdString();
    EXPECT_GT(pages, 0);
    EXPECT_EQ(copied, pages);
    EXPECT_TRUE(checked);
    // The backup must be open to its owner only, and nothing else may remain in the folder.
    EXPECT_TRUE(ownerOnly(target));
    EXPECT_EQ(filesIn(BackupFolder(t.dir()), QStringLiteral("*")), QStringList{QFileInfo(target).fileName()})
        << "no side file or journal is left beside the backup";

    auto copy = openFile(target);
    EXPECT_EQ(integrity(*copy), QStringLiteral("ok"));
    EXPECT_EQ(logLines(*copy, QStringLiteral("committed")), 1);
    EXPECT_EQ(logLines(*copy, QStringLiteral("pending")), 0);
    // The copy holds every row the main connection sees; the uncommitted row is not among them.
    EXPECT_EQ(copy->OpenSQL(QStringLiteral("select count(*) from rz")).scalar().toInt(), t.count(QStringLiteral("rz")));
}

TEST(Backup, ACopyThatCannotBeWrittenLeavesNothingUnderItsName) {
    if (onServer()) GTEST_SKIP() << "the online backup of the SQLite file";
    TestDatabase t;
    growLog(t);

    // No folder can be made where a file stands.
    QFile blocker(QDir(t.dir()).filePath(QStringLiteral("blocker")));
    // The target's folder would have to be created beneath this plain file, so the backup is
    // refused before copying.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Outcome noFolder = BackupDatabase(t.path(), blocker.fileName() + QStringLiteral("/x_Member.dat"));
    EXPECT_EQ(noFolder.kind(), Outcome::Kind::Invalid);
    EXPECT_TRUE(noFolder.message().contains(QStringLiteral("无法创建文件夹")));

    // The disk fills up half-way through the copy: an older backup of the
    // same name stays as it was.
    const QString target = backupPath(t);
    // A complete first backup under the same name, which the failing attempt must leave intact.
    ASSERT_TRUE(BackupDatabase(t.path(), target));
    addLog(t.db(), QStringLiteral("newer"));
    const qint64 olderSize = QFileInfo(target).size();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // 512 KiB is far below the roughly 2.4 MB file, so the copy fails part way.
    small.rlim_cur = 512 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome full = BackupDatabase(t.path(), target);
    // The limit and handler are restored before any assertion can return, so later tests can write
    // freely.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(full.kind(), Outcome::Kind::Invalid);
    EXPECT_TRUE(full.message().contains(QStringLiteral("未能写成"))) << full.message().toStdString();
    // The same size, no temporary file and no "newer" row show that the older backup was never
    // touched.
    EXPECT_EQ(QFileInfo(target).size(), olderSize);
    EXPECT_EQ(filesIn(BackupFolder(t.dir()), QStringLiteral("*")), QStringList{QFileInfo(target).fileName()});
    auto older = openFile(target);
    EXPECT_EQ(logLines(*older, QStringLiteral("newer")), 0);
    EXPECT_EQ(integrity(*older), QStringLiteral("ok"));
}

TEST(Restore, RefusedFilesLeaveTheCurrentDataUntouched) {
    if (onServer()) GTEST_SKIP() << "restoring an SQLite backup file";
    TestDatabase t;
    addLog(t.db(), QStringLiteral("current"));
    const QString folder = BackupFolder(t.dir());
    ASSERT_TRUE(QDir().mkpath(folder));

    const QString text = notADatabase(folder);

    const QString foreign = QDir(folder).filePath(QStringLiteral("other.dat"));
    {
        // A valid SQLite file with an unrelated table, closed when this block ends.
        TDataModule5 other(folder, QStringLiteral("other.dat"));
        ASSERT_TRUE(other.openNew());
        ASSERT_TRUE(other.RunSQL(QStringLiteral("create table orders (id integer primary key, item text)")));
    }

    const QString truncated = backupPath(t, QStringLiteral("201101010000_Member.dat"));
    ASSERT_TRUE(BackupDatabase(t.path(), truncated));
    // Cutting the file to half its length leaves a damaged database.
    ASSERT_TRUE(QFile::resize(truncated, QFileInfo(truncated).size() / 2));

    const QString newer = backupPath(t, QStringLiteral("209901010000_Member.dat"));
    ASSERT_TRUE(BackupDatabase(t.path(), newer));
    // Marks the file as coming from a schema newer than kSchemaVersion; the temporary connection
    // is dropped at the end of the statement.
    openFile(newer)->RunSQL(QStringLiteral("pragma user_version=%1").arg(kSchemaVersion + 1));

    // Each file is paired with the start of its refusal message. The live file itself and a
    // missing file must be refused too.
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {text, "所选文件不能作为数据库读取"},
        {foreign, "所选文件不是会员数据库"},
        {truncated, "所选文件不能作为数据库读取"},
        {newer, "所选文件来自更新版本的程序"},
        {t.path(), "所选文件就是正在使用的数据库"},
        {QDir(folder).filePath(QStringLiteral("missing.dat")), "找不到所选文件"},
    };
    // After each refusal the live database must still be open and keep its line, with no kept copy
    // or side file named Member.dat.* beside it.
    for (const auto& c : cases) {
        const Outcome refused = RestoreDatabase(t.db(), c.file, kAt);
        EXPECT_EQ(refused.kind(), Outcome::Kind::Invalid) << c.file.toStdString();
        EXPECT_TRUE(refused.message().startsWith(QString::fromUtf8(c.reason)))
            << c.file.toStdString() << ": " << refused.message().toStdString();
        EXPECT_TRUE(t.db().isOpen());
        EXPECT_EQ(logLines(t.db(), QStringLiteral("current")), 1);
        EXPECT_TRUE(filesIn(t.dir(), QStringLiteral("Member.dat.*")).isEmpty())
            << "no kept copy and no side file: " << filesIn(t.dir(), QStringLiteral("Member.dat.*")).join(' ').toStdString();
    }
    EXPECT_EQ(integrity(t.db()), QStringLiteral("ok"));
}

TEST(Restore, BringsTheBackupBackAtTheNextStartAndKeepsTheDataBefore) {
    if (onServer()) GTEST_SKIP() << "restoring an SQLite backup file";
    TestDatabase t;
    addLog(t.db(), QStringLiteral("in the backup"));
    const QString backup = backupPath(t);
    ASSERT_TRUE(BackupDatabase(t.path(), backup));
    addLog(t.db(), QStringLiteral("after the backup"));

    // The time given here names the copy of the previous data kept by the restore.
    const Outcome done = RestoreDatabase(t.db(), backup, QDateTime(QDate(2026, 12, 12), QTime(10, 20, 30)));
    ASSERT_TRUE(done) << done.displayText().toStdString();
    // The connection is open again, now on the restored data.
    ASSERT_TRUE(t.db().isOpen()) << "open again, on the restored data";
    EXPECT_EQ(logLines(t.db(), QStringLiteral("after the backup")), 0);
    // Closed so that the folder can be checked and a new connection opened as at the next start.
    t.db().close();

    EXPECT_TRUE(ownerOnly(t.path()));
    EXPECT_TRUE(filesIn(t.dir(), QStringLiteral("Member.dat-*")).isEmpty()) << "no journal of another file beside it";
    EXPECT_TRUE(QFileInfo::exists(backup)) << "the backup itself is left as it was";

    TDataModule5 next(t.dir());
    ASSERT_TRUE(next.open());
    // The schema upgrade runs as it would at start, before the rows are read.
    ASSERT_TRUE(UpgradeSchema(next));
    EXPECT_EQ(logLines(next, QStringLiteral("in the backup")), 1);
    EXPECT_EQ(logLines(next, QStringLiteral("after the backup")), 0);

    // The kept copy is Member.dat.before-restore- followed by the restore time as yyyyMMdd-hhmmss.
    // It must be the only Member.dat.* file, open to its owner only, and hold the row added after
    // the backup.
    const QString kept = QDir(t.dir()).filePath(QStringLiteral("Member.dat.before-restore-20261212-102030"));
    EXPECT_EQ(filesIn(t.dir(), QStringLiteral("Member.dat.*")), QStringList{QFileInfo(kept).fileName()});
    EXPECT_TRUE(ownerOnly(kept));
    auto before = openFile(kept);
    EXPECT_EQ(logLines(*before, QStringLiteral("after the backup")), 1);
}

TEST(Compaction, ShrinksTheFileAndKeepsItsRowsButNotInsideATransaction) {
    if (onServer()) GTEST_SKIP() << "compacting the SQLite file";
    TestDatabase t;
    growLog(t);
    addLog(t.db(), QStringLiteral("kept"));
    // Deletes every growLog row and leaves only kept, so the file is mostly free pages.
    t.exec(QStringLiteral("delete from rz where sj='2011-01-01 00:00:00'"));

    {
        // While this transaction is open, compaction is refused with a fixed message.
        Transaction open(t.db());
        const Compaction refused = CompactDatabase(t.db());
        EXPECT_EQ(refused.outcome.kind(), Outcome::Kind::Invalid);
        EXPECT_EQ(refused.outcome.message(), QStringLiteral("有未完成的数据库操作，现在不能整理数据库"));
    }

    const Compaction done = CompactDatabase(t.db());
    ASSERT_TRUE(done.outcome) << done.outcome.displayText().toStdString();
    // The compacted file must be under a quarter of its former size, and sizeAfter must match the
    // file on disk.
    EXPECT_LT(done.sizeAfter * 4, done.sizeBefore);
    EXPECT_EQ(done.sizeAfter, QFileInfo(t.path()).size());
    EXPECT_EQ(t.count(QStringLiteral("rz")), 1);
    EXPECT_EQ(logLines(t.db(), QStringLiteral("kept")), 1);
    EXPECT_EQ(integrity(t.db()), QStringLiteral("ok"));
}

TEST(Restore, AnOlderBackupIsUpgradedBeforeItReplacesTheData) {
    if (onServer()) GTEST_SKIP() << "restoring an SQLite backup file";
    TestDatabase t;
    const QString backup = backupPath(t);
    ASSERT_TRUE(BackupDatabase(t.path(), backup));
    {
        // As the file was before the SMS gateway's address was kept.
        auto older = openFile(backup);
        // Dropping wgdz and setting user_version to 2 makes the backup match an older schema.
        ASSERT_TRUE(older->RunSQL(QStringLiteral("alter table sms_pz drop column wgdz")));
        ASSERT_TRUE(older->RunSQL(QStringLiteral("pragma user_version=2")));
    }
    // The installed copy is upgraded to kSchemaVersion, so wgdz exists again, while the backup
    // file itself stays at version 2.
    const Outcome done = RestoreDatabase(t.db(), backup, kAt);
    ASSERT_TRUE(done) << done.displayText().toStdString();
    EXPECT_EQ(t.scalar(QStringLiteral("pragma user_version")).toInt(), kSchemaVersion);
    EXPECT_TRUE(t.db().OpenSQL(QStringLiteral("select wgdz from sms_pz")).ok());
    EXPECT_EQ(openFile(backup)->OpenSQL(QStringLiteral("pragma user_version")).scalar().toInt(), 2)
        << "the backup itself is not changed";
}

TEST(Restore, IsRefusedWhileAnotherProgramIsWritingToTheDatabase) {
    if (onServer()) GTEST_SKIP() << "restoring an SQLite backup file";
    TestDatabase t;
    const QString backup = backupPath(t);
    ASSERT_TRUE(BackupDatabase(t.path(), backup));
    // A second connection commits one row and then leaves another write uncommitted.
    TDataModule5 till(t.dir());
    ASSERT_TRUE(till.open());
    addLog(till, QStringLiteral("committed by the till"));
    Transaction pending(till);
    addLog(till, QStringLiteral("being written by the till"));

    // The open write makes the restore refuse. The live connection keeps the committed row, no
    // kept copy is made, and the pending write can still commit.
    const Outcome refused = RestoreDatabase(t.db(), backup, kAt);
    EXPECT_EQ(refused.message(), QStringLiteral("另一个程序正在使用数据库，请先关闭它"));
    ASSERT_TRUE(t.db().isOpen());
    EXPECT_EQ(logLines(t.db(), QStringLiteral("committed by the till")), 1);
    EXPECT_TRUE(filesIn(t.dir(), QStringLiteral("Member.dat.*")).isEmpty());
    EXPECT_TRUE(pending.commit()) << "the till goes on undisturbed";
}
