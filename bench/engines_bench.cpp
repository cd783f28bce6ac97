// The everyday operations on both engines in one run: the generated file
// through SQLite and the same data on a PostgreSQL server (put there by
// `xinglan --copy-to`), in turn in every iteration on the same sample, the
// order turning from one iteration to the next. Wall time: the server does
// its part in another process. The server database is named by
// $XINGLAN_BENCH_SERVER; without it these benchmarks are skipped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/bench_support.h"
#include "bench/report_bench_support.h"
#include "bench/sale_bench_support.h"
#include "core/app_context.h"
#include "core/data_module.h"
#include "core/session.h"
#include "members/member_ops.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/goods_sales_report.h"
#include "reports/member_sales_report.h"
#include "reports/report_tab.h"
#include "widgets/data_grid.h"

namespace {

QString serverUrl() { return qEnvironmentVariable("XINGLAN_BENCH_SERVER"); }

TDataModule5& ServerDb() {
    static std::unique_ptr<TDataModule5> db = [] {
        auto module = std::make_unique<TDataModule5>(BenchDatabaseDir());
        module->setServer(serverUrl());
        if (!module->open()) throw std::runtime_error(module->lastError().toStdString());
        return module;
    }();
    return *db;
}

// One operation on one engine: set up (not timed), run (timed), undo (not
// timed; puts back what the next run needs).
struct EngineRun {
    std::function<void(TDataModule5&, int)> setup = [](TDataModule5&, int) {};
    std::function<void(TDataModule5&, int)> run;
    std::function<void(TDataModule5&, int)> undo = [](TDataModule5&, int) {};
};

// Reports per call: sqlite_ms, server_ms and ratio (server over SQLite); the
// benchmark's own time is the server's.
void measureEngines(benchmark::State& state, const EngineRun& op) {
    if (serverUrl().isEmpty()) {
        state.SkipWithError("XINGLAN_BENCH_SERVER is not set (the url of a server database filled by --copy-to)");
        return;
    }
    TDataModule5* engines[2] = {&ReportDb(), &ServerDb()};
    double total[2] = {0, 0};
    int i = 0;
    for (auto _ : state) {
        double took[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int engine = (i + k) % 2;
            TDataModule5& db = *engines[engine];
            op.setup(db, i);
            const auto start = std::chrono::steady_clock::now();
            op.run(db, i);
            took[engine] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            op.undo(db, i);
        }
        total[0] += took[0];
        total[1] += took[1];
        state.SetIterationTime(took[1]);
        ++i;
    }
    if (i == 0) return;
    state.counters["sqlite_ms"] = total[0] * 1000 / i;
    state.counters["server_ms"] = total[1] * 1000 / i;
    state.counters["ratio"] = total[1] / total[0];
}

void BM_Engines_LoadMember(benchmark::State& state) {
    const QStringList& cards = Samples().cards;
    measureEngines(state, {.run = [&](TDataModule5& db, int i) {
                               if (LoadMember(db, cards[i % cards.size()]).size() != 1)
                                   throw std::runtime_error("member not found");
                           }});
}

void BM_Engines_Settle3Lines(benchmark::State& state) {
    const QStringList cards = BenchBuyers();
    const QDateTime now = BenchSaleMoment();
    BenchSale sale;
    QString id;
    measureEngines(state, {.setup = [&](TDataModule5& db, int i) { sale = BenchSaleFor(db, cards[i % cards.size()], i); },
                           .run = [&](TDataModule5& db, int) { id = BenchSettle(db, sale, now); },
                           .undo = [&](TDataModule5& db, int) { BenchRemoveSale(db, id); }});
}

// A year's report, every row read.
void yearReport(benchmark::State& state, ReportRun (*query)(const ReportFilters&)) {
    // Each engine runs the statement built for it (SQLite's index hints).
    ReportFilters filters = LastDays(365);
    const ReportRun onFile = query(filters);
    filters.engine = DatabaseEngine::PostgreSQL;
    const ReportRun onServer = query(filters);
    measureEngines(state, {.run = [&](TDataModule5& db, int) {
                               const ReportRun& run = db.isServer() ? onServer : onFile;
                               const SqlRows rows = db.OpenSQL(run.sql, run.params);
                               if (!rows.ok()) throw std::runtime_error(rows.error().toStdString());
                           }});
}

void BM_Engines_YearGoodsSummary(benchmark::State& state) { yearReport(state, &GoodsSalesSummary); }
void BM_Engines_YearMemberSales(benchmark::State& state) { yearReport(state, &MemberSalesSummary); }

// What 查询 reads of a year's member sales or member sales lines before the
// first screen (ReadReportRows: the first page and the footer figures).
// Arg: the tab of 会员消费统计 (0 sales, 1 lines).
void BM_Engines_YearMemberSalesFirstScreen(benchmark::State& state) {
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    TFrmHYXFTJ window(ctx);
    const int tab = int(state.range(0));
    const DataGrid& grid = *window.tab(tab)->grid();
    ReportRun (*query)(const ReportFilters&) = tab == 0 ? &MemberSalesSummary : &MemberSalesLines;
    ReportFilters filters = LastDays(365);
    const ReportRun onFile = query(filters);
    filters.engine = DatabaseEngine::PostgreSQL;
    const ReportRun onServer = query(filters);
    measureEngines(state, {.run = [&](TDataModule5& db, int) {
                               const ReportRows rows = ReadReportRows(db, db.isServer() ? onServer : onFile, grid);
                               if (!rows.first.ok() || !rows.totals.ok())
                                   throw std::runtime_error("the first page or the footer could not be read");
                           }});
}

}  // namespace

BENCHMARK(BM_Engines_LoadMember)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Engines_Settle3Lines)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Engines_YearGoodsSummary)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Engines_YearMemberSales)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Engines_YearMemberSalesFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
