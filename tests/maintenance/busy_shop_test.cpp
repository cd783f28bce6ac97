#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include "maintenance/backup.h"
#include "maintenance/server_backup.h"
#include "sales/sale_fixture.h"

// Backups and restores while another till, a second process, sells.

namespace {

const QString kCard = QStringLiteral("8001");
const QDateTime kAt(QDate(2024, 3, 2), QTime(15, 30, 5));

// The helper of the two-till test: one till selling to kCard on 2024-03-01.
class Till final {
public:
    Till(TestDatabase& t, int sales, const QStringList& options) {
        QStringList args = options;
        args << t.dir() << QStringLiteral("B") << QString::number(sales) << kCard
             << QStringLiteral("2024-03-01");
        if (t.onServer()) args << t.db().serverUrl();
        // Its log of refused statements goes where the test's own goes: a
        // pipe no one reads while a restore runs would fill and stop the till.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(XINGLAN_TILL_HELPER), args);
        EXPECT_TRUE(m_process.waitForStarted()) << m_process.errorString();
    }
    ~Till() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void go() {
        m_process.write("go\n");
        m_process.waitForBytesWritten();
    }
    // Reads what the till printed until it has sold at least count sales.
    bool waitForSales(int count) {
        while (sold().size() < count) {
            if (!m_process.waitForReadyRead(30000)) return false;
            read();
        }
        return true;
    }
    void stop() {
        m_process.terminate();
        m_process.waitForFinished(30000);
        read();
    }
    // Every line: a sale number, or "! " and the message of a sale that failed.
    const QStringList& lines() {
        read();
        return m_lines;
    }
    QStringList sold() {
        QStringList ids;
        for (const QString& line : lines())
            if (!line.startsWith(QLatin1Char('!'))) ids << line;
        return ids;
    }
    QProcess& process() { return m_process; }

private:
    void read() {
        m_buffer += QString::fromUtf8(m_process.readAllStandardOutput());
        const qsizetype end = m_buffer.lastIndexOf(QLatin1Char('\n'));
        if (end < 0) return;
        m_lines += m_buffer.left(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_buffer = m_buffer.mid(end + 1);
    }

    QProcess m_process;
    QString m_buffer;
    QStringList m_lines;
};

QStringList saleIds(TDataModule5& db) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select id from xfxx order by id"));
    EXPECT_TRUE(rows.ok()) << rows.error();
    QStringList ids;
    for (int r = 0; r < rows.size(); ++r) ids << rows.at(r, 0).toString();
    return ids;
}

}  // namespace

class BusyShop : public SaleFixture {
protected:
    void SetUp() override {
        SaleFixture::SetUp();
        addGoods(QStringLiteral("1001"), QStringLiteral("可乐"), 8.5, 100000);
        addGoods(QStringLiteral("1002"), QStringLiteral("洗发水"), 25.5, 100000);
        addStoredMember(kCard, 10000000);
    }
};

// A till sells every 20 ms while 数据备份 copies a file of some 40 MB: the copy
// is taken from one snapshot (it never starts over, so it ends), the till's
// sales wait for it instead of failing, and the backup holds exactly the
// sales committed before it began, the first of the till's sales in order.
TEST_F(BusyShop, BackupOfAFileATillIsSellingIntoCompletesWithOneSnapshot) {
    if (onServer()) GTEST_SKIP() << "pg_dump copies one snapshot of its own";
    t.exec(QStringLiteral(
        "insert into rz (rznr,sj) with recursive n(i) as (select 1 union all select i+1 from n "
        "where i<300000) select hex(randomblob(60)),'2011-01-01 00:00:00' from n"));
    Till till(t, 0, {QStringLiteral("--pause=20")});
    till.go();
    ASSERT_TRUE(till.waitForSales(5));

    const int soldBefore = int(till.sold().size());
    const QString target = QDir(BackupFolder(t.dir())).filePath(BackupFileName(kAt));
    qint64 lastDone = 0;
    bool startedOver = false;
    const Outcome done = BackupDatabase(t.path(), target, [&](qint64 copied, qint64 total) {
        if (total <= 0) return;
        startedOver = startedOver || copied < lastDone;
        lastDone = copied;
    });
    const int soldAfter = int(till.sold().size());
    ASSERT_TRUE(till.waitForSales(soldAfter + 3)) << "the till sells on after the backup";
    till.stop();

    ASSERT_TRUE(done) << done.displayText();
    EXPECT_FALSE(startedOver);
    EXPECT_FALSE(till.lines().join(QLatin1Char('\n')).contains(QLatin1Char('!'))) << till.lines().join('\n');
    const QFileInfo file(target);
    TDataModule5 copy(file.absolutePath(), file.fileName());
    ASSERT_TRUE(copy.open()) << copy.lastError();
    EXPECT_EQ(copy.OpenSQL(QStringLiteral("pragma integrity_check")).scalar().toString(),
              QStringLiteral("ok"));
    const QStringList inBackup = saleIds(copy);
    EXPECT_GE(inBackup.size(), soldBefore);
    EXPECT_LE(inBackup.size(), soldAfter + 1);
    EXPECT_EQ(inBackup, till.sold().mid(0, inBackup.size()));
    // The member's card paid exactly the sales in the copy.
    EXPECT_EQ(
        copy.OpenSQL(QStringLiteral("select knje from hyxx where hykh=?"), {kCard}).scalar().toDouble(),
        NormalizeMoney(10000000 -
                       copy.OpenSQL(QStringLiteral("select total(czk) from xfxx")).scalar().toDouble()));
}

// Another program has Member.dat open: 数据恢复 would replace the file under
// it, and it would go on with its old pages. The restore is refused, naming
// the program, and nothing changes; once it has ended, the restore goes on.
TEST_F(BusyShop, FileRestoreIsRefusedWhileAnotherProgramHasTheFileOpen) {
    if (onServer()) GTEST_SKIP() << "restoring the SQLite file";
    const QString backup = QDir(BackupFolder(t.dir())).filePath(BackupFileName(kAt));
    ASSERT_TRUE(BackupDatabase(t.path(), backup));
    {
        Till till(t, 1, {});
        // The till has opened the file once it is waiting for its start.
        for (int tries = 0; tries < 500 && OtherFileUsers(t.path()).isEmpty(); ++tries) QThread::msleep(20);
        ASSERT_FALSE(OtherFileUsers(t.path()).isEmpty());

        const Outcome refused = RestoreDatabase(t.db(), backup, kAt);
        EXPECT_EQ(refused.kind(), Outcome::Kind::Invalid);
        EXPECT_EQ(refused.message(),
                  QStringLiteral("另一个程序正在使用数据库，请先关闭它：xinglan_till_helper（进程 %1）")
                      .arg(till.process().processId()));
        EXPECT_TRUE(t.db().isOpen());
        EXPECT_TRUE(QDir(t.dir()).entryList({QStringLiteral("Member.dat.*")}, QDir::Files).isEmpty());

        // The till sells into the file it opened, which is still Member.dat.
        till.go();
        ASSERT_TRUE(till.process().waitForFinished(30000));
        EXPECT_EQ(till.process().exitCode(), 0);
        EXPECT_EQ(t.count(QStringLiteral("xfxx")), 1);
    }
    const Outcome done = RestoreDatabase(t.db(), backup, kAt);
    ASSERT_TRUE(done) << done.displayText();
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 0);
}

// A restore on the server while another till sells in a loop: from the
// start of the restore to its end that till is turned away with a clear
// message, and it sells again afterwards without a restart. Every sale it
// was told was saved before the restore is in the dump kept of the data as
// it was; none is lost between the two, and nothing deadlocks.
TEST_F(BusyShop, ServerRestoreKeepsTheOtherTillsOutAndLosesNoSaleTheyWereToldWasSaved) {
    if (!onServer()) GTEST_SKIP() << "restoring a server database";
    const QString backup = QDir(BackupFolder(t.dir())).filePath(QStringLiteral("empty.dump"));
    ASSERT_TRUE(DumpServerDatabase(t.db().serverUrl(), backup));

    Till till(t, 0, {QStringLiteral("--keep-going"), QStringLiteral("--pause=10")});
    till.go();
    ASSERT_TRUE(till.waitForSales(20));
    const Outcome done = RestoreDatabase(t.db(), backup, kAt);
    ASSERT_TRUE(done) << done.displayText();
    // The restored database has the member and goods too: the till sells on.
    QElapsedTimer waited;
    waited.start();
    const auto soldSinceRefused = [&till] {
        const qsizetype last = till.lines().lastIndexOf(QRegularExpression(QStringLiteral("!.*")));
        return last < 0 ? 0 : till.lines().size() - last - 1;
    };
    while (waited.elapsed() < 60000 && soldSinceRefused() < 5) till.process().waitForReadyRead(100);
    till.stop();

    const QStringList lines = till.lines();
    const qsizetype firstRefusal = lines.indexOf(QRegularExpression(QStringLiteral("!.*")));
    const qsizetype lastRefusal = lines.lastIndexOf(QRegularExpression(QStringLiteral("!.*")));
    ASSERT_GE(firstRefusal, 0) << "the till tried to sell during the restore";
    for (qsizetype i = firstRefusal; i <= lastRefusal; ++i)
        EXPECT_TRUE(lines[i].startsWith(QLatin1Char('!')) &&
                    lines[i].endsWith(QStringLiteral("数据库正在恢复，请稍候再试")))
            << lines.join('\n');
    EXPECT_GE(lines.size() - lastRefusal - 1, 5) << "sales after the restore";

    // The kept dump, read back into a database of its own.
    EmptyServerDatabase kept;
    const QString keptFile = KeptBeforeRestore(QDir(t.dir()).filePath(QStringLiteral("Member.dat")), kAt);
    const ToolConnection into = ServerToolConnection(kept.url());
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("pg_restore"),
                  {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + into.conninfo, keptFile}),
              0);
    TDataModule5 before(t.dir());
    before.setServer(kept.url());
    ASSERT_TRUE(before.open()) << before.lastError();
    EXPECT_EQ(saleIds(before), lines.mid(0, firstRefusal));
    // After the restore the day's numbers start again on the restored data.
    EXPECT_EQ(saleIds(t.db()), lines.mid(lastRefusal + 1));
}
