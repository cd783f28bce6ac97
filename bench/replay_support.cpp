#include "bench/replay_support.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/data_module.h"

namespace {

// Every statement our connection runs while recording, with its values.
class Recorder final {
public:
    explicit Recorder(TDataModule5& db)
        : m_handle(static_cast<sqlite3*>(*static_cast<sqlite3**>(db.connection().driver()->handle().data()))) {}

    void start() {
        m_statements.clear();
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &Recorder::trace, this);
    }
    void stop() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    const std::vector<std::string>& statements() const { return m_statements; }

private:
    static int trace(unsigned, void* self, void* statement, void* text) {
        // A trigger's start is reported with the statement that fired it and
        // a comment naming the trigger: that statement is recorded already,
        // and the raw side's own triggers do the trigger's work.
        if (text && std::strncmp(static_cast<const char*>(text), "--", 2) == 0) return 0;
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::strncmp(sql, "--", 2) != 0) static_cast<Recorder*>(self)->m_statements.emplace_back(sql);
        sqlite3_free(sql);
        return 0;
    }

    sqlite3* m_handle;
    std::vector<std::string> m_statements;
};

// The recorded statements through the raw engine, each prepared, stepped to
// the end with every column read, and finalised.
void replay(sqlite3* db, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) sqlite3_column_text(statement, c);
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db) + (": " + sql));
    }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The raw engine commits the way our connection does, and knows the SQL
// functions our statements use.
void matchDurability() {
    const QString synchronous = BenchDb().OpenSQL(QStringLiteral("pragma synchronous")).scalar().toString();
    sqlite3_exec(RawDb(), ("pragma synchronous=" + synchronous.toStdString()).c_str(), nullptr, nullptr, nullptr);
    AddSqlFunctions(RawDb());
}

void measureAgainstReplay(benchmark::State& state, const RecordedRun& run) {
    Recorder recorder(BenchDb());
    double ours = 0, raw = 0;
    int i = 0;
    for (auto _ : state) {
        run.setup(i);
        recorder.start();
        auto start = std::chrono::steady_clock::now();
        run.ours(i);
        const double o = secondsSince(start);
        recorder.stop();
        state.SetIterationTime(o);
        ours += o;
        run.between(i);
        start = std::chrono::steady_clock::now();
        replay(RawDb(), recorder.statements());
        raw += secondsSince(start);
        run.after(i);
        ++i;
    }
    state.counters["statements"] = double(recorder.statements().size());
    state.counters["raw_us"] = raw / std::max(i, 1) * 1e6;
    state.counters["ratio"] = ours / raw;
}
