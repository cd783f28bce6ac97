// The comprehensive report (综合统计), the shift report (交班统计) and the
// commission report (员工提成统计) on a shop's years of data: everything one
// press of 统计 or 查询 reads, over the last day, month or year of business.
// Each iteration runs our statements, then the same statements with the same
// values through the raw engine (prepared per call, and prepared once), in
// turn on the same data (counters ours_us, raw_us, ratio as MeasureAgainstRaw
// gives them).

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>

#include <memory>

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

// Several statements counted as one: ours all of them, then the raw engine
// all of them, every iteration.
void measureStatements(benchmark::State& state, const QList<ReportRun>& runs) {
    TDataModule5& db = upgradedDb();
    std::vector<std::unique_ptr<RawQuery>> raws;
    std::vector<std::vector<std::string>> params;
    for (const ReportRun& run : runs) {
        raws.push_back(std::make_unique<RawQuery>(RawDb(), run.sql.toStdString()));
        params.push_back(Utf8(run.params));
    }
    const auto rawAll = [&](bool preparedOnce) {
        for (size_t r = 0; r < raws.size(); ++r) raws[r]->run(params[r], preparedOnce);
    };

    int i = 0;
    qint64 rows = 0;
    double oursUs = 0, rawUs = 0, rawOnceUs = 0;
    for (auto _ : state) {
        const double started = CpuMicroseconds();
        for (const ReportRun& run : runs) rows += db.OpenSQL(run.sql, run.params).size();
        const double oursDone = CpuMicroseconds();
        state.PauseTiming();
        const double rawStarted = CpuMicroseconds();
        rawAll(false);
        const double rawDone = CpuMicroseconds();
        rawAll(true);
        rawOnceUs += CpuMicroseconds() - rawDone;
        rawUs += rawDone - rawStarted;
        oursUs += oursDone - started;
        ++i;
        state.ResumeTiming();
    }
    const int calls = std::max(i, 1);
    state.counters["rows"] = double(rows) / calls;
    state.counters["ours_us"] = oursUs / calls;
    state.counters["raw_us"] = rawUs / calls;
    state.counters["raw_once_us"] = rawOnceUs / calls;
    state.counters["ratio"] = oursUs / std::max(rawUs, 1e-9);
    state.counters["ratio_once"] = oursUs / std::max(rawOnceUs, 1e-9);
}

// 综合统计 for all operators: both lists and the summary.
void BM_Takings_Overall(benchmark::State& state) {
    const ReportFilters f = lastDays(int(state.range(0)));
    measureStatements(state, QList<ReportRun>{OverallSalesLines(f), OverallRecharges(f)} +
                                 TakingsQueries(TakingsPeriod::wholeDays(f.start, f.end), kAllOperators));
}

// The 综合数据 figures alone.
void BM_Takings_Summary(benchmark::State& state) {
    const ReportFilters f = lastDays(int(state.range(0)));
    measureStatements(state, TakingsQueries(TakingsPeriod::wholeDays(f.start, f.end), kAllOperators));
}

// 交班统计 from the first moment of the period to the last second of its last day.
void BM_Takings_Shift(benchmark::State& state) {
    const ReportFilters f = lastDays(int(state.range(0)));
    const TakingsPeriod period =
        TakingsPeriod::moments(QDateTime(f.start, QTime(0, 0, 0)), QDateTime(f.end, QTime(23, 59, 59)));
    measureStatements(state, QList<ReportRun>{ShiftSales(period), ShiftRecharges(period)} +
                                 TakingsQueries(period, kAllOperators));
}

// 员工提成统计 for every employee, then the lines of employee 1.
void BM_Commission_Summary(benchmark::State& state) {
    const ReportFilters f = lastDays(int(state.range(0)));
    measureStatements(state, {CommissionSummary(std::nullopt, f.start, f.end)});
}

void BM_Commission_Lines(benchmark::State& state) {
    const ReportFilters f = lastDays(int(state.range(0)));
    measureStatements(state, {CommissionLines(1, QString(), f.start, f.end)});
}

}  // namespace

BENCHMARK(BM_Takings_Overall)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Takings_Summary)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Takings_Shift)->Arg(1)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commission_Summary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commission_Lines)->Arg(30)->Unit(benchmark::kMillisecond);
