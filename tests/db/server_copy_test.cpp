#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "bench/generator.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "db/server_copy.h"
#include "support/test_db.h"

namespace {

qint64 number(TDataModule5& db, const QString& sql, const QVariantList& params = {}) {
    const SqlRows rows = db.OpenSQL(sql, params);
    EXPECT_TRUE(rows.ok()) << sql.toStdString() << ": " << rows.error().toStdString();
    return rows.scalar().toLongLong();
}

// A small generated shop; each test copies its Member.dat into a folder of
// its own before changing it.
class CopyToServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!onServer()) return;
        s_shop = new QTemporaryDir;
        GeneratorOptions options;
        options.members = 150;
        options.sales = 1500;
        options.years = 1;
        options.seed = 11;
        options.lastDay = QDate(2011, 12, 28);
        const Outcome made = GenerateDatabase(s_shop->path(), options, false);
        ASSERT_TRUE(made) << made.displayText().toStdString();
    }
    static void TearDownTestSuite() {
        delete s_shop;
        s_shop = nullptr;
    }
    void SetUp() override {
        if (!onServer()) GTEST_SKIP() << "needs a PostgreSQL server: XINGLAN_TEST_SERVER is not set";
        ASSERT_TRUE(copyOfShop(m_dir));
        ASSERT_TRUE(m_source.open()) << m_source.lastError().toStdString();
        m_server = std::make_unique<EmptyServerDatabase>();
        m_target.setServer(m_server->url());
    }

    static bool copyOfShop(const QTemporaryDir& dir) {
        return QFile::copy(QDir(s_shop->path()).filePath(TDataModule5::databaseFileName()),
                           QDir(dir.path()).filePath(TDataModule5::databaseFileName()));
    }

    Outcome copy() {
        m_lines.clear();
        return ::CopyToServer(m_dir.path(), m_server->url(), [this](const QString& line) { m_lines << line; });
    }

    static QTemporaryDir* s_shop;
    QTemporaryDir m_dir;
    TDataModule5 m_source{m_dir.path()};
    std::unique_ptr<EmptyServerDatabase> m_server;
    TDataModule5 m_target{m_dir.path()};
    QStringList m_lines;
};

QTemporaryDir* CopyToServer::s_shop = nullptr;

TEST_F(CopyToServer, EveryRowArrivesAndCountersContinue) {
    // What a plain copy of numbers and texts would lose: a photo's bytes, an
    // empty text beside a missing one, the number of a deleted member.
    const QByteArray photo("\xff\xd8\x00\x01'\\\x00end", 10);
    ASSERT_TRUE(m_source.RunSQL(QStringLiteral("update hyxx set photo=?, bz='' where id=1"), {photo}));
    ASSERT_TRUE(m_source.RunSQL(QStringLiteral("update hyxx set bz=null where id=2")));
    const qint64 lastMember = number(m_source, QStringLiteral("select max(id) from hyxx"));
    ASSERT_TRUE(m_source.RunSQL(QStringLiteral("delete from hyxx where id=?"), {lastMember}));

    const Outcome copied = copy();
    ASSERT_TRUE(copied) << copied.displayText().toStdString();
    EXPECT_TRUE(m_lines.last().startsWith(QStringLiteral("复制完成"))) << m_lines.last().toStdString();

    ASSERT_TRUE(m_target.open()) << m_target.lastError().toStdString();
    const SqlRows tables = m_source.OpenSQL(
        QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%'"));
    ASSERT_GT(tables.size(), 20);
    for (const SqlRow table : tables) {
        const QString count = QStringLiteral("select count(*) as n from ") + table.text(QStringLiteral("name"));
        EXPECT_EQ(number(m_target, count), number(m_source, count)) << count.toStdString();
    }
    for (const char* sum : {"select total(hyje) as n from hyxx", "select total(hjje) as n from xfsp",
                            "select total(hjje) as n from xfrhz"}) {
        EXPECT_NEAR(m_target.OpenSQL(QLatin1String(sum)).scalar().toDouble(),
                    m_source.OpenSQL(QLatin1String(sum)).scalar().toDouble(), 0.001)
            << sum;
    }
    const QString unwritten = QStringLiteral("select count(*) as n from hyxx where bz is null");
    EXPECT_EQ(number(m_target, unwritten), number(m_source, unwritten));
    EXPECT_GT(number(m_target, QStringLiteral("select count(*) as n from xfrhz")), 0);
    const SqlRows first = m_target.OpenSQL(QStringLiteral("select photo, bz from hyxx where id=1"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0, 0).toByteArray(), photo);
    EXPECT_FALSE(first.first().isNull(QStringLiteral("bz")));
    // the server has statistics of the rows for its first plans
    EXPECT_GT(number(m_target, QStringLiteral("select count(*) as n from pg_stats where tablename='xfsp'")), 0);

    // The next member takes the number after the deleted one, and a sale
    // rung up on the server reaches the per-day sums again.
    ASSERT_TRUE(m_target.RunSQL(QStringLiteral("insert into hyxx (hykh, hyxm) values ('NEW-1', '新会员')")));
    EXPECT_EQ(m_target.lastInsertId(), lastMember + 1);
    ASSERT_TRUE(m_target.RunSQL(
        QStringLiteral("insert into xfxx (id, hykh, xfrq, xfje) values ('T1', 'NEW-1', '2030-01-02 10:00:00', 5)")));
    ASSERT_TRUE(m_target.RunSQL(
        QStringLiteral("insert into xfsp (xfid, hykh, spid, sl, hjje) values ('T1', 'NEW-1', 'NEW-GOODS', 1, 5)")));
    EXPECT_EQ(number(m_target, QStringLiteral("select count(*) as n from xfrhz where spid='NEW-GOODS'")), 1);

    // A second copy into the same database (an interrupted one tried again
    // looks the same) is refused, says how to start afresh, and changes nothing.
    const qint64 members = number(m_target, QStringLiteral("select count(*) as n from hyxx"));
    const Outcome again = copy();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.message(), QStringLiteral("数据库中已有会员数据表\n请删除并重新创建这个数据库（dropdb、createdb）后再复制。"));
    EXPECT_EQ(number(m_target, QStringLiteral("select count(*) as n from hyxx")), members);
}

// A value the server cannot hold as it is (a fraction in a whole-number
// column, a word in a number column: SQLite keeps both) fails the copy with
// the table named, and the server database holds none of the rows.
TEST_F(CopyToServer, ValueTheServerWouldChangeFailsTheCopy) {
    const struct {
        const char* table;
        const char* change;
    } cases[] = {
        {"hyczk", "update hyczk set jzzt=1.5 where rowid=(select min(rowid) from hyczk)"},
        {"sp", "update sp set dj='九折' where rowid=(select max(rowid) from sp)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QTemporaryDir dir;
        ASSERT_TRUE(copyOfShop(dir));
        {
            TDataModule5 source(dir.path());
            ASSERT_TRUE(source.open());
            ASSERT_TRUE(source.RunSQL(QLatin1String(c.change)));
        }
        EmptyServerDatabase server;
        const Outcome copied = ::CopyToServer(dir.path(), server.url(), [](const QString&) {});
        ASSERT_FALSE(copied);
        EXPECT_TRUE(copied.message().contains(QLatin1String(c.table) + QStringLiteral("："))) << copied.message().toStdString();
        TDataModule5 target(dir.path());
        target.setServer(server.url());
        ASSERT_TRUE(target.openNew()) << target.lastError().toStdString();
        EXPECT_FALSE(target.tableExists(QStringLiteral("hyxx")) &&
                     number(target, QStringLiteral("select count(*) as n from hyxx")) > 0);
    }
}

}  // namespace
