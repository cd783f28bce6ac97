#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>

#include "core/data_module.h"
#include "core/integrity_check.h"
#include "db/schema.h"
#include "maintenance/TFrmDataBackUp.h"
#include "maintenance/backup.h"
#include "maintenance/backup_files.h"
#include "maintenance/server_backup.h"
#include "support/window_driver.h"

// Backups, restores and compaction of a database on the shared server. They
// run when the suite runs against a server (XINGLAN_TEST_SERVER).

namespace {

const QDateTime kAt(QDate(2011, 11, 10), QTime(15, 30, 5));

#define REQUIRE_SERVER() \
    if (!onServer()) GTEST_SKIP() << "needs a server: XINGLAN_TEST_SERVER is not set"

void addLine(TestDatabase& t, const QString& text) {
    t.exec(QStringLiteral("insert into rz (rznr,sj) values (?,'2011-11-10 15:00:00')"), {text});
}

int lines(TDataModule5& db, const QString& text) {
    return db.OpenSQL(QStringLiteral("select count(*) as n from rz where rznr=?"), {text}).scalar().toInt();
}

QString backupPath(TestDatabase& t, const QString& name = BackupFileName(kAt)) {
    return QDir(BackupFolder(t.dir())).filePath(name);
}



// Runs pg_dump on the test's database with extra arguments; the dump goes to file.
void dumpWith(TestDatabase& t, const QString& file, const QStringList& arguments) {
    QProcess dump;
    dump.start(QStringLiteral("pg_dump"),
               QStringList{QStringLiteral("--format=custom"), QStringLiteral("--file=") + file,
                           QStringLiteral("--dbname=") + ServerToolConnection(t.db().serverUrl()).conninfo} +
                   arguments);
    ASSERT_TRUE(dump.waitForFinished(60000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
}

}  // namespace

TEST(ServerToolConnection, KeepsThePasswordOutOfTheToolsArguments) {
    const struct {
        const char* url;
        const char* conninfoHolds;
    } cases[] = {
        {"postgresql://kasse:secret@db.shop:5433/shop?sslmode=require", "sslmode='require'"},
        {"postgresql://kasse@db.shop/shop?password=secret", "host='db.shop'"},
        {"host=db.shop dbname=shop user=kasse password='secret'", "user='kasse'"},
        {"dbname='o\\'brien shop' password=secret", "dbname='o\\'brien shop'"},
    };
    for (const auto& c : cases) {
        const ToolConnection split = ServerToolConnection(QString::fromUtf8(c.url));
        EXPECT_TRUE(split.error.isNull()) << c.url;
        EXPECT_EQ(split.password, QStringLiteral("secret")) << c.url;
        EXPECT_FALSE(split.conninfo.contains(QStringLiteral("secret"))) << split.conninfo.toStdString();
        EXPECT_TRUE(split.conninfo.contains(QString::fromUtf8(c.conninfoHolds))) << split.conninfo.toStdString();
    }
    EXPECT_TRUE(ServerToolConnection(QStringLiteral("host=db.shop")).password.isEmpty());
    EXPECT_FALSE(ServerToolConnection(QStringLiteral("postgresql://x/y?nosuchsetting=1")).error.isNull());
}

TEST(ServerBackup, RestoreGivesBackTheBackedUpRowsAndKeepsTheDataBefore) {
    REQUIRE_SERVER();
    TestDatabase t;
    addLine(t, QStringLiteral("in the backup"));
    const QString backup = backupPath(t);
    const Outcome dumped = DumpServerDatabase(t.db().serverUrl(), backup);
    ASSERT_TRUE(dumped) << dumped.displayText().toStdString();
    EXPECT_TRUE(ownerOnly(backup));
    EXPECT_EQ(filesIn(BackupFolder(t.dir()), QStringLiteral("*")), QStringList{BackupFileName(kAt)});
    addLine(t, QStringLiteral("after the backup"));
    const qint64 sales = t.count(QStringLiteral("xfxx"));

    const QDateTime restoredAt(QDate(2026, 12, 12), QTime(10, 20, 30));
    const Outcome done = RestoreDatabase(t.db(), backup, restoredAt);
    ASSERT_TRUE(done) << done.displayText().toStdString();
    ASSERT_TRUE(t.db().isOpen());
    EXPECT_EQ(lines(t.db(), QStringLiteral("in the backup")), 1);
    EXPECT_EQ(lines(t.db(), QStringLiteral("after the backup")), 0);
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), sales);
    addLine(t, QStringLiteral("written after the restore"));  // counters and triggers are back too

    // The data as it was is itself a dump that restores.
    const QString kept = QDir(t.dir()).filePath(QStringLiteral("Member.dat.before-restore-20261212-102030"));
    ASSERT_TRUE(ownerOnly(kept));
    const Outcome back = RestoreDatabase(t.db(), kept, restoredAt.addSecs(60));
    ASSERT_TRUE(back) << back.displayText().toStdString();
    EXPECT_EQ(lines(t.db(), QStringLiteral("after the backup")), 1);
    EXPECT_EQ(lines(t.db(), QStringLiteral("written after the restore")), 0);
}

TEST(ServerBackup, RefusedFilesChangeNothing) {
    REQUIRE_SERVER();
    TestDatabase t;
    const QString folder = BackupFolder(t.dir());
    ASSERT_TRUE(QDir().mkpath(folder));

    const QString text = notADatabase(folder);

    const QString logOnly = QDir(folder).filePath(QStringLiteral("log-only.dat"));
    dumpWith(t, logOnly, {QStringLiteral("--table=rz")});

    const QString newer = QDir(folder).filePath(QStringLiteral("newer.dat"));
    t.exec(QStringLiteral("update xl_version set version=version+1"));
    dumpWith(t, newer, {});
    t.exec(QStringLiteral("update xl_version set version=version-1"));

    const QString truncated = QDir(folder).filePath(QStringLiteral("truncated.dat"));
    ASSERT_TRUE(DumpServerDatabase(t.db().serverUrl(), truncated));
    ASSERT_TRUE(QFile::resize(truncated, QFileInfo(truncated).size() / 2));

    addLine(t, QStringLiteral("current"));
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {text, "所选文件不能作为数据库读取：pg_restore: error:"},
        {logOnly, "所选文件不是会员数据库"},
        {newer, "所选文件来自更新版本的程序"},
        {truncated, "所选文件不能作为数据库读取"},
        {QDir(folder).filePath(QStringLiteral("missing.dat")), "找不到所选文件"},
    };
    for (const auto& c : cases) {
        const Outcome refused = RestoreDatabase(t.db(), c.file, kAt);
        EXPECT_EQ(refused.kind(), Outcome::Kind::Invalid) << c.file.toStdString();
        EXPECT_TRUE(refused.message().startsWith(QString::fromUtf8(c.reason)))
            << c.file.toStdString() << ": " << refused.message().toStdString();
        EXPECT_EQ(lines(t.db(), QStringLiteral("current")), 1);
    }
    EXPECT_TRUE(filesIn(t.dir(), QStringLiteral("Member.dat.*")).isEmpty()) << "nothing was dumped for keeping";
}

TEST(ServerBackup, ARestoreTheServerStopsHalfWayChangesNothing) {
    REQUIRE_SERVER();
    TestDatabase t;
    const QString backup = backupPath(t);
    ASSERT_TRUE(DumpServerDatabase(t.db().serverUrl(), backup));
    addLine(t, QStringLiteral("current"));
    // A view the shop added later: the restore cannot drop the table under it.
    t.exec(QStringLiteral("create view shop_members as select hykh from hyxx"));

    const Outcome failed = RestoreDatabase(t.db(), backup, kAt);
    EXPECT_EQ(failed.kind(), Outcome::Kind::Invalid);
    EXPECT_TRUE(failed.message().contains(QStringLiteral("shop_members"))) << failed.message().toStdString();
    EXPECT_EQ(lines(t.db(), QStringLiteral("current")), 1);
    EXPECT_TRUE(filesIn(t.dir(), QStringLiteral("Member.dat.*")).isEmpty());
}

TEST(ServerBackup, CompactionRunsButNotInsideATransaction) {
    REQUIRE_SERVER();
    TestDatabase t;
    {
        Transaction open(t.db());
        EXPECT_EQ(CompactDatabase(t.db()).outcome.message(), QStringLiteral("有未完成的数据库操作，现在不能整理数据库"));
    }
    const Compaction done = CompactDatabase(t.db());
    ASSERT_TRUE(done.outcome) << done.outcome.displayText().toStdString();
    EXPECT_GT(done.sizeBefore, 0);
    EXPECT_GT(done.sizeAfter, 0);
    EXPECT_EQ(t.count(QStringLiteral("gly")), 1);
}

TEST(ServerBackup, TheCheckAfterLoginFindsNothingToComplainAbout) {
    REQUIRE_SERVER();
    TestDatabase t;
    IntegrityCheck check;
    QSignalSpy finished(&check, &IntegrityCheck::finished);
    check.start(t.db());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().first().toString(), QString());
}

TEST(ServerBackupWindow, RestoreWarnsThatOtherTillsAreInterruptedAndTheyCarryOnAfterwards) {
    REQUIRE_SERVER();
    WindowDriver<TFrmDataBackUp> w;
    addLine(w.t, QStringLiteral("in the backup"));
    w.t.session().BackupMode = QStringLiteral("0");
    w.dialog = std::make_unique<TFrmDataBackUp>(w.t.ctx());
    w.dialog->now = [] { return kAt; };
    w.click("okButton");
    ASSERT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("数据备份成功！")});
    addLine(w.t, QStringLiteral("after the backup"));

    const std::unique_ptr<TDataModule5> till = w.t.connectAgain();
    ASSERT_EQ(lines(*till, QStringLiteral("after the backup")), 1);

    w.t.session().BackupMode = QStringLiteral("1");
    w.dialog = std::make_unique<TFrmDataBackUp>(w.t.ctx());
    w.dialog->now = [] { return kAt; };
    ASSERT_TRUE(w.dialog->selectFile(BackupFileName(kAt)));
    for (const bool go : {false, true}) {
        w.t.prompter().clear();
        w.t.prompter().answer({go});
        w.click("okButton");
        ASSERT_EQ(w.t.prompter().shown().size(), 2);
        const auto& asked = w.t.prompter().shown().first();
        EXPECT_TRUE(asked.isQuestion);
        EXPECT_EQ(asked.caption, QStringLiteral("警告"));
        EXPECT_TRUE(asked.text.contains(QStringLiteral("现在另有 1 个收银台连接着该数据库，其他收银台正在进行的操作将被中断")))
            << asked.text.toStdString();
        EXPECT_EQ(w.t.prompter().lastText(), go ? QStringLiteral("数据恢复成功\n请重新运行程序!") : QStringLiteral("数据恢复失败!"));
        EXPECT_EQ(lines(w.t.db(), QStringLiteral("after the backup")), go ? 0 : 1);
    }
    EXPECT_TRUE(w.dialog->restored());
    // The other till's connection was ended; its next statement connects anew.
    EXPECT_EQ(lines(*till, QStringLiteral("after the backup")), 0) << till->lastError().toStdString();
    EXPECT_EQ(lines(*till, QStringLiteral("in the backup")), 1);
}
