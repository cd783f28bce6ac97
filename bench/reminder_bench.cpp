// The daily reminder evaluation on the shop's reminders: marking the due ones
// in one transaction and reading the due list, against the same statements
// through the raw engine, interleaved in one run.

#include <benchmark/benchmark.h>

#include <QDate>

#include <sqlite3.h>

#include <stdexcept>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "reminders/reminder_evaluation.h"

namespace {

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void rawMark(sqlite3* db, const std::string& sql, const std::vector<std::string>& params) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(statement, int(i + 1), params[i].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
}

// BM_Reminders_Evaluate/<days ahead>: the evaluation for a run of days, one
// day per iteration, so each run marks a different set.
void BM_Reminders_Evaluate(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    // The file as the program has it after start-up (the index on the marks).
    if (const Outcome upgraded = UpgradeSchema(db); !upgraded) {
        state.SkipWithError(qPrintable(upgraded.message()));
        return;
    }
    sqlite3* raw = RawDb();
    const std::string markSql = MarkDueSql().toStdString();
    RawQuery list(raw,
                  "select b.*,a.hyxm,a.csrq,a.yddh,a.qtxx,a.lxdz from hyxx a,tx b"
                  " where a.hykh=b.hykh and b.richtime=1 order by b.id");
    const QDate first = QDate::currentDate().addDays(int(state.range(0)));
    double oursUs = 0;
    double rawUs = 0;
    qint64 rows = 0;
    int i = 0;
    for (auto _ : state) {
        const QDate day = first.addDays(i % 7);
        double start = CpuMicroseconds();
        const DueReminders due = mrcx(db, day);
        oursUs += CpuMicroseconds() - start;
        if (!due.ok) state.SkipWithError(qPrintable(due.rows.error()));
        rows += due.rows.size();

        state.PauseTiming();
        const std::vector<std::string> params = Utf8(MarkDueParams(db, day));
        state.ResumeTiming();
        start = CpuMicroseconds();
        exec(raw, "savepoint rawdue");
        exec(raw, kClearDueSql);
        rawMark(raw, markSql, params);
        exec(raw, "release rawdue");
        list.run({}, false);
        rawUs += CpuMicroseconds() - start;
        ++i;
    }
    state.counters["due_rows"] = double(rows) / std::max(i, 1);
    state.counters["ours_ms"] = oursUs / std::max(i, 1) / 1000;
    state.counters["raw_ms"] = rawUs / std::max(i, 1) / 1000;
    state.counters["ratio"] = oursUs / rawUs;
}
BENCHMARK(BM_Reminders_Evaluate)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(14);

}  // namespace
