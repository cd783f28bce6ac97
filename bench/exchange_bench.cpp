// A member taking two gifts for points on a shop's years of data. It writes
// to the file (and takes the gifts back after each run): run it on a copy.

#include <benchmark/benchmark.h>

#include <QDate>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "bench/bench_support.h"
#include "bench/replay_support.h"
#include "core/data_module.h"
#include "points/gift_exchange.h"

namespace {

// The gifts of up to 3000 points, and the discount-card members with points
// enough for any two of them.
const SqlRows& giftRows() {
    static const SqlRows rows =
        BenchDb().OpenSQL(QStringLiteral("select id from dhsp where dhjf<=3000 order by id"));
    return rows;
}

QStringList collectors() {
    QStringList cards;
    for (const SqlRow row : BenchDb().OpenSQL(QStringLiteral(
             "select a.hykh from hyxx a join hyzkk b on b.hykh=a.hykh where a.klx='0' and b.kzt='可用'"
             " and a.hyjf>=6000 order by a.hykh")))
        cards << row.text(QStringLiteral("hykh"));
    if (cards.isEmpty() || giftRows().size() < 2)
        throw std::runtime_error("no members with 6000 points, or no gifts");
    std::shuffle(cards.begin(), cards.end(), std::mt19937(20111228));
    return cards;
}

// Two different gifts, one piece each.
QList<ExchangeLine> twoGifts(int i) {
    const SqlRows& gifts = giftRows();
    QList<ExchangeLine> lines;
    for (int k = 0; k < 2; ++k) {
        ExchangeLine line;
        const Outcome chosen =
            ChooseExchangeLine(BenchDb(), lines, gifts.row((i * 2 + k) % gifts.size()), 1, &line);
        if (!chosen) throw std::runtime_error(chosen.displayText().toStdString());
        lines << line;
    }
    return lines;
}

void check(const Outcome& outcome) {
    if (!outcome) throw std::runtime_error(outcome.displayText().toStdString());
}

void save(const QString& card, const QList<ExchangeLine>& lines) {
    check(SaveExchange(BenchDb(), card, lines, QStringLiteral("bench"), QDate::currentDate(), nullptr));
}

// Takes back the member's newest n exchanges (what the iteration added).
void takeBack(const QString& card, int n) {
    const SqlRows newest = BenchDb().OpenSQL(
        QStringLiteral("select id from dhspjl where hykh=? order by id desc limit ?"), {card, n});
    for (const SqlRow row : newest)
        check(DeleteExchange(BenchDb(), row.integer(QStringLiteral("id")), nullptr));
}

void BM_Exchange_SaveTwoGifts(benchmark::State& state) try {
    matchDurability();
    const QStringList cards = collectors();
    QList<ExchangeLine> lines;
    QString card;
    measureAgainstReplay(state, {.setup =
                                     [&](int i) {
                                         card = cards[i % cards.size()];
                                         lines = twoGifts(i);
                                     },
                                 .ours = [&](int) { save(card, lines); },
                                 .between = [&](int) { takeBack(card, 2); },
                                 .after = [&](int) { takeBack(card, 2); }});
} catch (const std::exception& e) {
    state.SkipWithError(e.what());
}

}  // namespace

BENCHMARK(BM_Exchange_SaveTwoGifts)->Unit(benchmark::kMillisecond)->UseManualTime();
