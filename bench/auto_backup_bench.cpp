// How long a sale's commit waits while an automatic backup copies the file
// on its own thread: the copy reads the file step by step under the engine's
// lock, and a commit has to wait for the step in progress. Writes to the file
// (a log line per commit, the copies in auto-backup-bench/): run it on a copy
// (--db=DIR).

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "maintenance/auto_backup.h"

namespace {

using Clock = std::chrono::steady_clock;

const QString kLine = QStringLiteral("bench: commit beside a backup");

// One write transaction as short as a sale's: the wait for the lock is what
// is measured, not the statements.
double commitMs(TDataModule5& db) {
    const auto start = Clock::now();
    Transaction tx(db);
    db.RunSQL(QStringLiteral("insert into rz (rznr,sj) values (?,?)"), {kLine, DateTimeText(QDateTime::currentDateTime())});
    tx.commit();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double> waits, const char* prefix) {
    if (waits.empty()) return;
    std::sort(waits.begin(), waits.end());
    const auto at = [&waits](double share) { return waits[std::min(waits.size() - 1, size_t(share * waits.size()))]; };
    const std::string p(prefix);
    state.counters[p + "median_ms"] = at(0.5);
    state.counters[p + "p99_ms"] = at(0.99);
    state.counters[p + "max_ms"] = waits.back();
    state.counters[p + "commits"] = double(waits.size());
}

void BM_AutoBackup_CommitDuringBackup(benchmark::State& state) {
    TDataModule5 db(BenchDatabaseDir());
    if (!db.open()) {
        state.SkipWithError(qPrintable(db.lastError()));
        return;
    }
    // A till at a pace far beyond a shop's: a sale every state.range(0) ms.
    const auto pace = std::chrono::milliseconds(state.range(0));
    int failed = 0;
    std::vector<double> idle, during;
    double backupSeconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            idle.push_back(commitMs(db));
            std::this_thread::sleep_for(pace);
        }
        AutoBackupJob job;
        job.now = QDateTime::currentDateTime();
        job.source = db.databasePath();
        job.folder = QDir(BenchDatabaseDir()).filePath(QStringLiteral("auto-backup-bench"));
        job.makeFolder = true;
        job.keep = {1, 0, 0};
        std::atomic<bool> done = false;
        AutoBackupResult result;
        const auto start = Clock::now();
        std::thread worker([&] {
            result = MakeAutoBackup(job);
            done = true;
        });
        while (!done) {
            during.push_back(commitMs(db));
            std::this_thread::sleep_for(pace);
        }
        worker.join();
        backupSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        // A copy that gave up is reported, not hidden: the commits beside it were still measured.
        if (!result.ok()) {
            ++failed;
            state.SetLabel(result.error.toStdString());
        }
    }
    db.RunSQL(QStringLiteral("delete from rz where rznr=?"), {kLine});
    report(state, idle, "idle_");
    report(state, during, "");
    state.counters["backup_s"] = backupSeconds / double(state.iterations());
    state.counters["failed"] = failed;
}

}  // namespace

BENCHMARK(BM_AutoBackup_CommitDuringBackup)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
