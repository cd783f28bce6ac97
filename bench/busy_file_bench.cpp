// A till selling every 20 ms while the file is backed up (数据备份, or an
// automatic backup), or checked after a login. They write to the file (the
// sales, the backup beside it): run them on a copy of the generated database
// (--db=DIR), one iteration each.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "core/integrity_check.h"
#include "maintenance/auto_backup.h"
#include "maintenance/backup.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSaleEvery = std::chrono::milliseconds(20);

double millisecondsSince(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// What a sale does to the file: one write transaction, a sale row (whose
// triggers keep the day's sums) committed to the disk.
bool sell(TDataModule5& db, int n) {
    Transaction tx(db);
    return tx.active() &&
           db.RunSQL(QStringLiteral(
                         "insert into xfxx (id,hykh,xfje,dzhje,xfrq,czy) values (?,'bench',1,1,?,'bench')"),
                     {QStringLiteral("bench-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(n),
                      QDateTime::currentDateTime()}) &&
           tx.commit();
}

// A second till: its own connection in a thread, a sale every 20 ms until
// stopped. The longest a sale took (its wait for the file's lock included).
struct SellingTill {
    std::atomic<bool> stop{false};
    std::atomic<int> sold{0};
    std::atomic<int> failed{0};
    double longestMs = 0;
    std::thread thread;

    void start(const QString& dir) {
        thread = std::thread([this, dir] {
            TDataModule5 db(dir);
            if (!db.open()) {
                ++failed;
                return;
            }
            for (int n = 0; !stop; ++n) {
                const auto started = Clock::now();
                if (sell(db, n))
                    ++sold;
                else
                    ++failed;
                longestMs = std::max(longestMs, millisecondsSince(started));
                std::this_thread::sleep_until(started + kSaleEvery);
            }
        });
    }
    void finish() {
        stop = true;
        thread.join();
    }
};

// 数据备份 of the whole file while another till sells.
void BM_Busy_BackupWhileSelling(benchmark::State& state) {
    const QString dir = BenchDatabaseDir();
    const QString target = QDir(dir).filePath(QStringLiteral("busy-bench/backup_Member.dat"));
    BenchDb().close();  // only the till and the backup have the file open
    for (auto _ : state) {
        SellingTill till;
        till.start(dir);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto started = Clock::now();
        const Outcome done = BackupDatabase(QDir(dir).filePath(TDataModule5::databaseFileName()), target);
        state.counters["backup_s"] = millisecondsSince(started) / 1000;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        till.finish();
        state.counters["ok"] = done.isOk();
        state.counters["sales"] = till.sold.load();
        state.counters["sales_failed"] = till.failed.load();
        state.counters["longest_sale_ms"] = till.longestMs;
        if (!done) state.SkipWithError(qPrintable(done.displayText()));
    }
    QFile::remove(target);
    BenchDb().open();
}

// Sales of this program, every 20 ms on its own connection from its event
// loop, as the till sells while the check after login runs; the wait of a
// sale is how late it started (behind a step of the check) plus how long it took.
struct SalesOnTheLoop {
    TDataModule5& db;
    QTimer timer;
    Clock::time_point due;
    double longestMs = 0;
    double latestStartMs = 0;  // how long a sale waited behind a step of the check
    int over50ms = 0;          // sales that waited longer than 50 ms
    int sold = 0;
    int failed = 0;

    explicit SalesOnTheLoop(TDataModule5& database) : db(database) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kSaleEvery);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const auto started = Clock::now();
            if (sell(db, sold + failed))
                ++sold;
            else
                ++failed;
            const double late = std::chrono::duration<double, std::milli>(started - due).count();
            latestStartMs = std::max(latestStartMs, late);
            const double wait = std::max(late, 0.0) + millisecondsSince(started);
            longestMs = std::max(longestMs, wait);
            over50ms += wait > 50;
            due = Clock::now() + kSaleEvery;
        });
        due = Clock::now() + kSaleEvery;
        timer.start();
    }
};

void BM_Busy_CheckWhileSelling(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    for (auto _ : state) {
        // The sales alone, for two seconds: how long one takes without a check.
        {
            SalesOnTheLoop alone(db);
            QEventLoop loop;
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
            state.counters["alone_longest_sale_ms"] = alone.longestMs;
            state.counters["alone_latest_start_ms"] = alone.latestStartMs;
        }
        SalesOnTheLoop sales(db);
        IntegrityCheck check;
        QEventLoop loop;
        QString problem;
        QObject::connect(&check, &IntegrityCheck::finished, &loop, [&](const QString& found) {
            problem = found;
            loop.quit();
        });
        const auto started = Clock::now();
        check.start(db);
        loop.exec();
        state.counters["check_s"] = millisecondsSince(started) / 1000;
        state.counters["longest_sale_ms"] = sales.longestMs;
        state.counters["latest_start_ms"] = sales.latestStartMs;
        state.counters["sales"] = sales.sold;
        state.counters["sales_failed"] = sales.failed;
        if (!problem.isEmpty()) state.SkipWithError(qPrintable(problem));
    }
    // The check as it was before: the engine's check of the file itself, with
    // a till selling beside it on a connection of its own.
    SellingTill till;
    till.start(BenchDatabaseDir());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QuickCheckFile(db.databasePath());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    till.finish();
    state.counters["file_check_longest_sale_ms"] = till.longestMs;
}

// An automatic backup while this program's till sells every 20 ms from the
// window's event loop: the copy is made by the till's own connection between
// its sales.
void BM_Busy_AutoBackupWhileSelling(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const QString folder = BackupFolder(db.appDir());
    for (auto _ : state) {
        // The sales alone first, for as long as the backup will take: how long
        // one waits for the disk without a backup.
        {
            SalesOnTheLoop alone(db);
            QEventLoop loop;
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            state.counters["alone_longest_sale_ms"] = alone.longestMs;
            state.counters["alone_sales_over_50ms"] = alone.over50ms;
            state.counters["alone_sales"] = alone.sold;
        }
        SalesOnTheLoop sales(db);
        AutoBackupSchedule schedule(db, QStringLiteral("bench"));
        QEventLoop loop;
        AutoBackupResult result;
        QObject::connect(&schedule, &AutoBackupSchedule::finished, &loop, [&](const AutoBackupResult& r) {
            result = r;
            loop.quit();
        });
        const auto started = Clock::now();
        if (!schedule.atClosing()) {
            state.SkipWithError("no automatic backup is due: they are switched off in this file");
            return;
        }
        loop.exec();
        state.counters["backup_s"] = millisecondsSince(started) / 1000;
        state.counters["longest_sale_ms"] = sales.longestMs;
        state.counters["latest_start_ms"] = sales.latestStartMs;
        state.counters["sales"] = sales.sold;
        state.counters["sales_over_50ms"] = sales.over50ms;
        state.counters["sales_failed"] = sales.failed;
        QFile::remove(QDir(folder).filePath(result.file));
        if (!result.ok()) state.SkipWithError(qPrintable(result.error));
    }
}

}  // namespace

BENCHMARK(BM_Busy_AutoBackupWhileSelling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Busy_BackupWhileSelling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Busy_CheckWhileSelling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
