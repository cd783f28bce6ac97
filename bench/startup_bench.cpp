// From starting the program to the first page: opening Member.dat and the
// statements the main window runs at start-up (operator list, daily reminder
// switch, expiry of cards).

#include <benchmark/benchmark.h>

#include <QDate>

#include <sqlite3.h>

#include <stdexcept>

#include "members/card_expiry.h"
#include "core/data_module.h"
#include "core/login.h"
#include "bench/bench_support.h"

namespace {

QDate lastBusinessDay() {
    const SqlRows rows = BenchDb().OpenSQL(QStringLiteral("select max(id) from xfxx"));
    return QDate::fromString(rows.scalar().toString().left(8), QStringLiteral("yyyyMMdd"));
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void rawOpenAndClose(const QByteArray& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    RawQuery check(db, "select count(*) from sqlite_master where type='table' and name='hyxx'");
    check.run({}, false);
    exec(db, "pragma journal_mode=delete");
    exec(db, "pragma synchronous=full");
    exec(db, "pragma foreign_keys=off");
    sqlite3_close(db);
}

void rawExpire(sqlite3* db, const std::string& today) {
    exec(db, "begin immediate");
    for (const char* table : {"hyczk", "hyzkk"}) {
        const std::string sql = std::string("update ") + table +
                                " set kzt='不可用' where kzt='可用' and jzzt=1 and jzrq<>'' and ?>jzrq";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, today.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    exec(db, "commit");
}

template <typename F>
double perCallUs(int calls, F&& f) {
    const double start = CpuMicroseconds();
    for (int k = 0; k < calls; ++k) f();
    return (CpuMicroseconds() - start) / calls;
}

void report(benchmark::State& state, double oursUs, double rawUs) {
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = oursUs / rawUs;
}

// Opening the file as the data module does: existence check, the member
// table check, journal settings.
void BM_Startup_OpenDatabase(benchmark::State& state) {
    const QString dir = BenchDatabaseDir();
    int calls = 0;
    const double start = CpuMicroseconds();
    for (auto _ : state) {
        TDataModule5 db(dir);
        if (!db.open()) state.SkipWithError(qPrintable(db.lastError()));
        ++calls;
    }
    const double oursUs = (CpuMicroseconds() - start) / calls;
    const QByteArray path = (dir + QLatin1Char('/') + TDataModule5::databaseFileName()).toUtf8();
    report(state, oursUs, perCallUs(calls, [&] { rawOpenAndClose(path); }));
}

// The expiry of cards at start-up: two updates that look at every card.
void BM_Startup_ExpireCards(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const QDate today = lastBusinessDay();
    int calls = 0;
    const double start = CpuMicroseconds();
    for (auto _ : state) {
        if (!ExpireCards(db, today)) state.SkipWithError(qPrintable(db.lastError()));
        ++calls;
    }
    const double oursUs = (CpuMicroseconds() - start) / calls;
    const std::string day = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    report(state, oursUs, perCallUs(calls, [&] { rawExpire(RawDb(), day); }));
}

// Everything from opening the file to the first page, but the password
// check (a deliberately slow hash).
void BM_Startup_All(benchmark::State& state) {
    const QString dir = BenchDatabaseDir();
    const QDate today = lastBusinessDay();
    for (auto _ : state) {
        TDataModule5 db(dir);
        if (!db.open()) state.SkipWithError(qPrintable(db.lastError()));
        benchmark::DoNotOptimize(OperatorNames(db));
        benchmark::DoNotOptimize(db.OpenSQL(QStringLiteral("select * from mrtx")));
        if (!ExpireCards(db, today)) state.SkipWithError(qPrintable(db.lastError()));
    }
}

}  // namespace

BENCHMARK(BM_Startup_OpenDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_ExpireCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Startup_All)->Unit(benchmark::kMillisecond);
