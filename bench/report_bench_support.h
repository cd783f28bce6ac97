// Set-up shared by the report benchmarks: the file as the program opens it,
// the last day the generated shop did business, and one report statement
// measured against the raw engine.
#pragma once

#include <benchmark/benchmark.h>

#include <QDate>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "db/schema.h"
#include "reports/report_query.h"

// Report windows built for a benchmark say nothing: an export's files are
// new, so no question is asked either.
class SilentPrompter final : public Prompter {
public:
    void information(const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return true; }
};

// With the indexes and day sums of the upgrade path, as after a login.
inline TDataModule5& ReportDb() {
    static const bool upgraded = UpgradeSchema(BenchDb()).isOk();
    (void)upgraded;
    return BenchDb();
}

inline QDate LastBusinessDay() {
    static const QDate day = QDate::fromString(
        ReportDb().OpenSQL(QStringLiteral("select max(id) from xfxx")).scalar().toString().left(8),
        QStringLiteral("yyyyMMdd"));
    return day;
}

// The last `days` days the shop did business, ending on the last one.
inline ReportFilters LastDays(int days) {
    ReportFilters f;
    f.end = LastBusinessDay();
    f.start = f.end.addDays(1 - days);
    return f;
}

// Ours and the raw engine (prepared per call and prepared once) in turn,
// every iteration, in processor time.
inline void MeasureReportRun(benchmark::State& state, const ReportRun& run) {
    TDataModule5& db = ReportDb();
    RawQuery raw(RawDb(), run.sql.toStdString());
    const std::vector<std::string> params = Utf8(run.params);
    MeasureAgainstRaw(
        state, [&](int) { return db.OpenSQL(run.sql, run.params).size(); }, raw, [&](int) { return params; });
}
