// The two lists of every member: 查询 with an empty text on the member
// management page, and Enter on an empty search box of the consumption page
// (its browse list). Each iteration is what the operator waits for: the
// rows the window shows read, the grid filled, laid out and painted. Run
// each in a process of its own (--benchmark_filter=MemberList or
// TillBrowse) for a clean memory peak.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <chrono>
#include <functional>

#include "bench/bench_support.h"
#include "bench/report_bench_support.h"
#include "core/app_context.h"
#include "core/session.h"
#include "members/TFrmHYGL_XG.h"
#include "sales/TFrmHYXF.h"
#include "widgets/data_grid.h"

namespace {

// Times show() on a window of the page's size: processor time of this
// thread (cpu_ms) and wall time (wall_ms), the rows the grid holds after it,
// the record count its footer shows, and the memory peak.
void measureFirstScreen(benchmark::State& state, QWidget& window, DataGrid& grid,
                        const std::function<void()>& show) {
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    ResetPeakMemory();
    const double startRss = VmRssMb();
    double cpuUs = 0, wallUs = 0;
    int iterations = 0;
    for (auto _ : state) {
        const double cpu = CpuMicroseconds();
        const auto wall = std::chrono::steady_clock::now();
        show();
        grid.tableView()->viewport()->repaint();
        QApplication::processEvents();
        cpuUs += CpuMicroseconds() - cpu;
        wallUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall).count();
        ++iterations;
    }
    state.counters["cpu_ms"] = cpuUs / iterations / 1000;
    state.counters["wall_ms"] = wallUs / iterations / 1000;
    state.counters["rows_held"] = grid.rowCount();
    state.counters["footer_count"] = grid.footerText(0).mid(4).toDouble();
    state.counters["rss_before_MB"] = startRss;
    state.counters["peak_MB"] = VmHwmMb();
}

// A page of the program over the generated file, its search box empty.
template <class Page>
struct EmptySearch {
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    Page page{ctx, nullptr};
    EmptySearch() { page.searchEdit()->clear(); }
};

void BM_MemberList_FirstScreen(benchmark::State& state) {
    EmptySearch<TFrmHYGL_XG> m;
    measureFirstScreen(state, m.page, *m.page.grid(), [&] { m.page.searchClicked(); });
}

// A click on the title 会员姓名 of the full list, by turns ascending and
// descending: the first screen of the list in pinyin order.
void BM_MemberList_SortByName(benchmark::State& state) {
    EmptySearch<TFrmHYGL_XG> m;
    DataGrid& grid = *m.page.grid();
    m.page.searchClicked();
    const int name = grid.columnIndex(QStringLiteral("hyxm"));
    int turn = 0;
    measureFirstScreen(state, m.page, grid, [&] {
        grid.tableView()->sortByColumn(name, turn++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
}

// Scrolling on in the list sorted by name: each iteration is the next page
// read and shown, as the operator reaches the bottom of the rows read.
void BM_MemberList_NextPageByName(benchmark::State& state) {
    EmptySearch<TFrmHYGL_XG> m;
    DataGrid& grid = *m.page.grid();
    m.page.searchClicked();
    grid.tableView()->sortByColumn(grid.columnIndex(QStringLiteral("hyxm")), Qt::AscendingOrder);
    measureFirstScreen(state, m.page, grid, [&] { grid.tableView()->model()->fetchMore({}); });
}

void BM_TillBrowse_FirstScreen(benchmark::State& state) {
    EmptySearch<TFrmHYXF> m;
    measureFirstScreen(state, m.page, *m.page.browseGrid(), [&] { m.page.CxHuiyuanXinXi(); });
}

}  // namespace

BENCHMARK(BM_MemberList_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MemberList_SortByName)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_MemberList_NextPageByName)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TillBrowse_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);
