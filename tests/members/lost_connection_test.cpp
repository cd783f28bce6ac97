/*
 * Checks that a recharge whose server connection is ended part way through reports a database
 * error, leaves nothing written, and that the same data module works again for the next operation.
 * One psql session holds the card's row lock. A second terminates whichever backend waits on a
 * lock. The test then ends the holder, checks that the data is unchanged, and repeats the
 * recharge.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>

#include <memory>

#include "maintenance/server_backup.h"
#include "members/member_add_fixture.h"
#include "members/recharge.h"

// A till whose connection to the shared server is cut off while it writes.

namespace {

// A psql session of its own on the test's database, running sql.
std::unique_ptr<QProcess> startPsql(TestDatabase& t, const QString& sql) {
    // The process is returned still running and the caller waits for it. Its conninfo comes from
    // the test database's own server URL, so psql reaches the same database.
    auto psql = std::make_unique<QProcess>();
    // -X skips any psqlrc, and ON_ERROR_STOP makes a failing statement end psql with a non-zero
    // exit code, which the test checks for the cutter.
    psql->start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("--dbname=") + ServerToolConnection(t.db().serverUrl()).conninfo, QStringLiteral("-c"),
                 sql});
    EXPECT_TRUE(psql->waitForStarted());
    return psql;
}

// Polls 500 times with 20 ms pauses, about 10 seconds in all. The condition is appended after
// "and", so it must be a boolean over pg_stat_activity columns.
bool waitFor(TestDatabase& t, const QString& condition) {
    for (int tries = 0; tries < 500; ++tries) {
        if (t.scalar(QStringLiteral("select count(*) as n from pg_stat_activity where datname = current_database() "
                                    "and ") +
                     condition)
                .toInt() > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

TEST(LostConnection, AnOperationCutOffHalfWayWritesNothingAndTheNextOneConnectsAnew) {
    if (!onServer()) GTEST_SKIP() << "needs a server: XINGLAN_TEST_SERVER is not set";
    TestDatabase t;
    AddTestSchemes(t);
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,knje,hyjf) values ('1001','张三',10,0)"));
    t.exec(QStringLiteral("insert into hyczk (hykh,kid,dqje) values ('1001','01',10)"));
    RechargeCard card;
    ASSERT_TRUE(LoadRechargeCard(t.db(), QStringLiteral("1001"), card));
    const RechargeRequest request{QStringLiteral("100"), QStringLiteral("110"), QString()};

    // Another session holds the card's row, so the recharge stops there after
    // its first write; a third ends the recharge's connection while it waits.
    auto holder = startPsql(t, QStringLiteral("begin; select dqje from hyczk where hykh='1001' for update; "
                                              "select pg_sleep(60); commit;"));
    // This makes sure the holder has its row lock before the recharge starts, so the recharge
    // really blocks.
    ASSERT_TRUE(waitFor(t, QStringLiteral("wait_event = 'PgSleep'")));
    // pg_stat_clear_snapshot runs on each pass because a single statement otherwise keeps seeing
    // its first snapshot of pg_stat_activity, and the lock wait would never show up.
    auto cutter = startPsql(
        t, QStringLiteral("do $$ begin loop perform pg_stat_clear_snapshot(); exit when exists (select 1 from "
                          "pg_stat_activity where datname = current_database() and wait_event_type = 'Lock'); "
                          "perform pg_sleep(0.02); end loop; perform pg_terminate_backend(pid) from pg_stat_activity "
                          "where datname = current_database() and wait_event_type = 'Lock'; end $$"));

    const Outcome cut = SaveRecharge(t.db(), card, request, CashPayment(), QStringLiteral("admin"), TestMoment());
    ASSERT_TRUE(cutter->waitForFinished(10000));
    EXPECT_EQ(cutter->exitCode(), 0) << cutter->readAllStandardError().toStdString();
    EXPECT_EQ(cut.kind(), Outcome::Kind::DbError);
    EXPECT_TRUE(cut.displayText().startsWith(QStringLiteral("数据库操作失败：与数据库服务器的连接已断开")))
        << cut.displayText().toStdString();

    // The next statements connect anew: the holder is let go, and nothing of
    // the recharge was written.
    t.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() "
                          "and pid <> pg_backend_pid() and backend_type = 'client backend'"));
    holder->waitForFinished(10000);
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 10);
    EXPECT_EQ(t.scalar(QStringLiteral("select dqje from hyczk")).toDouble(), 10);
    EXPECT_EQ(t.count(QStringLiteral("hyjf")), 0);

    // Same card and request on the same data module. The starting 10 plus the credited 110 gives
    // 120.
    const Outcome again = SaveRecharge(t.db(), card, request, CashPayment(), QStringLiteral("admin"), TestMoment());
    ASSERT_TRUE(again) << again.displayText().toStdString();
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 120);
    EXPECT_EQ(t.count(QStringLiteral("hyjf")), 1);
}
