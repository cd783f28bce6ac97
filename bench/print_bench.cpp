// 打印 of a year's goods lines through the print layout window, to a PDF file.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "bench/bench_support.h"
#include "bench/report_bench_support.h"
#include "core/app_context.h"
#include "core/session.h"
#include "reports/TFrmDYCT.h"
#include "reports/goods_sales_report.h"
#include "reports/grid_printer.h"
#include "reports/report_pages.h"
#include "widgets/data_grid.h"

namespace {

// Arg 0 as before: the print query read whole into the window's grid, its
// texts held, the pages drawn from them (the preview held a picture of every
// page on top of that: not measured). Arg 1: the window shows the first page;
// 预览 counts the rows, goes over them once for the widths and prints the
// pages as it reads them again, with its progress windows. peak_MB is the
// process's peak above its memory before.
void BM_Report_PrintYearOfGoodsLines(benchmark::State& state) {
    ReportRun run = GoodsSalesLines(LastDays(365));
    if (state.range(0) == 0) run.print.pageKey.clear();
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("year.pdf"));
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = VmRssMb();
        TFrmDYCT layout(ctx, run.print);
        layout.choosePrinter = [&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        layout.inilistbox();
        if (state.range(0) == 0) {
            layout.printer().printToPdf(pdf);
        } else {
            layout.preview();
        }
        state.counters["peak_MB"] = VmHwmMb() - before;
    }
    state.counters["file_MB"] = QFileInfo(pdf).size() / 1048576.0;
    state.counters["rows"] =
        ReportDb().OpenSQL(ListingTotalsSql(run.sql, {}), run.params).first().value(QStringLiteral("n")).toDouble();
}

}  // namespace

BENCHMARK(BM_Report_PrintYearOfGoodsLines)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
