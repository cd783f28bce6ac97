// The comprehensive report (综合统计), the shift report (交班统计) and the
// commission report (员工提成统计) on a shop's years of data: everything one
// press of 统计 or 查询 reads, over the last day, month or year of business.
// Each statement is timed with the same statement and values through the raw
// engine (prepared per call, and prepared once) in turn on the same data
// (MeasureAgainstRaw: ours_us, raw_us, ratio); what one press waits for is
// the sum of its statements.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "reports/commission_report.h"
#include "reports/takings_report.h"

namespace {

// The file as the program opens it, with the indexes of the upgrade path.
TDataModule5& upgradedDb() {
    static const bool upgraded = UpgradeSchema(BenchDb()).isOk();
    (void)upgraded;
    return BenchDb();
}

QDate lastBusinessDay() {
    static const QDate day = QDate::fromString(
        upgradedDb().OpenSQL(QStringLiteral("select max(id) from xfxx")).scalar().toString().left(8),
        QStringLiteral("yyyyMMdd"));
    return day;
}

ReportFilters lastDays(int days) {
    ReportFilters f;
    f.end = lastBusinessDay();
    f.start = f.end.addDays(1 - days);
    return f;
}

// One statement of a report: ours, then the raw engine, in turn.
void measure(benchmark::State& state, const ReportRun& run) {
    TDataModule5& db = upgradedDb();
    RawQuery raw(RawDb(), run.sql.toStdString());
    const std::vector<std::string> params = Utf8(run.params);
    MeasureAgainstRaw(
        state, [&](int) { return db.OpenSQL(run.sql, run.params).size(); }, raw, [&](int) { return params; });
}

TakingsPeriod wholeDays(const ReportFilters& f) { return TakingsPeriod::wholeDays(f.start, f.end); }

// A shift from the first moment of the period to the last second of its last day.
TakingsPeriod shift(const ReportFilters& f) {
    return TakingsPeriod::moments(QDateTime(f.start, QTime(0, 0, 0)), QDateTime(f.end, QTime(23, 59, 59)));
}

// 统计 of 综合统计 runs the first four, 统计 of 交班统计 the shift lists and
// the same two sums over the shift's moments.
void BM_Overall_SalesLines(benchmark::State& s) { measure(s, OverallSalesLines(lastDays(int(s.range(0))))); }
void BM_Overall_Recharges(benchmark::State& s) { measure(s, OverallRecharges(lastDays(int(s.range(0))))); }
void BM_Overall_SalesSums(benchmark::State& s) {
    measure(s, TakingsQueries(wholeDays(lastDays(int(s.range(0)))), kAllOperators)[0]);
}
void BM_Overall_RechargeSums(benchmark::State& s) {
    measure(s, TakingsQueries(wholeDays(lastDays(int(s.range(0)))), kAllOperators)[1]);
}
void BM_Shift_Sales(benchmark::State& s) { measure(s, ShiftSales(shift(lastDays(int(s.range(0)))))); }
void BM_Shift_Recharges(benchmark::State& s) { measure(s, ShiftRecharges(shift(lastDays(int(s.range(0)))))); }
void BM_Shift_SalesSums(benchmark::State& s) {
    measure(s, TakingsQueries(shift(lastDays(int(s.range(0)))), kAllOperators)[0]);
}
void BM_Shift_RechargeSums(benchmark::State& s) {
    measure(s, TakingsQueries(shift(lastDays(int(s.range(0)))), kAllOperators)[1]);
}

// 员工提成统计: every employee's totals, then the lines of employee 1.
void BM_Commission_Summary(benchmark::State& s) {
    const ReportFilters f = lastDays(int(s.range(0)));
    measure(s, CommissionSummary(std::nullopt, f.start, f.end));
}
void BM_Commission_Lines(benchmark::State& s) {
    const ReportFilters f = lastDays(int(s.range(0)));
    measure(s, CommissionLines(1, QString(), f.start, f.end));
}

}  // namespace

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
