// The operator's everyday reads on a shop's years of data: finding a member,
// the member page's search, one member's sales and the lines of one sale, the
// number of the next sale. Each is also run as the same statement through the
// raw engine (counters raw_us, ratio).

#include <benchmark/benchmark.h>

#include <QDate>

#include <sqlite3.h>

#include "core/data_module.h"
#include "bench/bench_support.h"
#include "members/member_ops.h"
#include "sales/sale_number.h"

namespace {

const QString& cycle(const QStringList& values, int i) {
    return values[i % values.size()];
}

// The member columns the member operations read (every column but the photo).
const char* const kMemberColumns =
    "id,hykh,hyxm,xmjm,xb,csrq,dwzy,yddh,gddh,dzyj,zjlx,zjhm,lxdz,qtxx,klx,klxmc,kmc,hyjf,hyje,knje,syje,"
    "zxzt,bzxx,bz,jrrq,idkh,gly,fdid,fid";

std::string memberSelect(const std::string& where) {
    return std::string("select ") + kMemberColumns + " from hyxx where " + where;
}

// The shop's "today": the day of the newest sale.
QDate lastBusinessDay() {
    const SqlRows rows = BenchDb().OpenSQL(QStringLiteral("select max(id) from xfxx"));
    return QDate::fromString(rows.scalar().toString().left(8), QStringLiteral("yyyyMMdd"));
}

void BM_Member_LoadByCard(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    RawQuery raw(RawDb(), memberSelect("hykh=?"));
    MeasureAgainstRaw(
        state, [&](int i) { return LoadMember(db, cycle(s.cards, i)).size(); }, raw,
        [&](int i) { return Utf8({cycle(s.cards, i)}); });
}

// The consumption page finds a member by the exact name.
void BM_Member_LoadByName(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    const std::string sql = memberSelect("hyxm=?");
    RawQuery raw(RawDb(), sql);
    const QString statement = QString::fromStdString(sql);
    MeasureAgainstRaw(
        state, [&](int i) { return db.OpenSQL(statement, {cycle(s.names, i)}).size(); }, raw,
        [&](int i) { return Utf8({cycle(s.names, i)}); });
}

// The member page's search; the raw statement is the one SearchMembers builds.
void searchBenchmark(benchmark::State& state, const QStringList& texts, const QString& column) {
    TDataModule5& db = BenchDb();
    const PrefixCondition shape = StartsWith(column, texts.first());
    RawQuery raw(RawDb(), memberSelect(shape.sql.toStdString()));
    MeasureAgainstRaw(
        state, [&](int i) { return SearchMembers(db, cycle(texts, i)).size(); }, raw,
        [&](int i) { return Utf8(StartsWith(column, cycle(texts, i)).params); });
}

void BM_Member_SearchCardPrefix(benchmark::State& state) {
    searchBenchmark(state, Samples().cardPrefixes, QStringLiteral("hykh"));
}

void BM_Member_SearchNamePrefix(benchmark::State& state) {
    searchBenchmark(state, Samples().namePrefixes, QStringLiteral("hyxm"));
}

// A common surname alone lists thousands of members.
void BM_Member_SearchSurname(benchmark::State& state) {
    searchBenchmark(state, Samples().surnames, QStringLiteral("hyxm"));
}

// The consumption page's list of one member's sales.
void BM_Sales_ConsumptionList(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    const QString sql = QStringLiteral("select * from xfxx where hykh=?");
    RawQuery raw(RawDb(), sql.toStdString());
    MeasureAgainstRaw(
        state, [&](int i) { return db.OpenSQL(sql, {cycle(s.cards, i)}).size(); }, raw,
        [&](int i) { return Utf8({cycle(s.cards, i)}); });
}

// The goods of the sale selected in that list.
void BM_Sales_SaleLines(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    const QString sql = QStringLiteral("select a.*,b.* from xfsp a,sp b where a.spid=b.id and a.xfid=?");
    RawQuery raw(RawDb(), sql.toStdString());
    MeasureAgainstRaw(
        state, [&](int i) { return db.OpenSQL(sql, {cycle(s.saleIds, i)}).size(); }, raw,
        [&](int i) { return Utf8({cycle(s.saleIds, i)}); });
}

// Argument 0: today, with the day's sales already in; 1: the first sale of
// the next morning, when the day has no number yet.
QDate saleDay(const benchmark::State& state) {
    return lastBusinessDay().addDays(state.range(0));
}

void BM_Sales_NextSaleId(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const QDate day = saleDay(state);
    RawQuery raw(RawDb(), "select max(id) as idm from xfxx where id >= ? and id < ?");
    const std::vector<std::string> params{day.toString(QStringLiteral("yyyyMMdd")).toStdString(),
                                          day.addDays(1).toString(QStringLiteral("yyyyMMdd")).toStdString()};
    MeasureAgainstRaw(
        state, [&](int) { return NextSaleId(db, day).isEmpty() ? 0 : 1; }, raw, [&](int) { return params; });
}

// The statement the range above replaces. The engine walks the id index
// from the top until an id matches: at once while the day has sales, through
// every sale of the years for the day's first one.
void BM_Sales_NextSaleIdByLike(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const QString pattern =
        QLatin1Char('%') + saleDay(state).toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('%');
    const QString sql = QStringLiteral("select max(id) as idm from xfxx where id like ?");
    RawQuery raw(RawDb(), sql.toStdString());
    MeasureAgainstRaw(
        state, [&](int) { return db.OpenSQL(sql, {pattern}).size(); }, raw,
        [&](int) { return Utf8({pattern}); });
}

}  // namespace

BENCHMARK(BM_Member_LoadByCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Member_LoadByName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Member_SearchCardPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Member_SearchNamePrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Member_SearchSurname)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sales_ConsumptionList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sales_SaleLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sales_NextSaleId)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1);
BENCHMARK(BM_Sales_NextSaleIdByLike)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1);
