// 数据备份, 数据恢复 and 数据整理 of a server database filled by `xinglan
// --copy-to` ($XINGLAN_BENCH_SERVER; skipped without it). Each iteration dumps
// or restores the whole database: one iteration each, and never on a database
// in use, since the restore ends every other connection to it and replaces
// its tables (with their own contents, from a dump made just before).

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <stdexcept>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "maintenance/backup.h"
#include "maintenance/server_backup.h"

namespace {

using Clock = std::chrono::steady_clock;

QString serverUrl() { return qEnvironmentVariable("XINGLAN_BENCH_SERVER"); }

QString workDir() {
    const QString dir = QDir(BenchDatabaseDir()).filePath(QStringLiteral("server-maintenance-bench"));
    QDir().mkpath(dir);
    return dir;
}

QString benchDump() { return QDir(workDir()).filePath(QStringLiteral("bench_Member.dat")); }

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double megabytes(const QString& path) { return QFileInfo(path).size() / (1024.0 * 1024.0); }

bool skippedWithoutServer(benchmark::State& state) {
    if (!serverUrl().isEmpty()) return false;
    state.SkipWithError("XINGLAN_BENCH_SERVER is not set (the url of a server database filled by --copy-to)");
    return true;
}

// The tool alone, as a shop's nightly job would run it.
double rawSeconds(const QString& tool, const QStringList& arguments) {
    const auto start = Clock::now();
    QProcess process;
    process.start(tool, QStringList{QStringLiteral("--dbname=") + ServerToolConnection(serverUrl()).conninfo} +
                            arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error(process.readAllStandardError().toStdString());
    return seconds(start);
}

// 数据备份: pg_dump -Fc into a side file, read back, renamed; against pg_dump alone.
void BM_ServerMaintenance_Dump(benchmark::State& state) {
    if (skippedWithoutServer(state)) return;
    const QString rawTarget = QDir(workDir()).filePath(QStringLiteral("raw.dump"));
    double wall = 0, raw = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Outcome done = DumpServerDatabase(serverUrl(), benchDump());
        wall += seconds(start);
        if (!done) state.SkipWithError(qPrintable(done.displayText()));
        raw += rawSeconds(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + rawTarget});
        QFile::remove(rawTarget);
    }
    state.counters["MB"] = megabytes(benchDump());
    state.counters["wall_s"] = wall / state.iterations();
    state.counters["raw_wall_s"] = raw / state.iterations();
    state.counters["ratio"] = wall / raw;
}

// 数据恢复 of that dump: its checks, the dump of the data before, ending the
// other connections, pg_restore in one transaction, reconnecting.
void BM_ServerMaintenance_Restore(benchmark::State& state) {
    if (skippedWithoutServer(state)) return;
    if (!QFileInfo::exists(benchDump()) && !DumpServerDatabase(serverUrl(), benchDump())) {
        state.SkipWithError("no dump to restore from");
        return;
    }
    TDataModule5 db(workDir());
    db.setServer(serverUrl());
    if (!db.open()) {
        state.SkipWithError(qPrintable(db.lastError()));
        return;
    }
    double wall = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Outcome done = RestoreDatabase(db, benchDump(), QDateTime::currentDateTime());
        wall += seconds(start);
        if (!done) state.SkipWithError(qPrintable(done.displayText()));
        state.PauseTiming();
        for (const QString& kept : QDir(workDir()).entryList({QStringLiteral("Member.dat.before-restore-*")}))
            QFile::remove(QDir(workDir()).filePath(kept));
        state.ResumeTiming();
    }
    state.counters["MB"] = megabytes(benchDump());
    state.counters["wall_s"] = wall / state.iterations();
}

// 数据整理: VACUUM (ANALYZE) of the whole database.
void BM_ServerMaintenance_Vacuum(benchmark::State& state) {
    if (skippedWithoutServer(state)) return;
    TDataModule5 db(workDir());
    db.setServer(serverUrl());
    if (!db.open()) {
        state.SkipWithError(qPrintable(db.lastError()));
        return;
    }
    Compaction done;
    for (auto _ : state) {
        done = CompactDatabase(db);
        if (!done.outcome) state.SkipWithError(qPrintable(done.outcome.displayText()));
    }
    state.counters["MB_before"] = done.sizeBefore / (1024.0 * 1024.0);
    state.counters["MB_after"] = done.sizeAfter / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_ServerMaintenance_Dump)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerMaintenance_Restore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerMaintenance_Vacuum)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
