// The member statistics on a shop's 100,000 members: the count per group
// that feeds the chart, ours against the raw engine in turn (and, for the
// count per level, the same statement kept off the card index), the chart
// drawn from it, and the member list of one card type and level.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QWidget>

#include <memory>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "reports/member_chart.h"
#include "reports/member_statistics.h"

namespace {

// The file as the program opens it, with the card index of the upgrade path.
TDataModule5& statisticsDb() {
    static const bool upgraded = UpgradeSchema(BenchDb()).isOk();
    (void)upgraded;
    return BenchDb();
}

// The statement MemberChartGroups runs for the level.
const QString kCountPerLevel = QStringLiteral(
    "select sum(n) as sl, gy from (select count(*) as n, coalesce(kmc,'') as gy from hyxx group by klxmc, "
    "kmc)"
    " group by gy order by gy");

double rawMs(RawQuery& raw) {
    const double start = CpuMicroseconds();
    raw.run({}, false);
    return (CpuMicroseconds() - start) / 1000;
}

// The groups only, ours against the raw statement; for the level the same
// statement with the index kept out shows what the index saves.
void BM_MemberStats_CountPerLevel(benchmark::State& state) {
    TDataModule5& db = statisticsDb();
    RawQuery raw(RawDb(), kCountPerLevel.toStdString());
    QString unindexed = kCountPerLevel;
    unindexed.replace(QStringLiteral("from hyxx"), QStringLiteral("from hyxx not indexed"));
    RawQuery withoutIndex(RawDb(), unindexed.toStdString());
    double withoutMs = 0;
    int calls = 0;
    MeasureAgainstRaw(
        state, [&](int) { return int(MemberChartGroups(db, MemberChartBy::Level)->size()); }, raw,
        [&](int) {
            // Outside our timed part: runs while the harness prepares the raw call.
            withoutMs += rawMs(withoutIndex);
            ++calls;
            return std::vector<std::string>{};
        });
    state.counters["raw_no_index_ms"] = withoutMs / std::max(calls, 1);
}
BENCHMARK(BM_MemberStats_CountPerLevel)->Unit(benchmark::kMillisecond)->Iterations(20);

// 统计 as the operator waits for it: the groups read and the chart drawn
// and painted at the window's size. Argument: level, birth date, card type,
// occupation.
void BM_MemberStats_Chart(benchmark::State& state) {
    TDataModule5& db = statisticsDb();
    const auto by = MemberChartBy(state.range(0));
    const std::unique_ptr<MemberChart> made(CreateMemberChart(nullptr));
    if (!made) {
        state.SkipWithError("the charts module cannot be loaded");
        return;
    }
    MemberChart& chart = *made;
    chart.widget()->resize(960, 520);
    qint64 bars = 0;
    double queryUs = 0, drawUs = 0;
    for (auto _ : state) {
        const double start = CpuMicroseconds();
        const QList<ChartGroup> groups = *MemberChartGroups(db, by);
        const double read = CpuMicroseconds();
        chart.showGroups(ChartByText(by), groups);
        benchmark::DoNotOptimize(chart.picture());
        drawUs += CpuMicroseconds() - read;
        queryUs += read - start;
        bars = groups.size();
    }
    const double n = std::max<double>(1, double(state.iterations()));
    state.counters["bars"] = double(bars);
    state.counters["query_ms"] = queryUs / n / 1000;
    state.counters["draw_ms"] = drawUs / n / 1000;
}
BENCHMARK(BM_MemberStats_Chart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

// The list of one card type and level over the last year of joining.
void BM_MemberStats_List(benchmark::State& state) {
    TDataModule5& db = statisticsDb();
    ReportFilters f;
    f.cardType = QStringLiteral("储值卡");
    f.end = QDate::fromString(db.OpenSQL(QStringLiteral("select max(jrrq) from hyxx")).scalar().toString(),
                              QStringLiteral("yyyy-MM-dd"));
    f.start = f.end.addYears(-1);
    const ReportRun run = MemberList(f, QStringLiteral("金卡会员"));
    RawQuery raw(RawDb(), run.sql.toStdString());
    const std::vector<std::string> params = Utf8(run.params);
    MeasureAgainstRaw(
        state, [&](int) { return db.OpenSQL(run.sql, run.params).size(); }, raw, [&](int) { return params; });
}
BENCHMARK(BM_MemberStats_List)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
