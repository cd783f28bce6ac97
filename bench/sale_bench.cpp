// The cashier's sale: finding the goods, settling a three-line sale,
// deleting one and recording a count-card use, on a shop's years of data
// (the member lookup is in consumption_page_bench.cpp). The settlement, the
// deletion and the count-card use write to the file: run them on a copy. They are measured against the very statements
// they ran (recorded from our connection, values in place), replayed through
// the raw engine in the same iteration on the same data; times are
// wall-clock, since a commit waits for the disk.

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

#include "bench/bench_support.h"
#include "bench/replay_support.h"
#include "bench/sale_bench_support.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "members/member_ops.h"
#include "sales/count_card_sale.h"
#include "sales/goods_pricing.h"
#include "sales/sale_entry.h"
#include "sales/settlement.h"

namespace {

const QString& cycle(const QStringList& values, int i) {
    return values[i % values.size()];
}

std::string goodsSelect(const QString& where) {
    return "select id,spmc,jm,dw,dj,sl,dzl,tclb,tcje from sp where " + where.toStdString() + " order by id";
}

QStringList column(const QString& sql) {
    QStringList values;
    for (const SqlRow row : BenchDb().OpenSQL(sql)) values << row.value(0).toString();
    return values;
}

// The goods search of the sale windows, by short code (one or two letters of
// jm, either case) or by the first character of a name.
void BM_Goods_SearchShortCode(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    QStringList codes;
    for (const QString& code : column(QStringLiteral("select jm from sp where jm<>'' order by id")))
        codes << code.left(1 + codes.size() % 2).toLower();
    const PrefixCondition id = StartsWith(QStringLiteral("id"), codes.first());
    const PrefixCondition jm = StartsWith(QStringLiteral("jm"), codes.first());
    RawQuery raw(RawDb(), goodsSelect(QStringLiteral("(%1) or (%2)").arg(id.sql, jm.sql)));
    MeasureAgainstRaw(
        state, [&](int i) { return SearchSaleGoods(db, cycle(codes, i), false).size(); }, raw,
        [&](int i) {
            return Utf8(StartsWith(QStringLiteral("id"), cycle(codes, i)).params +
                        StartsWith(QStringLiteral("jm"), cycle(codes, i)).params);
        });
}

void BM_Goods_SearchName(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    QStringList names;
    for (const QString& name : column(QStringLiteral("select spmc from sp order by id"))) names << name.left(1);
    RawQuery raw(RawDb(), goodsSelect(StartsWith(QStringLiteral("spmc"), names.first()).sql));
    MeasureAgainstRaw(
        state, [&](int i) { return SearchSaleGoods(db, cycle(names, i), true).size(); }, raw,
        [&](int i) { return Utf8(StartsWith(QStringLiteral("spmc"), cycle(names, i)).params); });
}

void BM_Sales_Settle3Lines(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    matchDurability();
    const QStringList cards = BenchBuyers();
    const QDateTime now = BenchSaleMoment();
    BenchSale sale;
    QString id;
    measureAgainstReplay(state, {.setup = [&](int i) { sale = BenchSaleFor(db, cycle(cards, i), i); },
                                 .ours = [&](int) { id = BenchSettle(db, sale, now); },
                                 .between = [&](int) { BenchRemoveSale(db, id); },
                                 .after = [&](int) { BenchRemoveSale(db, id); }});
}

void BM_Sales_DeleteSale(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    matchDurability();
    const QStringList cards = BenchBuyers();
    const QDateTime now = BenchSaleMoment();
    BenchSale sale;
    QString id;
    measureAgainstReplay(state, {.setup =
                                     [&](int i) {
                                         sale = BenchSaleFor(db, cycle(cards, i), i);
                                         id = BenchSettle(db, sale, now);
                                     },
                                 .ours = [&](int) { BenchRemoveSale(db, id); },
                                 .between = [&](int) { BenchSettle(db, sale, now); }});
}

// Count-card members with uses left, and the goods they use.
QStringList countCards() {
    QStringList cards = column(QStringLiteral(
        "select a.hykh from hyxx a join hyczk b on b.hykh=a.hykh where a.klx='2' and b.kzt='可用' and a.knje>=3"
        " and a.id % 29 = 0"));
    std::shuffle(cards.begin(), cards.end(), std::mt19937(20111228));
    return cards;
}

// Takes a count-card use back out of the file: the sale, its line and its
// record, and the uses onto the card again.
void removeUse(TDataModule5& db, const QString& id, const QString& card, qint64 uses) {
    Transaction tx(db);
    if (!(db.RunSQL(QStringLiteral("delete from xfsp where xfid=?"), {id}) &&
          db.RunSQL(QStringLiteral("delete from xfbd where xfid=?"), {id}) &&
          db.RunSQL(QStringLiteral("delete from xfxx where id=?"), {id}) &&
          db.RunSQL(QStringLiteral("update hyxx set knje=knje+? where hykh=?"), {double(uses), card}) &&
          db.RunSQL(QStringLiteral("update hyczk set dqje=dqje+? where hykh=?"), {double(uses), card}) && tx.commit()))
        throw std::runtime_error(db.lastError().toStdString());
}

void BM_Sales_CountCardUse(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    matchDurability();
    const QStringList cards = countCards();
    const QStringList goods = column(QStringLiteral("select id from sp order by id"));
    const QDateTime now = BenchSaleMoment();
    CountCardUse use;
    QString id;
    const auto undo = [&](int) { removeUse(db, id, use.cardNo, use.uses); };
    measureAgainstReplay(state, {.setup = [&](int i) { use = {cycle(cards, i), cycle(goods, i), 1 + i % 3, {}}; },
                                 .ours =
                                     [&](int) {
                                         const CountCardResult r = RecordCountCardUse(db, use, QStringLiteral("bench"), now);
                                         if (!r.outcome) throw std::runtime_error(r.outcome.displayText().toStdString());
                                         id = r.saleId;
                                     },
                                 .between = undo,
                                 .after = undo});
}

}  // namespace

BENCHMARK(BM_Goods_SearchShortCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Goods_SearchName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sales_Settle3Lines)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Sales_DeleteSale)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Sales_CountCardUse)->Unit(benchmark::kMillisecond)->UseManualTime();
