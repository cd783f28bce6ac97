// The report queries on a shop's years of data, each over the last month and
// the last year of business, with the same statement through the raw engine
// run in turn with ours (MeasureAgainstRaw). Also: a year's goods lines shown
// in the report window's grid, and 10,000 rows exported to .xlsx.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include "bench/bench_support.h"
#include "bench/report_bench_support.h"
#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "core/session.h"
#include "db/schema.h"
#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmJBTJ.h"
#include "reports/TFrmZHTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/exchange_report.h"
#include "reports/goods_sales_report.h"
#include "reports/member_sales_report.h"
#include "reports/recharge_report.h"
#include "reports/report_date_range.h"
#include "reports/report_pages.h"
#include "reports/report_tab.h"
#include "reports/takings_report.h"
#include "reports/stock_report.h"
#include "widgets/data_grid.h"

namespace {

using Query = std::function<ReportRun(const ReportFilters&)>;

void reportBenchmark(benchmark::State& state, const Query& query) {
    MeasureReportRun(state, query(LastDays(int(state.range(0)))));
}

void BM_Report_SalesSummary(benchmark::State& s) { reportBenchmark(s, &MemberSalesSummary); }
void BM_Report_SalesLines(benchmark::State& s) { reportBenchmark(s, &MemberSalesLines); }
void BM_Report_SalesRanking(benchmark::State& s) { reportBenchmark(s, &MemberSalesRanking); }
void BM_Report_Recharges(benchmark::State& s) { reportBenchmark(s, &RechargeReport); }
void BM_Report_GoodsSummary(benchmark::State& s) { reportBenchmark(s, &GoodsSalesSummary); }
void BM_Report_GoodsLines(benchmark::State& s) { reportBenchmark(s, &GoodsSalesLines); }
void BM_Report_GoodsCategories(benchmark::State& s) { reportBenchmark(s, &GoodsCategoryTotals); }
void BM_Report_StockMovements(benchmark::State& s) { reportBenchmark(s, &StockMovements); }
void BM_Report_Exchanges(benchmark::State& s) { reportBenchmark(s, &ExchangeReport); }

// Every member with the latest sale before 180 days back.
void BM_Report_LatestSales(benchmark::State& s) {
    MeasureReportRun(s, MemberLatestSales(QString(), 180, LastBusinessDay()));
}

void BM_Report_StockOnHand(benchmark::State& s) { MeasureReportRun(s, StockOnHand(ReportFilters())); }

// A year's goods lines as 查询 shows them on the 商品消费明细 tab: the first
// page and the footer figures of the year read, put into the grid, painted
// (total_cpu_ms). In every iteration the whole listing's statement is also
// read alone (read_cpu_ms, rows): what showing every row at once would cost.
void BM_Report_ShowYearOfGoodsLines(benchmark::State& state) {
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    TFrmSPXFTJ window(ctx);
    ReportTab* lines = window.tab(1);
    const ReportFilters f = LastDays(365);
    lines->period()->setPeriod(f.start, f.end);
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    const ReportRun run = GoodsSalesLines(f);
    double readUs = 0, totalUs = 0;
    int rows = 0, iterations = 0;
    for (auto _ : state) {
        const double start = CpuMicroseconds();
        lines->runQuery();
        lines->grid()->tableView()->viewport()->repaint();
        QApplication::processEvents();
        const double shown = CpuMicroseconds();
        rows = ReportDb().OpenSQL(run.sql, run.params).size();
        readUs += CpuMicroseconds() - shown;
        totalUs += shown - start;
        ++iterations;
    }
    state.counters["rows"] = rows;
    state.counters["first_rows"] = lines->grid()->rowCount();
    state.counters["total_cpu_ms"] = totalUs / iterations / 1000;
    state.counters["read_cpu_ms"] = readUs / iterations / 1000;
}

// What 查询 reads before the first screen of a long listing: its first page
// and the footer figures of the whole listing (ReadReportRows), against the
// same two statements through the raw engine (prepared per call), in turn in
// every iteration, the order turning. Args: the listing, the days.
// SalesLinesOneKind: 会员消费明细 of the stored-value cards and one operator;
// Recharges and ShiftRecharges: the recharge lists of 综合统计 and 交班统计.
enum class Listing { SalesSummary, SalesLines, GoodsLines, ShiftSales, SalesLinesOneKind, Recharges, ShiftRecharges };

void BM_Report_FirstScreen(benchmark::State& state) {
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    TFrmHYXFTJ members(ctx);
    TFrmSPXFTJ goods(ctx);
    TFrmJBTJ shift(ctx);
    TFrmZHTJ overall(ctx);
    ReportFilters f = LastDays(int(state.range(1)));
    ReportRun run;
    DataGrid* grid = nullptr;
    switch (Listing(state.range(0))) {
        case Listing::SalesSummary: run = MemberSalesSummary(f), grid = members.tab(0)->grid(); break;
        case Listing::SalesLines: run = MemberSalesLines(f), grid = members.tab(1)->grid(); break;
        case Listing::GoodsLines: run = GoodsSalesLines(f), grid = goods.tab(1)->grid(); break;
        case Listing::SalesLinesOneKind:
            f.cardType = QStringLiteral("储值卡");
            f.operatorName = QStringLiteral("李娜");
            run = MemberSalesLines(f), grid = members.tab(1)->grid();
            break;
        case Listing::ShiftSales:
            run = ShiftSales(TakingsPeriod::moments(QDateTime(f.start, QTime(0, 0, 0)), QDateTime(f.end, QTime(23, 59, 59))));
            grid = shift.salesGrid();
            break;
        case Listing::Recharges: run = OverallRecharges(f), grid = overall.rechargeGrid(); break;
        case Listing::ShiftRecharges:
            run = ShiftRecharges(TakingsPeriod::moments(QDateTime(f.start, QTime(0, 0, 0)), QDateTime(f.end, QTime(23, 59, 59))));
            grid = shift.rechargeGrid();
            break;
    }
    const auto [pageSql, pageParams] = ReportPager(ReportDb(), *run.pages).pageStatement();
    RawQuery rawPage(RawDb(), pageSql.toStdString());
    const std::vector<std::string> rawPageParams = Utf8(pageParams);
    std::optional<RawQuery> rawTotals;
    std::vector<std::string> rawTotalsParams;
    if (grid->isFooterVisible()) {
        const auto [totalsSql, totalsParams] = ReportTotalsStatement(run, *grid);
        rawTotals.emplace(RawDb(), totalsSql.toStdString());
        rawTotalsParams = Utf8(totalsParams);
    }
    double oursUs = 0, rawUs = 0;
    int i = 0, rows = 0;
    for (auto _ : state) {
        const auto runOurs = [&] {
            const double started = CpuMicroseconds();
            rows = ReadReportRows(ReportDb(), run, *grid).first.size();
            oursUs += CpuMicroseconds() - started;
        };
        const auto runRaw = [&] {
            const double started = CpuMicroseconds();
            rawPage.run(rawPageParams, false);
            if (rawTotals) rawTotals->run(rawTotalsParams, false);
            rawUs += CpuMicroseconds() - started;
        };
        if (i++ % 2 == 0) {
            runOurs();
            runRaw();
        } else {
            runRaw();
            runOurs();
        }
    }
    state.counters["first_rows"] = rows;
    state.counters["ours_ms"] = oursUs / i / 1000;
    state.counters["raw_ms"] = rawUs / i / 1000;
    state.counters["ratio"] = oursUs / std::max(rawUs, 1.0);
}

// 10,000 goods lines exported from the grid to an .xlsx file, with the
// progress window, as 导出 does (without the file dialog and the opening).
void BM_Report_Export10000Rows(benchmark::State& state) {
    const ReportRun run = GoodsSalesLines(LastDays(365));
    DataGrid grid;
    grid.setRows(ReportDb().OpenSQL(run.sql + QStringLiteral(" limit 10000"), run.params));
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    QTemporaryDir dir;
    int i = 0;
    for (auto _ : state) {
        TDBGridEhToExcel exporter(ctx);
        exporter.DBGridEh = &grid;
        exporter.TitleName = QStringLiteral("商品消费明细");
        const QString path = dir.filePath(QStringLiteral("export%1.xlsx").arg(i++));
        exporter.chooseFile = [&](const QString&) { return path; };
        exporter.openFile = [](const QString&) { return true; };
        exporter.RunExport();
    }
    state.counters["rows"] = grid.rowCount();
}

// 导出 of the grid into dir/year.xlsx with no window and no question.
void exportQuietly(AppContext& ctx, DataGrid& grid, const QTemporaryDir& dir,
                   std::function<MoreRows()> readAgain = {}) {
    TDBGridEhToExcel exporter(ctx);
    exporter.DBGridEh = &grid;
    exporter.TitleName = QStringLiteral("商品消费明细");
    exporter.ShowProgress = false;
    exporter.chooseFile = [&](const QString&) { return dir.filePath(QStringLiteral("year.xlsx")); };
    exporter.openFile = [](const QString&) { return true; };
    exporter.readAgain = std::move(readAgain);
    exporter.RunExport();
}

// A year's goods lines, already in the grid, exported: the writer's own
// memory above the grid's (peak_writer_MB) and the time.
void BM_Report_ExportYearOfGoodsLines(benchmark::State& state) {
    const ReportRun run = GoodsSalesLines(LastDays(365));
    DataGrid grid;
    grid.setRows(ReportDb().OpenSQL(run.sql, run.params));
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    QTemporaryDir dir;
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = VmRssMb();
        exportQuietly(ctx, grid, dir);
        state.counters["peak_writer_MB"] = VmHwmMb() - before;
        state.counters["file_MB"] = QFileInfo(dir.filePath(QStringLiteral("year.xlsx"))).size() / 1048576.0;
    }
    state.counters["rows"] = grid.rowCount();
}

// 导出 of a year's goods lines as the report window does it, its grid showing
// the first page: Arg 0 reads the rest into the grid first (as before), Arg 1
// reads the listing again page by page as it is written. peak_MB is the
// process's peak above its memory before the export.
void BM_Report_ExportYearFromFirstPage(benchmark::State& state) {
    const ReportRun run = GoodsSalesLines(LastDays(365));
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        DataGrid grid;
        grid.setColumns({GridColumn(QStringLiteral("xfrq"), QStringLiteral("消费日期")),
                         GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称")),
                         GridColumn(QStringLiteral("sl"), QStringLiteral("消费数量")).number().sum(),
                         GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额")).number().sum(),
                         GridColumn(QStringLiteral("czy"), QStringLiteral("操作员"))});
        ShowReportRows(grid, ReadReportRows(ReportDb(), run, grid));
        ResetPeakMemory();
        const double before = VmRssMb();
        state.ResumeTiming();
        std::function<MoreRows()> readAgain;
        if (state.range(0) == 1) readAgain = [&run] { return ReadPages(ReportDb(), *run.pages); };
        exportQuietly(ctx, grid, dir, readAgain);
        state.counters["peak_MB"] = VmHwmMb() - before;
        state.counters["rows"] = grid.listRowCount();
    }
}

}  // namespace

BENCHMARK(BM_Report_ExportYearFromFirstPage)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Report_ExportYearOfGoodsLines)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Report_SalesSummary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_SalesLines)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_SalesRanking)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_LatestSales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_Recharges)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_GoodsSummary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_GoodsLines)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_GoodsCategories)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_StockOnHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_StockMovements)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_Exchanges)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_FirstScreen)
    ->ArgsProduct({{int(Listing::SalesSummary), int(Listing::SalesLines), int(Listing::GoodsLines),
                    int(Listing::ShiftSales), int(Listing::SalesLinesOneKind), int(Listing::Recharges),
                    int(Listing::ShiftRecharges)},
                   {30, 365}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report_ShowYearOfGoodsLines)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Report_Export10000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);
