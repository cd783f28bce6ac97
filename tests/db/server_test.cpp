// The data module and the schema on a PostgreSQL server: statements written
// for the file engine run there with the same results.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/server_connection.h"
#include "db/schema.h"
#include "support/test_db.h"

namespace {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onServer()) GTEST_SKIP() << "XINGLAN_TEST_SERVER is not set: no PostgreSQL server to test on";
        m_scratch = std::make_unique<EmptyServerDatabase>();
        const Outcome made = InitServerDatabase(m_scratch->url());
        ASSERT_TRUE(made) << made.displayText().toStdString();
        m_db = std::make_unique<TDataModule5>(m_dir.path());
        m_db->setServer(m_scratch->url());
        ASSERT_TRUE(m_db->open()) << m_db->lastError().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<EmptyServerDatabase> m_scratch;
    std::unique_ptr<TDataModule5> m_db;
};

}  // namespace

TEST(ServerStatementTextTest, NumbersPlaceholdersAndMatchesLikeWithoutLetterCase) {
    const struct {
        const char* sql;
        const char* server;
        int placeholders;
    } cases[] = {
        {"select * from hyxx where hykh=? and hyxm like ?", "select * from hyxx where hykh=$1 and hyxm ilike $2", 2},
        {"select '?' as q, \"a?\" from t where x not LIKE ?", "select '?' as q, \"a?\" from t where x not ilike $1", 1},
        {"select 'it''s ? like' from t where unlike=? or likely=?",
         "select 'it''s ? like' from t where unlike=$1 or likely=$2", 2},
        {"select x from t where y ilike ?", "select x from t where y ilike $1", 1},
        {"insert into t (a,b,c) values ('x'||?1,?1,?)", "insert into t (a,b,c) values ('x'||$1,$1,$2)", 2},
        {"create function f() returns int as $$ select 1 where 'a' like '?' $$ language sql",
         "create function f() returns int as $$ select 1 where 'a' like '?' $$ language sql", 0},
    };
    for (const auto& c : cases) {
        int placeholders = -1;
        EXPECT_EQ(ServerStatementText(QString::fromUtf8(c.sql), &placeholders).toStdString(), c.server);
        EXPECT_EQ(placeholders, c.placeholders) << c.sql;
    }
}

TEST(ServerUrlForDisplayTest, HidesPasswords) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"postgresql://till:s3cret@shop-server:5432/shop", "postgresql://till:***@shop-server:5432/shop"},
        {"postgresql://till@shop-server/shop?sslmode=require", "postgresql://till@shop-server/shop?sslmode=require"},
        {"host=shop-server dbname=shop password=s3cret user=till", "host=shop-server dbname=shop password=*** user=till"},
        {"host=a password='with space' user=b", "host=a password=*** user=b"},
        {"postgresql:///shop?host=/tmp&password=x&port=5", "postgresql:///shop?host=/tmp&password=***&port=5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerUrlForDisplay(QString::fromUtf8(c.url)).toStdString(), c.shown);
}

TEST_F(ServerTest, MakesTheLayoutOnceWithItsStartingRows) {
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select version from xl_version")).scalar().toInt(), kSchemaVersion);
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select glymc from gly where id='0001'")).scalar().toString(), "admin");
    EXPECT_TRUE(m_db->tableExists(QStringLiteral("XFRHZ")));
    EXPECT_TRUE(UpgradeSchema(*m_db));

    const Outcome again = InitServerDatabase(m_scratch->url());
    EXPECT_FALSE(again);
    EXPECT_EQ(again.displayText(), "数据库中已有会员数据表");

    EmptyServerDatabase empty;
    TDataModule5 db(m_dir.path());
    db.setServer(empty.url());
    EXPECT_FALSE(db.open());
    EXPECT_EQ(db.lastError(), "数据库中没有会员数据表");
}

// The same statements give the same cells on both engines.
TEST_F(ServerTest, ValuesComeBackAsOnTheFile) {
    QTemporaryDir fileDir;
    ASSERT_TRUE(CreateDatabase(fileDir.filePath(QStringLiteral("Member.dat"))));
    TDataModule5 file(fileDir.path());
    ASSERT_TRUE(file.open());

    const QByteArray photo("\x00\x01\xff'\\x", 6);
    for (TDataModule5* db : {&file, m_db.get()}) {
        ASSERT_TRUE(db->RunSQL(QStringLiteral("insert into hyxx (hykh,hyxm,hyjf,knje,photo,bz) values (?,?,?,?,?,?)"),
                               {QStringLiteral("A'1"), QStringLiteral("张三"), 12.5, 3, photo, QString()}))
            << db->lastError().toStdString();
        EXPECT_EQ(db->rowsAffected(), 1);
        EXPECT_GT(db->lastInsertId(), 0);
    }
    const QString read = QStringLiteral(
        "select hykh, hyxm, hyjf, knje, photo, bz, id, count(*) over () as n, hyjf*2 as twice,"
        " normalize_money(hyjf+0.1+0.2) as money from hyxx where hykh=? and hyxm like ?");
    const SqlRows a = file.OpenSQL(read, {QStringLiteral("A'1"), QStringLiteral("张%")});
    const SqlRows b = m_db->OpenSQL(read, {QStringLiteral("A'1"), QStringLiteral("张%")});
    ASSERT_TRUE(a.ok() && b.ok()) << b.error().toStdString();
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(a.columns(), b.columns());
    for (int c = 0; c < a.columns().size(); ++c) {
        EXPECT_EQ(a.at(0, c), b.at(0, c)) << a.columns()[c].toStdString();
        EXPECT_EQ(a.at(0, c).typeId(), b.at(0, c).typeId()) << a.columns()[c].toStdString();
        EXPECT_EQ(a.at(0, c).isNull(), b.at(0, c).isNull()) << a.columns()[c].toStdString();
    }
    // Latin letters match without regard to case, as on the file.
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select count(*) as n from hyxx where hykh like ?"), {QStringLiteral("a'%")})
                  .scalar()
                  .toInt(),
              1);
}

TEST_F(ServerTest, NormalizesMoneyAsTheProgramDoes) {
    const double values[] = {0.1 + 0.2, -0.0, 1e-7, 2.5e-6, -2.5e-6, 19.999999949, 123456789.123456789,
                             1234567890.12345678, 1e300, -1e-300, 5.0000005, 0.3 - 0.1 - 0.2};
    for (const double value : values) {
        const SqlRows rows = m_db->OpenSQL(QStringLiteral("select normalize_money(?) as m"), {value});
        ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
        EXPECT_EQ(rows.scalar().toDouble(), NormalizeMoney(value)) << value;
        if (NormalizeMoney(value) == 0.0) {
            EXPECT_FALSE(std::signbit(rows.scalar().toDouble())) << value;
        }
    }
    for (const double odd : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select normalize_money(?) as m"), {odd}).scalar().toDouble(), 0.0);
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select total(sl) as t from xfsp")).scalar().toDouble(), 0.0);
}

TEST_F(ServerTest, KeepsTheDaySumsWithEveryWrite) {
    const auto sums = [&] {
        return m_db->OpenSQL(QStringLiteral("select rq, spid, sl, hjje, hs from xfrhz order by rq, spid"));
    };
    const auto plain = [&] {
        return m_db->OpenSQL(QStringLiteral(
            "select substr(x.xfrq,1,10)||' 00:00:00+' as rq, l.spid, total(l.sl) as sl, total(l.hjje) as hjje,"
            " count(*) as hs from xfsp l join xfxx x on l.xfid=x.id group by 1, 2 order by 1, 2"));
    };
    const auto same = [&](const char* step) {
        const SqlRows a = sums();
        const SqlRows b = plain();
        ASSERT_TRUE(a.ok() && b.ok()) << step;
        ASSERT_EQ(a.size(), b.size()) << step;
        for (int r = 0; r < a.size(); ++r)
            for (int c = 0; c < 5; ++c) EXPECT_EQ(a.at(r, c).toString(), b.at(r, c).toString()) << step;
    };
    const auto run = [&](const QString& sql, const QVariantList& params = {}) {
        ASSERT_TRUE(m_db->RunSQL(sql, params)) << m_db->lastError().toStdString();
    };
    run(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje) values ('S1','A','2026-03-01 10:00:00',30)"));
    run(QStringLiteral("insert into xfsp (xfid,spid,sl,hjje) values ('S1','G1',2,20), ('S1','G2',1,10)"));
    // The sale comes after its lines, two of them of one item.
    run(QStringLiteral("insert into xfsp (xfid,spid,sl,hjje) values ('S2','G1',5,50), ('S2','G1',1,10)"));
    run(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje) values ('S2','B','2026-03-01 18:00:00',50)"));
    same("after inserts");
    EXPECT_EQ(sums().size(), 2);
    run(QStringLiteral("update xfxx set xfrq='2026-03-02 09:00:00' where id='S1'"));
    same("after moving a sale");
    run(QStringLiteral("update xfsp set sl=sl+1, hjje=hjje+10 where xfid='S2'"));
    same("after changing a line");
    run(QStringLiteral("delete from xfsp where xfid='S1' and spid='G2'"));
    run(QStringLiteral("delete from xfxx where id='S2'"));
    same("after deletions");
    EXPECT_EQ(sums().size(), 1);
}

TEST_F(ServerTest, AFailedStatementUndoesTheWholeTransaction) {
    {
        Transaction tx(*m_db);
        ASSERT_TRUE(tx.active()) << m_db->lastError().toStdString();
        ASSERT_TRUE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('a','2026-01-01')")));
        EXPECT_FALSE(m_db->RunSQL(QStringLiteral("insert into no_such_table values (1)")));
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select count(*) as n from rz")).scalar().toInt(), 0);
    {
        Transaction outer(*m_db);
        ASSERT_TRUE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('kept','2026-01-01')")));
        {
            Transaction inner(*m_db);
            ASSERT_TRUE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('undone','2026-01-01')")));
        }
        ASSERT_TRUE(outer.commit()) << m_db->lastError().toStdString();
    }
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select rznr from rz")).scalar().toString(), "kept");
}

TEST_F(ServerTest, ALostConnectionFailsTheOperationAndIsMadeAgain) {
    const auto cut = [&] {
        ASSERT_TRUE(m_scratch->admin().OpenSQL(QStringLiteral("select pg_terminate_backend(pid) as done from pg_stat_activity"
                                                             " where datname=? and pid<>pg_backend_pid()"),
                                               {m_scratch->name()})
                        .ok());
    };
    {
        Transaction tx(*m_db);
        ASSERT_TRUE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('half','2026-01-01')")));
        cut();
        EXPECT_FALSE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('rest','2026-01-01')")));
        EXPECT_TRUE(m_db->lastError().contains(QStringLiteral("连接已断开"))) << m_db->lastError().toStdString();
        EXPECT_FALSE(tx.commit());
    }
    // The next statement connects again; nothing of the cut transaction is there.
    const SqlRows rows = m_db->OpenSQL(QStringLiteral("select count(*) as n from rz"));
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    EXPECT_EQ(rows.scalar().toInt(), 0);
    // A read after a cut is asked again on a new connection; a write fails
    // once (it may have been done before the line broke), the next one runs.
    cut();
    EXPECT_TRUE(m_db->OpenSQL(QStringLiteral("select count(*) as n from rz")).ok()) << m_db->lastError().toStdString();
    cut();
    EXPECT_FALSE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('lost','2026-01-01')")));
    EXPECT_TRUE(m_db->RunSQL(QStringLiteral("insert into rz (rznr,sj) values ('after','2026-01-01')")))
        << m_db->lastError().toStdString();
    EXPECT_EQ(m_db->OpenSQL(QStringLiteral("select count(*) as n from rz")).scalar().toInt(), 1);
}
