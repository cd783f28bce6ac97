#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;
class TDataModule5;

// Where the generated Member.dat lives: --db=DIR, else $XINGLAN_BENCH_DB,
// else /tmp/xinglan-bench.
void SetBenchDatabaseDir(const QString& dir);
QString BenchDatabaseDir();
bool BenchDatabaseReady();  // prints how to make the file when it is missing

// One connection through our data module and one through the raw engine, on
// the same file, opened once for the whole run.
TDataModule5& BenchDb();
sqlite3* RawDb();

// Values taken from the database at random (fixed seed), so that each
// iteration looks up a different member, as an operator would.
struct BenchSamples {
    QStringList cards;
    QStringList names;
    QStringList cardPrefixes;  // the first 6 of 8 digits: about a hundred cards
    QStringList namePrefixes;  // surname and first given character
    QStringList surnames;
    QStringList saleIds;
};
const BenchSamples& Samples();

// The same statement through the raw C API: bound as text, every column of
// every row read. "Once" keeps the statement prepared across calls (what the
// engine can do at best); otherwise it is prepared for each call, as our
// layer does.
class RawQuery final {
public:
    RawQuery(sqlite3* db, std::string sql);
    ~RawQuery();
    RawQuery(const RawQuery&) = delete;
    RawQuery& operator=(const RawQuery&) = delete;

    int run(const std::vector<std::string>& params, bool preparedOnce);  // rows read
    const std::string& sql() const { return m_sql; }

private:
    sqlite3* m_db;
    std::string m_sql;
    struct sqlite3_stmt* m_cached = nullptr;
    std::string m_scratch;
};

std::vector<std::string> Utf8(const QVariantList& params);

// Processor time of this thread: other work on the machine does not count.
double CpuMicroseconds();

// Times `ours` in the benchmark loop and, interleaved with it in every
// iteration on the same sample (in an order that turns from one iteration to
// the next), the raw statement prepared each call and prepared once in this
// process, and the same two in a process of the engine alone
// (xinglan-engine-alone, which links nothing but SQLite); reports per call,
// in processor time: ours_us, raw_us, raw_once_us, alone_us, alone_once_us,
// and the ratios of our time over each (ratio, ratio_once, ratio_alone,
// ratio_alone_once).
void MeasureAgainstRaw(benchmark::State& state, const std::function<int(int)>& ours, RawQuery& raw,
                       const std::function<std::vector<std::string>(int)>& rawParams);

// Process memory from /proc/self/status, in MB.
double VmHwmMb();
double VmRssMb();
void ResetPeakMemory();  // VmHWM back to the current RSS
