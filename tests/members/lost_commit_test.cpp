#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "core/data_module.h"
#include "core/payment.h"
#include "db/schema.h"
#include "members/member_ops.h"
#include "members/recharge.h"
#include "sales/count_card_sale.h"
#include "sales/goods_pricing.h"
#include "sales/sale_entry.h"
#include "sales/settlement.h"
#include "support/test_db.h"

// A till whose server stops (pg_ctl stop -m immediate) while its commit is on
// the way. The test stops a server of its own, so that no other test loses
// its database: a cluster in a temporary folder, as scripts/test_server.sh
// makes the shared one.

namespace {

const QDate kDay(2024, 3, 1);

QString pgBin() {
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
    }
    return QFileInfo(QStandardPaths::findExecutable(QStringLiteral("pg_ctl"))).absolutePath();
}

// Commits that ask for it (synchronous_commit on) are written on this
// server and then wait for a standby that never comes: the server has
// committed, the till has no answer yet. Every other commit returns once it
// is written here (local), so that no stop loses it.
class PrivateServer final {
public:
    PrivateServer() {
        // initdb refuses to run as root: the cluster then belongs to the
        // system user the shared test server uses.
        if (geteuid() == 0) {
            m_user = QStringLiteral("xinglan-pg");
            const passwd* owner = getpwnam("xinglan-pg");
            if (!owner ||
                chown(QFile::encodeName(m_dir.path()).constData(), owner->pw_uid, owner->pw_gid) != 0)
                return;
            m_as = QStringLiteral("runuser -u xinglan-pg -- ");
        } else {
            m_user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
        }
        if (!run(QStringLiteral(
                     "initdb -D %1/data --username=%2 --auth=trust --encoding=UTF8 --locale=C.UTF-8 "
                     "--no-sync >%1/initdb.log 2>&1")
                     .arg(m_dir.path(), m_user)))
            return;
        QFile conf(m_dir.path() + QStringLiteral("/data/postgresql.conf"));
        if (!conf.open(QIODevice::Append)) return;
        conf.write(
            QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\nport = 5432\n"
                           "fsync = off\nsynchronous_commit = local\nsynchronous_standby_names = 'nobody'\n")
                .arg(m_dir.path())
                .toUtf8());
        conf.close();
        m_ok = start();
    }
    ~PrivateServer() {
        run(QStringLiteral("pg_ctl -D %1/data -m immediate -w stop >/dev/null 2>&1").arg(m_dir.path()));
    }

    bool ok() const { return m_ok; }
    QString url(const QString& database) const {
        return QStringLiteral("postgresql:///%1?host=%2&port=5432&user=%3")
            .arg(database, m_dir.path(), m_user);
    }
    bool start() const {
        return run(
            QStringLiteral("pg_ctl -D %1/data -l %1/server.log -w -t 60 start >/dev/null").arg(m_dir.path()));
    }
    bool stopNow() const {
        return run(QStringLiteral("pg_ctl -D %1/data -m immediate -w stop >/dev/null").arg(m_dir.path()));
    }

private:
    bool run(const QString& command) const {
        return std::system(qPrintable(m_as + pgBin() + QLatin1Char('/') + command)) == 0;
    }

    QTemporaryDir m_dir;
    QString m_user;
    QString m_as;
    bool m_ok = false;
};

// Stops the server as soon as a session waits on waitEvent (its commit on the
// way), and starts it again when asked to.
class Stopper final {
public:
    Stopper(const PrivateServer& server, const QString& url, const char* waitEvent, bool restart)
        : m_thread([&server, url, waitEvent, restart, this] {
              PGconn* watch = PQconnectdb(url.toUtf8().constData());
              for (int tries = 0; tries < 1000 && !m_seen; ++tries) {
                  PGresult* r =
                      PQexec(watch, QByteArray("select count(*) from pg_stat_activity where wait_event = '")
                                        .append(waitEvent)
                                        .append("'")
                                        .constData());
                  m_seen = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) != "0";
                  PQclear(r);
                  if (!m_seen) QThread::msleep(20);
              }
              PQfinish(watch);
              m_stopped = server.stopNow();
              if (restart) m_started = server.start();
          }) {}
    ~Stopper() { join(); }
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }
    bool stoppedDuringCommit() const { return m_seen && m_stopped; }
    bool started() const { return m_started; }

private:
    bool m_seen = false;
    bool m_stopped = false;
    bool m_started = false;
    std::thread m_thread;
};

class LostCommit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onServer()) GTEST_SKIP() << "a server's commit; runs in the server pass on a server of its own";
        m_cluster = std::make_unique<PrivateServer>();
        ASSERT_TRUE(m_cluster->ok()) << "cannot start a PostgreSQL cluster of the test's own";
        TDataModule5 admin(m_appDir.path());
        admin.setServer(m_cluster->url(QStringLiteral("postgres")));
        ASSERT_TRUE(admin.openNew() && admin.RunSQL(QStringLiteral("create database shop")))
            << admin.lastError();
        ASSERT_TRUE(InitServerDatabase(m_cluster->url(QStringLiteral("shop"))));
        m_db.setServer(m_cluster->url(QStringLiteral("shop")));
        ASSERT_TRUE(m_db.open()) << m_db.lastError();
        for (const char* sql :
             {"update njfsz set xssfct=0",
              "insert into sp (id,spmc,dw,dj,sl,dzl) values ('1001','洗发水','瓶',25,100,0)",
              "insert into czk (id,kmc,yhzl,yhzlid,yhl,ljxf,zhje) values "
              "('01','存100送10','存款优惠',1,'1.1',0,0),"
              " ('03','十次卡','计次卡',3,null,100,10)",
              "insert into hyxx (hykh,hyxm,klx,klxmc,kmc,hyjf,hyje,knje,syje) values"
              " ('8001','李四','1','储值卡','普通会员',0,0,1000,0), "
              "('9001','王五','2','计次卡','普通会员',0,0,10,0)",
              "insert into hyczk (hykh,kid,dqje,ljje,zhlj,kzt) values ('8001','01',1000,0,0,'可用'),"
              " ('9001','03',10,0,0,'可用')"})
            ASSERT_TRUE(m_db.RunSQL(QString::fromUtf8(sql))) << sql << m_db.lastError();
    }

    double number(const QString& sql, const QVariantList& params = {}) {
        const SqlRows rows = m_db.OpenSQL(sql, params);
        EXPECT_TRUE(rows.ok()) << rows.error();
        return rows.scalar().toDouble();
    }

    SaleResult sell(const QDateTime& now) {
        SaleEntry entry;
        SaleLine line;
        EXPECT_TRUE(PriceLine(SaleGoodsFromRow(SearchSaleGoods(m_db, QStringLiteral("1001"), false).first()),
                              1, QStringLiteral("1"), &line));
        entry.addLine(line);
        const SaleRequest request{QStringLiteral("8001"), QString::number(entry.lineTotal()),
                                  QStringLiteral("10"), QString()};
        const SalePlan plan = PlanSale(m_db, request, entry);
        EXPECT_TRUE(plan.outcome) << plan.outcome.displayText();
        return SettleSale(m_db, request, entry, plan, std::nullopt, QStringLiteral("admin"), now);
    }

    Outcome recharge(const QDateTime& now) {
        RechargeCard card;
        EXPECT_TRUE(LoadRechargeCard(m_db, QStringLiteral("8001"), card));
        return SaveRecharge(m_db, card,
                            RechargeRequest{QStringLiteral("100"), QStringLiteral("110"), QString()},
                            Payment{}, QStringLiteral("admin"), now);
    }

    // The next commit of this till waits for the standby, after its work was
    // written on the server.
    void commitWaitsAfterWriting() {
        ASSERT_TRUE(m_db.RunSQL(QStringLiteral("set synchronous_commit = on")));
    }

    QTemporaryDir m_appDir;
    std::unique_ptr<PrivateServer> m_cluster;
    TDataModule5 m_db{m_appDir.path()};
};

}  // namespace

// The server committed, then stopped before the till had its answer: after
// the restart each operation finds its own row and reports the work as done,
// exactly once, instead of "not done" (which the operator would enter again).
TEST_F(LostCommit, WorkCommittedBeforeTheServerStoppedIsReportedAsSaved) {
    const SaleResult earlier = sell(QDateTime(kDay, QTime(9, 0)));
    ASSERT_TRUE(earlier.outcome) << earlier.outcome.displayText();
    int minute = 0;
    const auto now = [&minute] { return QDateTime(kDay, QTime(10, ++minute)); };
    const struct {
        const char* operation;
        std::function<Outcome()> run;
        const char* effect;  // a count that the operation raised by one
    } cases[] = {
        {"sale", [&] { return sell(now()).outcome; }, "select count(*) from xfxx where hykh='8001'"},
        {"count-card use",
         [&] {
             return RecordCountCardUse(m_db,
                                       CountCardUse{QStringLiteral("9001"), QStringLiteral("1001"), 1, {}},
                                       QStringLiteral("admin"), now())
                 .outcome;
         },
         "select count(*) from xfxx where hykh='9001'"},
        {"deletion", [&] { return DeleteSale(m_db, earlier.saleId); },
         "select 2 - count(*) from xfxx where hykh='8001'"},
        {"recharge", [&] { return recharge(now()); }, "select count(*) from hyjf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const double before = number(QString::fromUtf8(c.effect));
        commitWaitsAfterWriting();
        Stopper stopper(*m_cluster, m_cluster->url(QStringLiteral("shop")), "SyncRep", true);
        const Outcome done = c.run();
        stopper.join();
        ASSERT_TRUE(stopper.stoppedDuringCommit() && stopper.started());
        EXPECT_TRUE(done) << done.displayText();
        EXPECT_EQ(number(QString::fromUtf8(c.effect)), before + 1);
    }
    EXPECT_EQ(number(QStringLiteral("select knje from hyxx where hykh='8001'")), 1000 - 25 + 110);
    EXPECT_EQ(number(QStringLiteral("select knje from hyxx where hykh='9001'")), 9);
}

// The server stopped while the commit was still being made: nothing was
// written, and the till says so. When the server does not come back in time
// the till cannot know, and says that and where to look: here the sale had
// been committed, so "not done" would have been wrong.
TEST_F(LostCommit, WorkNotCommittedIsReportedAsNotSavedAndAnUnanswerableCaseAsUnknown) {
    ASSERT_TRUE(m_db.RunSQL(QStringLiteral(
        "create function slow_commit() returns trigger language plpgsql as $$ begin perform pg_sleep(60); "
        "return null; end $$")));
    ASSERT_TRUE(
        m_db.RunSQL(QStringLiteral("create constraint trigger slow_commit after insert on hyjf deferrable "
                                   "initially deferred for each row execute function slow_commit()")));
    {
        Stopper stopper(*m_cluster, m_cluster->url(QStringLiteral("shop")), "PgSleep", true);
        const Outcome lost = recharge(QDateTime(kDay, QTime(10, 0)));
        stopper.join();
        ASSERT_TRUE(stopper.stoppedDuringCommit() && stopper.started());
        EXPECT_EQ(lost.displayText(), QStringLiteral("数据库操作失败：与数据库服务器的连接在提交时断开，重新"
                                                     "连接后查明本次操作没有保存，请重新操作。"));
        EXPECT_EQ(number(QStringLiteral("select count(*) from hyjf")), 0);
        EXPECT_EQ(number(QStringLiteral("select knje from hyxx where hykh='8001'")), 1000);
    }
    ASSERT_TRUE(m_db.RunSQL(QStringLiteral("drop trigger slow_commit on hyjf")));

    commitWaitsAfterWriting();
    {
        Stopper stopper(*m_cluster, m_cluster->url(QStringLiteral("shop")), "SyncRep", false);
        const SaleResult unknown = sell(QDateTime(kDay, QTime(11, 0)));
        stopper.join();
        ASSERT_TRUE(stopper.stoppedDuringCommit());
        EXPECT_TRUE(unknown.outcome.message().startsWith(
            QStringLiteral("与数据库服务器的连接在提交时断开，无法确认本次操作是否已经保存（")))
            << unknown.outcome.message();
        EXPECT_TRUE(unknown.outcome.message().contains(
            QStringLiteral("请查看会员消费记录中的流水单号 2024030110001，确认没有保存后再重新操作。")))
            << unknown.outcome.message();
    }
    ASSERT_TRUE(m_cluster->start());
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfxx where id='2024030110001'")), 1);
    // The till goes on without a restart.
    const Outcome next = recharge(QDateTime(kDay, QTime(12, 0)));
    EXPECT_TRUE(next) << next.displayText();
}
