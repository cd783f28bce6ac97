/*
 * Builds the inputs for settlement benchmarks: a shuffled list of member cards, a three-line sale
 * for a card, a moment after the newest recorded sale, and wrappers that settle or delete a sale
 * and throw on a refused outcome. Card and goods lists are read through BenchDb, while sales are
 * built and settled on the caller's data module.
 */
#include "bench/sale_bench_support.h"

#include <QDate>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "sales/goods_pricing.h"

namespace {

// Returns the first column of every row as strings.
QStringList column(const QString& sql) {
    QStringList values;
    for (const SqlRow row : BenchDb().OpenSQL(sql)) values << row.value(0).toString();
    return values;
}

}  // namespace

QStringList BenchBuyers() {
    QStringList cards = column(QStringLiteral(
        "select a.hykh from hyxx a join hyzkk b on b.hykh=a.hykh where a.klx='0' and b.kzt='可用' and a.id % 97 = 0"));
    cards += column(QStringLiteral(
        "select a.hykh from hyxx a join hyczk b on b.hykh=a.hykh where a.klx='1' and b.kzt='可用' and a.id % 97 = 0"));
    // The fixed seed keeps the buyer order the same on every run.
    std::shuffle(cards.begin(), cards.end(), std::mt19937(20111228));
    return cards;
}

BenchSale BenchSaleFor(TDataModule5& db, const QString& card, int i) {
    // Read once per process; sale i takes goods 3i to 3i+2 modulo the list size, e.g. with 10
    // goods sale 4 takes entries 2, 3 and 4.
    static const QStringList goods = column(QStringLiteral("select id from sp order by id"));
    BenchSale s{{card, {}, QStringLiteral("10"), QStringLiteral("bench")}, {}};
    for (int k = 0; k < 3; ++k) {
        SaleLine line;
        // Line k gets quantity 1+k, so the three lines hold 1, 2 and 3 units.
        PriceLine(SaleGoodsFromRow(SearchSaleGoods(db, goods[(i * 3 + k) % goods.size()], false).first()), 1 + k,
                  QStringLiteral("0.9"), &line);
        PendingCommission c;
        c.lineId = s.entry.addLine(line);
        c.yg = 1;
        c.tcje = 5;
        c.spid = line.spid;
        c.sl = line.sl;
        c.xfje = line.zhje;
        c.rq = QDate::currentDate();
        s.entry.addCommission(c);
    }
    // The amount tendered equals the lines' total.
    s.request.amountText = FormatNumber(s.entry.lineTotal());
    return s;
}

QDateTime BenchSaleMoment() {
    const QString newest = BenchDb().OpenSQL(QStringLiteral("select max(id) as id from xfxx")).scalar().toString();
    // Sale ids begin with yyyyMMdd, so the moment is 10:00 on the day after the newest sale.
    return QDateTime(QDate::fromString(newest.left(8), QStringLiteral("yyyyMMdd")).addDays(1), QTime(10, 0));
}

QString BenchSettle(TDataModule5& db, const BenchSale& s, const QDateTime& now) {
    const SaleResult r = SettleSale(db, s.request, s.entry, PlanSale(db, s.request, s.entry), std::nullopt,
                                    QStringLiteral("bench"), now);
    if (!r.outcome) throw std::runtime_error(r.outcome.displayText().toStdString());
    return r.saleId;
}

void BenchRemoveSale(TDataModule5& db, const QString& id) {
    const Outcome removed = DeleteSale(db, id);
    if (!removed) throw std::runtime_error(removed.displayText().toStdString());
}
