/*
 * Shared helpers for the benchmarks: the database directory, two connections to the same file
 * opened lazily once per run (one through TDataModule5, one raw sqlite3), fixed-seed samples drawn
 * from that file, a statement run through the raw C API, a timing loop that sets our call against
 * the raw engine here and in a separate engine process, and memory figures read from /proc. Each
 * opener keeps its handle in a function-local static built on first use from BenchDatabaseDir(),
 * so SetBenchDatabaseDir must run before the first call to BenchDb, RawDb, Samples or
 * MeasureAgainstRaw. A later change of directory does not reach handles that are already open.
 */
#include "bench/bench_support.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "bench/raw_rows.h"
#include "core/data_module.h"

namespace {

// Empty until --db=DIR is given; while it is empty, BenchDatabaseDir falls back to the environment
// variable or the default.
QString g_dir;

QString defaultDir() {
    const QString fromEnvironment = qEnvironmentVariable("XINGLAN_BENCH_DB");
    return fromEnvironment.isEmpty() ? QStringLiteral("/tmp/xinglan-bench") : fromEnvironment;
}

// Reads column 0 of every row as UTF-8 text, up to the first step that is not a row. A statement
// that fails to prepare throws instead of returning an empty list.
QStringList column(sqlite3* db, const char* sql) {
    QStringList values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                    sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    return values;
}

// Takes the list by value and shuffles that copy, then cuts it down to count. Example: 5000 cards
// with count 2000 give 2000 cards in random order. A list shorter than count comes back whole,
// only shuffled.
QStringList sample(QStringList values, int count, std::mt19937& random) {
    std::shuffle(values.begin(), values.end(), random);
    if (values.size() > count) values.resize(count);
    return values;
}

// Finds the line that starts with "field:". stod skips the spaces and stops at " kB", so "VmHWM:
// 204800 kB" gives 204800 / 1024 = 200 MB. If the field is absent, the result is 0.
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;  // kB
    }
    return 0;
}

}  // namespace

void SetBenchDatabaseDir(const QString& dir) {
    g_dir = dir;
}

QString BenchDatabaseDir() {
    return g_dir.isEmpty() ? defaultDir() : g_dir;
}

bool BenchDatabaseReady() {
    const QString path = QDir(BenchDatabaseDir()).absoluteFilePath(TDataModule5::databaseFileName());
    if (QFileInfo::exists(path)) return true;
    std::fprintf(stderr, "No database at %s.\nMake one first: xinglan-gen --out %s  (or pass --db=DIR)\n",
                 qPrintable(path), qPrintable(BenchDatabaseDir()));
    return false;
}

// The initializer throws if open fails. Because the static then counts as not yet initialized, the
// next call tries to open the file again.
TDataModule5& BenchDb() {
    static std::unique_ptr<TDataModule5> db = [] {
        auto module = std::make_unique<TDataModule5>(BenchDatabaseDir());
        if (!module->open()) throw std::runtime_error(module->lastError().toStdString());
        return module;
    }();
    return *db;
}

// Opened read-write without SQLITE_OPEN_CREATE, so a missing file is an error rather than a new
// empty database. The 5000 ms busy timeout makes a lock held by another connection wait up to 5 s
// before a call fails.
sqlite3* RawDb() {
    static sqlite3* db = [] {
        sqlite3* handle = nullptr;
        const QByteArray path =
            QDir(BenchDatabaseDir()).absoluteFilePath(TDataModule5::databaseFileName()).toUtf8();
        if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(handle));
        }
        sqlite3_busy_timeout(handle, 5000);
        return handle;
    }();
    return db;
}

const BenchSamples& Samples() {
    static const BenchSamples samples = [] {
        // With a fixed seed, the same file gives the same samples on every run. The draws share
        // this one generator, so reordering them changes every later sample.
        std::mt19937 random(20111228);
        sqlite3* db = RawDb();
        BenchSamples s;
        s.cards = sample(column(db, "select hykh from hyxx"), 2000, random);
        s.names = sample(column(db, "select hyxm from hyxx"), 2000, random);
        // Prefixes are cut from cards already sampled, so each prefix belongs to at least one
        // existing card.
        for (const QString& card : sample(s.cards, 200, random)) s.cardPrefixes << card.left(6);
        for (const QString& name : sample(s.names, 200, random)) s.namePrefixes << name.left(2);
        s.surnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("赵"),
                      QStringLiteral("孙")};
        // Sales of random members, spread over the years.
        s.saleIds = column(db, "select id from xfxx where rowid % 997 = 0");
        s.saleIds = sample(s.saleIds, 2000, random);
        return s;
    }();
    return samples;
}

RawQuery::RawQuery(sqlite3* db, std::string sql) : m_db(db), m_sql(std::move(sql)) {}

RawQuery::~RawQuery() {
    sqlite3_finalize(m_cached);
}

// With preparedOnce, the statement is prepared on the first call, kept in m_cached and reset after
// each run. Otherwise it is prepared and finalized within this call.
int RawQuery::run(const std::vector<std::string>& params, bool preparedOnce) {
    sqlite3_stmt* statement = preparedOnce ? m_cached : nullptr;
    if (!statement) {
        if (sqlite3_prepare_v2(m_db, m_sql.c_str(), int(m_sql.size()), &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " -- " + m_sql);
        }
        if (preparedOnce) m_cached = statement;
    }
    for (int i = 0; i < int(params.size()); ++i) {
        // SQLITE_STATIC binds without copying. That works here because params outlives every step,
        // and every step happens inside this call.
        sqlite3_bind_text(statement, i + 1, params[i].data(), int(params[i].size()), SQLITE_STATIC);
    }
    int rc = SQLITE_OK;
    const int rows = ReadRawRows(statement, m_scratch, &rc);
    // Any end other than SQLITE_DONE (an error or a busy timeout) throws with the statement text
    // appended.
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " -- " + m_sql);
    if (preparedOnce) {
        sqlite3_reset(statement);
    } else {
        sqlite3_finalize(statement);
    }
    return rows;
}

std::vector<std::string> Utf8(const QVariantList& params) {
    std::vector<std::string> values;
    values.reserve(params.size());
    for (const QVariant& p : params) values.push_back(p.toString().toStdString());
    return values;
}

double CpuMicroseconds() {
    timespec now{};
    // Counts only this thread's processor time. The engine process's work is therefore not in it;
    // its time comes from the number that process reports back.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

namespace {

// The process of the engine alone, started once for the whole run on the
// same file, fed one statement at a time.
class EngineAlone final {
public:
    // Never destroyed: the process ends when ours does and its input closes.
    static EngineAlone& instance() {
        static EngineAlone* alone = new EngineAlone;
        return *alone;
    }
    void prepare(const std::string& sql) {
        // The same SQL as the previous call is not sent again, so the engine process keeps its
        // prepared statement across benchmarks that share a query.
        if (sql == m_sql) return;
        m_sql = sql;
        const std::string answer = ask("P " + hex(sql));
        if (answer != "ok") throw std::runtime_error("engine alone: " + answer + " -- " + sql);
    }
    // Processor microseconds of one run, prepared once or for this call.
    double run(const std::vector<std::string>& params, bool preparedOnce) {
        // Requests are one line each: "R" runs the statement prepared once, "Q" prepares it for
        // this call, and each parameter follows as hex. The answer is a microsecond count or a
        // line that starts with "error".
        std::string line = preparedOnce ? "R" : "Q";
        for (const std::string& p : params) line += " " + hex(p);
        const std::string answer = ask(line);
        if (answer.rfind("error", 0) == 0) throw std::runtime_error("engine alone: " + answer + " -- " + m_sql);
        return std::stod(answer);
    }

private:
    EngineAlone() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(XINGLAN_ENGINE_ALONE),
                        {QDir(BenchDatabaseDir()).absoluteFilePath(TDataModule5::databaseFileName())});
        if (!m_process.waitForStarted()) throw std::runtime_error("engine alone: " + m_process.errorString().toStdString());
    }
    static std::string hex(const std::string& bytes) {
        // An empty parameter is sent as "-" because its hex would be empty, and the field would
        // vanish between the spaces.
        if (bytes.empty()) return "-";
        return QByteArray::fromStdString(bytes).toHex().toStdString();
    }
    std::string ask(const std::string& line) {
        m_process.write(QByteArray::fromStdString(line + "\n"));
        // Waits with no timeout until a whole line has arrived. If the process has ended,
        // waitForReadyRead returns false and this throws.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(-1)) throw std::runtime_error("engine alone: it ended");
        }
        return m_process.readLine().trimmed().toStdString();
    }

    QProcess m_process;
    std::string m_sql;
};

}  // namespace

void MeasureAgainstRaw(benchmark::State& state, const std::function<int(int)>& ours, RawQuery& raw,
                       const std::function<std::vector<std::string>(int)>& rawParams) {
    // Each iteration runs ours, the raw statement prepared per call and
    // prepared once, here and in the engine's own process, on the same
    // sample: a change of load on the machine weighs on all of them alike
    // and cannot flip a ratio. The one that runs first on a sample reads its
    // pages cold, so the order turns with every iteration. Only our part is
    // in the benchmark's own time.
    EngineAlone& alone = EngineAlone::instance();
    alone.prepare(raw.sql());
    int i = 0;
    qint64 rows = 0;
    double oursUs = 0, rawUs = 0, rawOnceUs = 0, aloneUs = 0, aloneOnceUs = 0;
    for (auto _ : state) {
        // The benchmark clock runs only inside runOurs. It is paused here and resumed at the end
        // of the iteration, because the loop expects it running at each iteration boundary.
        state.PauseTiming();
        const std::vector<std::string> params = rawParams(i);
        const auto runOurs = [&] {
            state.ResumeTiming();
            const double started = CpuMicroseconds();
            rows += ours(i);
            oursUs += CpuMicroseconds() - started;
            state.PauseTiming();
        };
        const auto runRaw = [&](bool preparedOnce, double& total) {
            const double started = CpuMicroseconds();
            raw.run(params, preparedOnce);
            total += CpuMicroseconds() - started;
        };
        const std::function<void()> runs[] = {
            runOurs,
            [&] { runRaw(false, rawUs); },
            [&] { runRaw(true, rawOnceUs); },
            [&] { aloneUs += alone.run(params, false); },
            [&] { aloneOnceUs += alone.run(params, true); },
        };
        constexpr int kRuns = int(std::size(runs));
        // Rotates the start of the order: iteration 0 runs 0,1,2,3,4 and iteration 1 runs
        // 1,2,3,4,0, so each of the five goes first once every five iterations.
        for (int k = 0; k < kRuns; ++k) runs[(i + k) % kRuns]();
        ++i;
        state.ResumeTiming();
    }
    // The max(i, 1) keeps the averages finite when no iteration ran.
    const int calls = std::max(i, 1);
    state.counters["rows"] = double(rows) / calls;
    state.counters["ours_us"] = oursUs / calls;
    state.counters["raw_us"] = rawUs / calls;
    state.counters["raw_once_us"] = rawOnceUs / calls;
    state.counters["alone_us"] = aloneUs / calls;
    state.counters["alone_once_us"] = aloneOnceUs / calls;
    // The ratio compares totals over the same samples. For example, ours 150 µs against raw 100 µs
    // gives 1.5. The 1e-9 floor keeps a zero raw time from dividing by zero.
    state.counters["ratio"] = oursUs / std::max(rawUs, 1e-9);
    state.counters["ratio_once"] = oursUs / std::max(rawOnceUs, 1e-9);
    state.counters["ratio_alone"] = oursUs / std::max(aloneUs, 1e-9);
    state.counters["ratio_alone_once"] = oursUs / std::max(aloneOnceUs, 1e-9);
}

double VmHwmMb() {
    return statusMb("VmHWM");
}

double VmRssMb() {
    return statusMb("VmRSS");
}

void ResetPeakMemory() {
    // On Linux, writing "5" to clear_refs resets the peak resident size (VmHWM) to the current
    // one.
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
}
