// Backup, verified restore and compaction of the shop's whole Member.dat.
// Each iteration copies hundreds of megabytes: run with --benchmark_repetitions
// of 1 to 3 on the generated database only, and on a copy of it (--db=DIR),
// since the compaction rewrites the file.

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "db/day_sums.h"
#include "db/schema.h"
#include "maintenance/backup.h"

namespace {

using Clock = std::chrono::steady_clock;

QString workDir(const QString& name) {
    const QString dir = QDir(BenchDatabaseDir()).filePath(QStringLiteral("maintenance-bench/") + name);
    QDir().mkpath(dir);
    return dir;
}

QString benchBackup() { return QDir(workDir(QStringLiteral("backup"))).filePath(QStringLiteral("bench_Member.dat")); }

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double megabytes(const QString& path) { return QFileInfo(path).size() / (1024.0 * 1024.0); }

// What the engine alone does for a backup: one backup pass into a new file
// and the integrity check of the copy, on connections of their own.
void rawBackupAndCheck(const QString& source, const QString& target) {
    QFile::remove(target);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    sqlite3_exec(to, "pragma integrity_check", nullptr, nullptr, nullptr);
    sqlite3_close(to);
    sqlite3_close(from);
    QFile::remove(target);
}

void reportThroughput(benchmark::State& state, double mb, double wall, double cpuUs, int runs) {
    state.counters["MB"] = mb;
    state.counters["wall_s"] = wall / runs;
    state.counters["cpu_s"] = cpuUs / 1e6 / runs;
    state.counters["MB_per_s"] = mb * runs / wall;
}

// The backup as 数据备份 takes it: snapshot, integrity check, rename.
void BM_Maintenance_Backup(benchmark::State& state) {
    const QString source = BenchDb().databasePath();
    const QString target = benchBackup();
    const QString rawTarget = target + QStringLiteral(".raw");
    double wall = 0, cpu = 0, rawWall = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = CpuMicroseconds();
        const Outcome done = BackupDatabase(source, target);
        cpu += CpuMicroseconds() - cpuStart;
        wall += seconds(start);
        if (!done) state.SkipWithError(qPrintable(done.displayText()));
        ++runs;
        state.PauseTiming();
        const auto rawStart = Clock::now();
        rawBackupAndCheck(source, rawTarget);
        rawWall += seconds(rawStart);
        state.ResumeTiming();
    }
    reportThroughput(state, megabytes(target), wall, cpu, runs);
    state.counters["raw_wall_s"] = rawWall / runs;
    state.counters["ratio"] = wall / rawWall;
}

// 数据恢复 from that backup into a database of its own: the copy and its
// checks, the kept copy of the data before, the swap and the reopening.
void BM_Maintenance_Restore(benchmark::State& state) {
    const QString backup = benchBackup();
    if (!QFileInfo::exists(backup) && !BackupDatabase(BenchDb().databasePath(), backup)) {
        state.SkipWithError("no backup to restore from");
        return;
    }
    {
        // A backup of this program's own layout: an older one would be
        // upgraded by each restore, which is not what is measured here.
        const QFileInfo file(backup);
        TDataModule5 current(file.absolutePath(), file.fileName());
        if (!current.open() || !UpgradeSchema(current)) {
            state.SkipWithError("cannot bring the backup up to date");
            return;
        }
    }
    const QString dir = workDir(QStringLiteral("restore"));
    const QString live = QDir(dir).filePath(TDataModule5::databaseFileName());
    if (!QFileInfo::exists(live)) QFile::copy(backup, live);
    TDataModule5 db(dir);
    if (!db.open()) {
        state.SkipWithError(qPrintable(db.lastError()));
        return;
    }
    double wall = 0, cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = CpuMicroseconds();
        const Outcome done = RestoreDatabase(db, backup, QDateTime::currentDateTime());
        cpu += CpuMicroseconds() - cpuStart;
        wall += seconds(start);
        if (!done) state.SkipWithError(qPrintable(done.displayText()));
        ++runs;
        state.PauseTiming();
        for (const QString& kept : QDir(dir).entryList({QStringLiteral("Member.dat.before-restore-*")}))
            QFile::remove(QDir(dir).filePath(kept));
        state.ResumeTiming();
    }
    reportThroughput(state, megabytes(backup), wall, cpu, runs);
}

// 数据整理 of the restored copy (the benchmark database itself is left alone).
void BM_Maintenance_Compact(benchmark::State& state) {
    const QString dir = workDir(QStringLiteral("restore"));
    const QString live = QDir(dir).filePath(TDataModule5::databaseFileName());
    if (!QFileInfo::exists(live)) QFile::copy(BenchDb().databasePath(), live);
    TDataModule5 db(dir);
    if (!db.open()) {
        state.SkipWithError(qPrintable(db.lastError()));
        return;
    }
    double wall = 0, cpu = 0;
    int runs = 0;
    Compaction done;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = CpuMicroseconds();
        done = CompactDatabase(db);
        cpu += CpuMicroseconds() - cpuStart;
        wall += seconds(start);
        if (!done.outcome) state.SkipWithError(qPrintable(done.outcome.displayText()));
        ++runs;
    }
    reportThroughput(state, done.sizeBefore / (1024.0 * 1024.0), wall, cpu, runs);
    state.counters["MB_after"] = done.sizeAfter / (1024.0 * 1024.0);
}

// Opening a file of an older layout (the generated one with its version set
// back and the indexes of the later steps dropped, so the steps from there on
// remake their tables from its rows): the
// whole upgrade as the program runs it, and each step's share. Counter
// engine_fill_s: what the engine's own statements take to fill the same
// per-day sums afterwards on the same file (a grouped insert per table,
// through the engine alone), the way the upgrade filled them before.
void BM_Maintenance_UpgradeFromLayout(benchmark::State& state) {
    const int layout = int(state.range(0));
    const QString dir = workDir(QStringLiteral("upgrade"));
    const QString file = QDir(dir).filePath(TDataModule5::databaseFileName());
    double wall = 0, cpu = 0, fill = 0, engineFill = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        if (!QFile::copy(BenchDb().databasePath(), file)) {
            state.SkipWithError("cannot copy the database");
            break;
        }
        {
            // With the indexes the later steps make, which an older file lacks.
            TDataModule5 setBack(dir);
            QStringList made;
            if (layout < 8) made << QStringLiteral("hyxx_hykh_cover") << QStringLiteral("xfxx_hykh_cover");
            if (layout < 9) made << QStringLiteral("hyxx_csrq");
            bool ready = setBack.open() && setBack.RunSQL(QStringLiteral("pragma user_version=%1").arg(layout));
            for (const QString& index : made) ready = ready && setBack.RunSQL(QStringLiteral("drop index ") + index);
            if (!ready) {
                state.SkipWithError("cannot set the layout back");
                break;
            }
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuStart = CpuMicroseconds();
        Clock::time_point fillStart{};
        {
            TDataModule5 db(dir);
            const Outcome done = db.open() ? UpgradeSchema(db, [&](int, int, const QString& what) {
                if (what == QStringLiteral("填写日汇总")) fillStart = Clock::now();
            })
                                           : Outcome::dbError(db.lastError());
            if (!done) {
                state.SkipWithError(qPrintable(done.displayText()));
                break;
            }
        }
        wall += seconds(start);
        cpu += CpuMicroseconds() - cpuStart;
        if (fillStart != Clock::time_point{}) fill += std::chrono::duration<double>(Clock::now() - fillStart).count();
        state.PauseTiming();
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &raw);
        const auto rawStart = Clock::now();
        sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr);
        for (const QString& statement : DaySumsFillSql())
            sqlite3_exec(raw, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "rollback", nullptr, nullptr, nullptr);
        engineFill += seconds(rawStart);
        sqlite3_close(raw);
        ++runs;
        state.ResumeTiming();
    }
    QFile::remove(file);
    const int n = std::max(runs, 1);
    state.counters["wall_s"] = wall / n;
    state.counters["cpu_s"] = cpu / 1e6 / n;
    state.counters["fill_s"] = fill / n;
    state.counters["engine_fill_s"] = engineFill / n;
}

}  // namespace

BENCHMARK(BM_Maintenance_UpgradeFromLayout)->Arg(7)->Arg(9)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Maintenance_Backup)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Maintenance_Restore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Maintenance_Compact)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
