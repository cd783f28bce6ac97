/*
 * Tests how the SQLite-backed store holds up when a file is shared or damaged. It covers two
 * connections committing read-then-write transactions on one file, conversion of a WAL-mode file
 * so that the main file alone holds every commit, owner-only permissions on the file and its
 * journal, the normalize_money SQL function, and the background IntegrityCheck. readThenWriteLoop
 * runs on its own std::thread with a connection from connectAgain; it counts failures in a shared
 * atomic and keeps the first error in that thread's own string. Tests that work on the file on
 * disk skip on a server back end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "core/data_module.h"
#include "core/integrity_check.h"
#include "db/schema.h"
#include "support/test_db.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions permissionsOf(const QString& path) {
    // Qt adds the "user" bits of the process; only the owner/group/other bits are the file's.
    return QFileInfo(path).permissions() &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
            QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
            QFileDevice::ExeOther);
}

// A transaction that reads before it writes, as a card-loss report or a
// stock change does, run `rounds` times on a connection of its own.
void readThenWriteLoop(const TestDatabase& t, int rounds, const std::function<bool(TDataModule5&, int)>& step,
                       std::atomic<int>& failures, QString& firstError) {
    // Each call opens its own connection, so the two threads never share a TDataModule5. A failed
    // open counts as one failure and ends the loop.
    const std::unique_ptr<TDataModule5> till = t.connectAgain();
    TDataModule5& db = *till;
    if (!db.isOpen()) {
        ++failures;
        firstError = db.lastError();
        return;
    }
    for (int i = 0; i < rounds; ++i) {
        Transaction tx(db);
        // A round fails if the transaction did not start, the step failed or the commit failed.
        // failures++ returns the old value, so only the round that moves the shared count from 0
        // records an error.
        if (!tx.active() || !step(db, i) || !tx.commit()) {
            if (failures++ == 0) firstError = db.lastError();
        }
    }
    db.close();
}

}  // namespace

TEST(Durability, TwoTillsOnOneFileWaitForEachOther) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,knje) values ('R1','充值',0)"));
    std::atomic<int> failures = 0;
    QString errorA, errorB;
    constexpr int kRounds = 40;
    // Till A counts the hyxx rows, then inserts a row that carries that count, reading before it
    // writes in one transaction.
    std::thread tillA(readThenWriteLoop, std::cref(t), kRounds,
                      [](TDataModule5& db, int i) {
                          const SqlRows seen = db.OpenSQL(QStringLiteral("select count(*) as n from hyxx"));
                          return seen.ok() &&
                                 db.RunSQL(QStringLiteral("insert into hyxx (hykh,hyxm) values (?,?)"),
                                           {QStringLiteral("A%1").arg(i), seen.scalar().toString()});
                      },
                      std::ref(failures), std::ref(errorA));
    // Till B reads R1's knje and writes it back plus one. If two rounds ever read the same
    // balance, one increment would be lost and knje would end below kRounds.
    std::thread tillB(readThenWriteLoop, std::cref(t), kRounds,
                      [](TDataModule5& db, int) {
                          const SqlRows balance =
                              db.OpenSQL(QStringLiteral("select knje from hyxx where hykh='R1'"));
                          return balance.ok() &&
                                 db.RunSQL(QStringLiteral("update hyxx set knje=? where hykh='R1'"),
                                           {balance.scalar().toDouble() + 1});
                      },
                      std::ref(failures), std::ref(errorB));
    tillA.join();
    tillB.join();
    EXPECT_EQ(failures.load(), 0) << errorA.toStdString() << " / " << errorB.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("hyxx"), QStringLiteral("hykh like 'A%'")), kRounds);
    // No lost update: each read of the balance saw the commit before it.
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx where hykh='R1'")).toInt(), kRounds);
}

// A file left in WAL mode by an older program, with a change still in its log.
TEST(Durability, WalFileIsConvertedAndTheFileAloneHoldsEveryCommit) {
    if (onServer()) GTEST_SKIP() << "the SQLite file's journal";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Member.dat"));
    ASSERT_TRUE(CreateDatabase(path));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(raw, "insert into rz (rznr) values ('in the log')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE stops the close from checkpointing, so the insert lives
    // only in the -wal file, as the size check confirms.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(raw);
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);

    TDataModule5 db(dir.path());
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    // open() must fold the logged change into the main file, leave no -wal behind, and switch to
    // the delete journal with synchronous FULL.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(db.OpenSQL(QStringLiteral("pragma journal_mode")).scalar().toString(), QStringLiteral("delete"));
    EXPECT_EQ(db.OpenSQL(QStringLiteral("pragma synchronous")).scalar().toInt(), 2);  // FULL

    // A copy of Member.dat alone, taken while the program still has it open.
    ASSERT_TRUE(db.RunSQL(QStringLiteral("insert into hyxx (hykh,hyxm) values ('C1','刚加的')")));
    QTemporaryDir stick;
    // Member.dat is copied alone while db still has it open. The copy must hold both the row from
    // the old log and the row just inserted, so no commit lives only in a side file.
    ASSERT_TRUE(QFile::copy(path, stick.filePath(QStringLiteral("Member.dat"))));
    TDataModule5 copy(stick.path());
    ASSERT_TRUE(copy.open()) << copy.lastError().toStdString();
    EXPECT_EQ(copy.OpenSQL(QStringLiteral("select count(*) from rz where rznr='in the log'")).scalar().toInt(), 1);
    EXPECT_EQ(copy.OpenSQL(QStringLiteral("select hyxm from hyxx where hykh='C1'")).scalar().toString(),
              QStringLiteral("刚加的"));
}

TEST(Durability, DatabaseAndJournalAreReadableByTheOwnerOnly) {
    if (onServer()) GTEST_SKIP() << "the SQLite file and its journal on disk";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Member.dat"));
    ASSERT_TRUE(CreateDatabase(path));
    // The file CreateDatabase makes must carry only the owner's read and write bits.
    EXPECT_EQ(permissionsOf(path), kOwnerOnly);

    TDataModule5 db(dir.path());
    ASSERT_TRUE(db.open());
    // While the Transaction holds an uncommitted write, the rollback journal exists on disk, and
    // it must carry the same owner-only bits.
    Transaction tx(db);
    ASSERT_TRUE(db.RunSQL(QStringLiteral("insert into rz (rznr) values ('x')")));
    const QString journal = path + QStringLiteral("-journal");
    ASSERT_TRUE(QFileInfo::exists(journal));
    EXPECT_EQ(permissionsOf(journal), kOwnerOnly);
}

TEST(Durability, RelativeMoneyUpdatesAreNormalisedInSql) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into hyxx (hykh,knje) values ('M1',null)"));
    // coalesce turns the starting NULL into 0. normalize_money is applied to each sum inside SQL,
    // so 0.1 plus 0.2 reads back as exactly 0.3.
    const QString add = QStringLiteral("update hyxx set knje=normalize_money(coalesce(knje,0)+?) where hykh='M1'");
    const QString balance = QStringLiteral("select knje from hyxx where hykh='M1'");
    for (double step : {0.1, 0.2}) t.exec(add, {step});
    EXPECT_EQ(t.scalar(balance).toDouble(), 0.3);
    // These five steps sum to zero, and the balance must read back as the text "0" with no
    // floating-point leftover.
    for (double step : {-0.3, 0.1, 0.2, -0.1, -0.2}) t.exec(add, {step});
    EXPECT_EQ(t.scalar(balance).toString(), QStringLiteral("0"));
    // normalize_money passes NULL through as NULL.
    EXPECT_TRUE(t.scalar(QStringLiteral("select normalize_money(null)")).isNull());
}

TEST(Durability, TheBackgroundCheckFindsOverwrittenPages) {
    if (onServer()) GTEST_SKIP() << "overwrites pages of the SQLite file";
    TestDatabase t;
    {
        Transaction tx(t.db());
        // 400 rows of 200-character lxdz spread the table over enough pages that the overwrite
        // below lands in table data.
        for (int i = 0; i < 400; ++i)
            t.exec(QStringLiteral("insert into hyxx (hykh,lxdz) values (?,?)"),
                   {QString::number(i), QString(200, QLatin1Char('x'))});
        ASSERT_TRUE(tx.commit());
    }
    // QuickCheckFile returns an empty string for a sound file and a message otherwise.
    EXPECT_EQ(QuickCheckFile(t.path()), QString());

    {
        QFile file(t.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Three pages, starting twelve pages before the end of the file, are filled with 0xA5
        // bytes.
        ASSERT_TRUE(file.seek(file.size() - 12 * 4096));
        file.write(QByteArray(3 * 4096, '\xA5'));
    }
    IntegrityCheck check;
    QSignalSpy finished(&check, &IntegrityCheck::finished);
    // The check runs in the background and reports through finished. Its first argument is the
    // problem text, and running() is false once it has been emitted.
    check.start(t.path());
    ASSERT_TRUE(finished.wait(30000));
    const QString problem = finished.first().first().toString();
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(check.running());
    EXPECT_TRUE(IntegrityCheck::failureMessage(problem).contains(QStringLiteral("数据恢复")));
    // A path that does not exist is reported as a problem, not passed as sound.
    EXPECT_FALSE(QuickCheckFile(QStringLiteral("/nonexistent/Member.dat")).isEmpty());
}

// The check after login reads a copy made on the program's own connection a
// few pages at a time: between two steps no lock of it is held, so another
// till's commit, which may not wait at all here, goes through every time.
// The check still finds damage in the file.
TEST(Durability, TheBackgroundCheckLetsOtherTillsCommitAndStillFindsDamage) {
    if (onServer()) GTEST_SKIP() << "checks the SQLite file";
    TestDatabase t;
    // 100000 rows of 120 hex characters make the check run long enough to overlap the commits
    // below.
    t.exec(QStringLiteral("insert into rz (rznr,sj) with recursive n(i) as (select 1 union all select i+1 from n "
                          "where i<100000) select hex(randomblob(60)),'2011-01-01 00:00:00' from n"));
    sqlite3* till = nullptr;
    // A raw second connection plays the other till. With no busy timeout set, sqlite3_exec returns
    // at once if a lock blocks it, so each commit has to succeed on the first try.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(t.path()).constData(), &till, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    IntegrityCheck check;
    QSignalSpy finished(&check, &IntegrityCheck::finished);
    check.start(t.db());
    int committed = 0;
    for (int sale = 0; sale < 5; ++sale) {
        ASSERT_TRUE(check.running());
        EXPECT_EQ(sqlite3_exec(till, "insert into rz (rznr,sj) values ('till','2011-01-02 00:00:00')", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(till);
        committed += sqlite3_changes(till);
        // processEvents lets the check take its next step between commits, and the program's own
        // connection also writes in each round while the check runs.
        QCoreApplication::processEvents();
        t.exec(QStringLiteral("insert into rz (rznr,sj) values ('this till','2011-01-02 00:00:00')"));
    }
    sqlite3_close(till);
    // All five commits of the other till went through, and the check then found no problem in the
    // undamaged file.
    EXPECT_EQ(committed, 5);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().first().toString(), QString());

    // Pages overwritten in the file reach the copy as they are.
    {
        QFile file(t.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // This time the damage is in the middle of the file. The connection is closed and
        // reopened, and finished is cleared so that its first entry is the new result.
        ASSERT_TRUE(file.seek(file.size() / 2));
        file.write(QByteArray(3 * 4096, '\xA5'));
    }
    t.db().close();
    ASSERT_TRUE(t.db().open());
    finished.clear();
    check.start(t.db());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.first().first().toString().isEmpty());
}
