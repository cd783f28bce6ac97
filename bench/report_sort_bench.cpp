// A year's report listing sorted by a column title, scrolled and searched:
// 会员消费明细 and 商品消费明细 of the last year of the generated shop (half a
// million lines each). Each benchmark runs in both ways in turn across runs:
// engine (the grid asks the engine for the order a page at a time) and
// grid (the way before: the grid reads every row, then sorts and searches in
// memory). Run each in a process of its own for a clean memory peak.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <chrono>
#include <stdexcept>
#include <functional>
#include <memory>

#include "bench/bench_support.h"
#include "bench/report_bench_support.h"
#include "core/app_context.h"
#include "core/session.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/goods_sales_report.h"
#include "reports/member_sales_report.h"
#include "reports/report_tab.h"
#include "widgets/data_grid.h"

namespace {

// The file, or with $XINGLAN_BENCH_SERVER (a server database filled by
// `xinglan --copy-to` from the same file) the server.
TDataModule5& ListingDb() {
    static TDataModule5* db = [] {
        const QString url = qEnvironmentVariable("XINGLAN_BENCH_SERVER");
        if (url.isEmpty()) return &ReportDb();
        auto* module = new TDataModule5(BenchDatabaseDir());
        module->setServer(url);
        if (!module->open()) throw std::runtime_error(module->lastError().toStdString());
        return module;
    }();
    return *db;
}

// Wall and processor time of one action, in milliseconds.
struct Timed {
    double wallMs = 0;
    double cpuMs = 0;
    Timed& operator+=(const Timed& more) {
        wallMs += more.wallMs;
        cpuMs += more.cpuMs;
        return *this;
    }
};

Timed timed(const std::function<void()>& action) {
    const double cpu = CpuMicroseconds();
    const auto wall = std::chrono::steady_clock::now();
    action();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
            (CpuMicroseconds() - cpu) / 1000};
}

// The listing's tab in a window of 1000 × 700, its year shown as 查询 shows
// it (first page and footer); `engine` false takes the engine's sorting away,
// as the grid was before.
struct YearListing {
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ListingDb(), session, prompter};
    std::unique_ptr<QWidget> window;
    DataGrid* grid = nullptr;
    ReportRun run;

    YearListing(int listing) {
        ReportFilters f = LastDays(365);
        f.engine = ListingDb().engine();
        if (listing == 0) {
            auto* w = new TFrmHYXFTJ(ctx);
            grid = w->tab(1)->grid();
            run = MemberSalesLines(f);
            window.reset(w);
        } else {
            auto* w = new TFrmSPXFTJ(ctx);
            grid = w->tab(1)->grid();
            run = GoodsSalesLines(f);
            window.reset(w);
        }
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }

    void show(bool engine) {
        grid->tableView()->sortByColumn(-1, Qt::AscendingOrder);
        ReportRows rows = ReadReportRows(ListingDb(), run, *grid);
        if (!engine) rows.more.sorted = {}, rows.more.sortsBy = {};
        ShowReportRows(*grid, std::move(rows));
        paint();
    }

    void paint() {
        grid->tableView()->viewport()->repaint();
        QApplication::processEvents();
    }
};

const char* const kFields[] = {"hyxm", "spmc", "hjje"};

void setMeasures(benchmark::State& state, const Timed& total, int iterations, const DataGrid& grid) {
    state.counters["wall_ms"] = total.wallMs / iterations;
    state.counters["cpu_ms"] = total.cpuMs / iterations;
    state.counters["rows_held"] = grid.rowCount();
    state.counters["peak_MB"] = VmHwmMb();
}

// A click on a column title of the year's listing shown by 查询, by turns
// up and down, to its first screen painted. Args: listing (0 会员消费明细,
// 1 商品消费明细), field (0 会员姓名, 1 商品名称, 2 合计金额), engine (1) or grid (0).
void BM_ReportSort_FirstScreen(benchmark::State& state) {
    YearListing year(int(state.range(0)));
    const int column = year.grid->columnIndex(QString::fromLatin1(kFields[state.range(1)]));
    const bool engine = state.range(2) != 0;
    ResetPeakMemory();
    Timed total;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        year.show(engine);
        state.ResumeTiming();
        const Timed t = timed([&] {
            year.grid->tableView()->sortByColumn(column, turn++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            year.paint();
        });
        total += t;
    }
    setMeasures(state, total, turn, *year.grid);
}

// Scrolling on in the sorted year: the second page (the engine numbers the
// whole listing in the order once) and the twenty pages after it.
void BM_ReportSort_NextPages(benchmark::State& state) {
    YearListing year(int(state.range(0)));
    const int column = year.grid->columnIndex(QString::fromLatin1(kFields[state.range(1)]));
    ResetPeakMemory();
    Timed second, further;
    int iterations = 0;
    for (auto _ : state) {
        year.show(true);
        year.grid->tableView()->sortByColumn(column, iterations % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        const auto page = [&] {
            year.grid->tableView()->model()->fetchMore({});
            year.paint();
        };
        const Timed s = timed(page);
        second += s;
        const Timed f = timed([&] {
            for (int i = 0; i < 20; ++i) page();
        });
        further += {f.wallMs / 20, f.cpuMs / 20};
        ++iterations;
    }
    state.counters["second_page_wall_ms"] = second.wallMs / iterations;
    state.counters["second_page_cpu_ms"] = second.cpuMs / iterations;
    state.counters["further_page_wall_ms"] = further.wallMs / iterations;
    state.counters["further_page_cpu_ms"] = further.cpuMs / iterations;
    state.counters["rows_held"] = year.grid->rowCount();
    state.counters["peak_MB"] = VmHwmMb();
}

// 查找 of a text no line holds across the year, from the first row: every
// row is searched. Args: listing, sorted by 商品名称 (1) or in the
// listing's own order (0), engine (1: page by page) or grid (0: every row
// read first, as before).
void BM_ReportSort_FindYear(benchmark::State& state) {
    YearListing year(int(state.range(0)));
    const int column = year.grid->columnIndex(QStringLiteral("spmc"));
    const bool sorted = state.range(1) != 0, engine = state.range(2) != 0;
    ResetPeakMemory();
    Timed total;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        year.show(engine);
        if (sorted) year.grid->tableView()->sortByColumn(column, Qt::AscendingOrder);
        year.grid->selectRow(0);
        state.ResumeTiming();
        const Timed t = timed([&] {
            if (!engine) year.grid->fetchAll();
            year.grid->findNext(QStringLiteral("没有这个商品"));
            year.paint();
        });
        total += t;
        ++iterations;
    }
    setMeasures(state, total, iterations, *year.grid);
}

// 查找 of the time of a sale far down the year in the listing's own order,
// from the first row, to the match selected: Args: the row of that sale
// (15,000: within the rows a search keeps and hands to the grid; 200,000:
// past them, so the grid reads those rows again).
void BM_ReportSort_FindFar(benchmark::State& state) {
    YearListing year(0);
    const int time = year.grid->columnIndex(QStringLiteral("xfrq"));
    year.show(true);
    while (year.grid->rowCount() <= state.range(0) && year.grid->hasMoreRows()) year.grid->tableView()->model()->fetchMore({});
    const QString text = year.grid->displayText(int(state.range(0)), time);
    ResetPeakMemory();
    Timed total;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        year.show(true);
        year.grid->selectRow(0);
        state.ResumeTiming();
        const Timed t = timed([&] {
            if (!year.grid->findNext(text)) state.SkipWithError("no match");
            year.paint();
        });
        total += t;
        ++iterations;
    }
    setMeasures(state, total, iterations, *year.grid);
}

}  // namespace

// 会员姓名 and 合计金额 of 会员消费明细, 商品名称 and 合计金额 of 商品消费明细.
BENCHMARK(BM_ReportSort_FirstScreen)
    ->ArgsProduct({{0}, {0, 2}, {1, 0}})
    ->ArgsProduct({{1}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_ReportSort_NextPages)
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ReportSort_FindYear)->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportSort_FindFar)->Arg(15000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);
