// What the consumption page reads when the cashier types a card number and
// presses Enter: the member with the card's state, the level's factor and the
// number of sales, then the member's sales, then the lines of the sale the
// cursor lands on. Each is also run as the same statement through the raw
// engine (counters raw_us, ratio).

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "sales/consumption_page.h"

namespace {

const QString& cycle(const QStringList& values, int i) {
    return values[i % values.size()];
}

const char* const kMemberSelect =
    "select h.hykh,h.hyxm,h.klx,h.klxmc,h.kmc,h.hyjf,h.hyje,h.knje,"
    " trim(coalesce(h.yddh,''))||'  '||trim(coalesce(h.gddh,'')) as phones,"
    " h.lxdz,h.dwzy,h.zjlx,h.zjhm,h.dzyj,h.qtxx,h.bzxx,"
    " case when trim(h.klx)='0' then (select kzt from hyzkk where hykh=h.hykh limit 1)"
    "  else (select kzt from hyczk where hykh=h.hykh limit 1) end as kzt,"
    " (select zkl from zkk where kmc=h.kmc limit 1) as zkl,"
    " (select count(*) from xfxx where hykh=h.hykh) as salecount"
    " from hyxx h where h.hykh=?";

void BM_Consumption_FindMember(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    RawQuery raw(RawDb(), kMemberSelect);
    MeasureAgainstRaw(
        state, [&](int i) { return FindMemberByCard(db, cycle(s.cards, i)) ? 1 : 0; }, raw,
        [&](int i) { return Utf8({cycle(s.cards, i)}); });
}

void BM_Consumption_MemberSales(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    RawQuery raw(RawDb(),
                 "select id,hykh,xfrq,xfje,sdjf,bz,czy,xj,czk,xyk,djq from xfxx where hykh=? order by id");
    MeasureAgainstRaw(
        state, [&](int i) { return MemberSales(db, cycle(s.cards, i)).size(); }, raw,
        [&](int i) { return Utf8({cycle(s.cards, i)}); });
}

void BM_Consumption_SaleLines(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    const BenchSamples& s = Samples();
    RawQuery raw(RawDb(),
                 "select a.spid,b.spmc,a.dj,a.dzl,a.zhje,a.sl,a.hjje from xfsp a left join sp b on b.id=a.spid"
                 " where a.xfid=?");
    MeasureAgainstRaw(
        state, [&](int i) { return SaleLines(db, cycle(s.saleIds, i)).size(); }, raw,
        [&](int i) { return Utf8({cycle(s.saleIds, i)}); });
}

}  // namespace

BENCHMARK(BM_Consumption_FindMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Consumption_MemberSales)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Consumption_SaleLines)->Unit(benchmark::kMicrosecond);
