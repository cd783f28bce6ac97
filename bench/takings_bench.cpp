// The comprehensive report (综合统计), the shift report (交班统计) and the
// commission report (员工提成统计) on a shop's years of data: everything one
// press of 统计 or 查询 reads, over the last day, month or year of business.
// Each statement is timed with the same statement and values through the raw
// engine (prepared per call, and prepared once) in turn on the same data
// (MeasureAgainstRaw: ours_us, raw_us, ratio); what one press waits for is
// the sum of its statements.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <QDate>
#include <QDateTime>
#include <QRadioButton>
#include <QTimeEdit>

#include <memory>

#include "bench/bench_support.h"
#include "bench/report_bench_support.h"
#include "core/app_context.h"
#include "core/data_module.h"
#include "core/session.h"
#include "db/schema.h"
#include "reports/commission_report.h"
#include "reports/TFrmJBTJ.h"
#include "reports/TFrmZHTJ.h"
#include "reports/takings_report.h"
#include "widgets/date_field.h"

namespace {

TakingsPeriod wholeDays(const ReportFilters& f) { return TakingsPeriod::wholeDays(f.start, f.end); }

// A shift from the first moment of the period to the last second of its last day.
TakingsPeriod shift(const ReportFilters& f) {
    return TakingsPeriod::moments(QDateTime(f.start, QTime(0, 0, 0)), QDateTime(f.end, QTime(23, 59, 59)));
}

// 统计 of 综合统计 runs the first four, 统计 of 交班统计 the shift lists and
// the same two sums over the shift's moments.
void BM_Overall_SalesLines(benchmark::State& s) { MeasureReportRun(s, OverallSalesLines(LastDays(int(s.range(0))))); }
void BM_Overall_Recharges(benchmark::State& s) { MeasureReportRun(s, OverallRecharges(LastDays(int(s.range(0))))); }
void BM_Overall_SalesSums(benchmark::State& s) {
    MeasureReportRun(s, TakingsQueries(wholeDays(LastDays(int(s.range(0)))), kAllOperators)[0]);
}
void BM_Overall_RechargeSums(benchmark::State& s) {
    MeasureReportRun(s, TakingsQueries(wholeDays(LastDays(int(s.range(0)))), kAllOperators)[1]);
}
void BM_Shift_Sales(benchmark::State& s) { MeasureReportRun(s, ShiftSales(shift(LastDays(int(s.range(0)))))); }
void BM_Shift_Recharges(benchmark::State& s) { MeasureReportRun(s, ShiftRecharges(shift(LastDays(int(s.range(0)))))); }
void BM_Shift_SalesSums(benchmark::State& s) {
    MeasureReportRun(s, TakingsQueries(shift(LastDays(int(s.range(0)))), kAllOperators)[0]);
}
void BM_Shift_RechargeSums(benchmark::State& s) {
    MeasureReportRun(s, TakingsQueries(shift(LastDays(int(s.range(0)))), kAllOperators)[1]);
}

// 员工提成统计: every employee's totals, then the lines of employee 1.
void BM_Commission_Summary(benchmark::State& s) {
    const ReportFilters f = LastDays(int(s.range(0)));
    MeasureReportRun(s, CommissionSummary(std::nullopt, f.start, f.end));
}
void BM_Commission_Lines(benchmark::State& s) {
    const ReportFilters f = LastDays(int(s.range(0)));
    MeasureReportRun(s, CommissionLines(1, QString(), f.start, f.end));
}

// One press of 统计 in the windows, a year: the first page of each list, the
// figures by payment kind, the grids filled and painted (wall time).
// Arg: 0 综合统计, 1 交班统计.
void BM_Takings_WindowYear(benchmark::State& s) {
    Session session;
    SilentPrompter prompter;
    AppContext ctx{ReportDb(), session, prompter};
    const ReportFilters f = LastDays(365);
    std::unique_ptr<TakingsWindow> window;
    if (s.range(0) == 0) {
        auto overall = std::make_unique<TFrmZHTJ>(ctx);
        overall->range()->setChecked(true);
        overall->startField()->setDate(f.start);
        overall->endField()->setDate(f.end);
        window = std::move(overall);
    } else {
        auto shift = std::make_unique<TFrmJBTJ>(ctx);
        shift->show();
        shift->startDate()->setDate(f.start);
        shift->startTime()->setTime(QTime(0, 0, 0));
        shift->endDate()->setDate(f.end);
        shift->endTime()->setTime(QTime(23, 59, 59));
        window = std::move(shift);
    }
    window->show();
    QApplication::processEvents();
    for (auto _ : s) {
        if (!window->compute()) s.SkipWithError("统计 failed");
        window->repaint();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_Takings_WindowYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Overall_SalesLines)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overall_Recharges)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overall_SalesSums)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overall_RechargeSums)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shift_Sales)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shift_Recharges)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shift_SalesSums)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shift_RechargeSums)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commission_Summary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commission_Lines)->Arg(30)->Unit(benchmark::kMillisecond);
