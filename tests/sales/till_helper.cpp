// One till of the two-till test: sells the same small sale again and again
// to one member, through the same plan and settlement the sale entry uses,
// and prints each sale's number. Any refusal or failure is printed to stderr
// and ends it with status 1: a till never shows an error to its operator.
//
//   xinglan_till_helper [--pause=MS] [--keep-going] APPDIR TILL SALES CARD DAY [SERVER-URL]
//
// It waits for a line on stdin before the first sale, so that the test can
// start both tills' sales at the same moment. --pause is the operator's
// moment between two sales (1 ms unless given). With --keep-going a sale that
// fails is printed as "! " and its message, and the till goes on with the
// next one, as an operator would after a message; SALES 0 sells until the
// till is stopped. Every line is written out as soon as the sale is done.

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <QThread>

#include <cstdio>

#include "core/data_module.h"
#include "sales/goods_pricing.h"
#include "sales/sale_entry.h"
#include "sales/settlement.h"

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << message << Qt::endl;
    return 1;
}

bool addLine(TDataModule5& db, SaleEntry& entry, const QString& spid, qint64 quantity) {
    const SqlRows rows = SearchSaleGoods(db, spid, false);
    if (rows.isEmpty()) return false;
    SaleLine line;
    if (!PriceLine(SaleGoodsFromRow(rows.first()), quantity, QStringLiteral("1"), &line)) return false;
    entry.addLine(line);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int pauseMs = 1;
    bool keepGoing = false;
    for (int i = args.size() - 1; i > 0; --i) {
        if (args.at(i).startsWith(QLatin1String("--pause="))) {
            pauseMs = args.at(i).mid(8).toInt();
            args.removeAt(i);
        } else if (args.at(i) == QLatin1String("--keep-going")) {
            keepGoing = true;
            args.removeAt(i);
        }
    }
    if (args.size() < 6) return fail(QStringLiteral("usage: APPDIR TILL SALES CARD DAY [SERVER-URL]"));
    const QString till = args.at(2);
    const int sales = args.at(3).toInt();
    const QString card = args.at(4);
    const QDate day = QDate::fromString(args.at(5), Qt::ISODate);

    TDataModule5 db(args.at(1));
    if (args.size() > 6) db.setServer(args.at(6));
    if (!db.open()) return fail(QStringLiteral("open: ") + db.lastError());
    SaleEntry entry;
    if (!addLine(db, entry, QStringLiteral("1001"), 1) || !addLine(db, entry, QStringLiteral("1002"), 2))
        return fail(QStringLiteral("cannot price the goods: ") + db.lastError());

    char go[8];
    if (!std::fgets(go, sizeof go, stdin)) return fail(QStringLiteral("no start signal"));
    QTextStream out(stdout);
    for (int i = 0; sales == 0 || i < sales; ++i) {
        const SaleRequest request{card, QString::number(entry.lineTotal()), QStringLiteral("10"), till};
        const SalePlan plan = PlanSale(db, request, entry);
        SaleResult sold;
        sold.outcome = plan.outcome;
        if (plan.outcome) {
            sold = SettleSale(db, request, entry, plan, std::nullopt, till,
                              QDateTime(day, QTime(10, 0)).addSecs(i));
        }
        if (sold.outcome) {
            out << sold.saleId << Qt::endl;
        } else if (keepGoing) {
            out << "! " << sold.outcome.displayText().simplified() << Qt::endl;
        } else {
            return fail((plan.outcome ? QStringLiteral("settle: ") : QStringLiteral("plan: ")) +
                        sold.outcome.displayText());
        }
        // An operator takes a moment between two sales; without it one till's
        // loop could hold the file's lock back to back while the other sleeps
        // in its wait, and the two would merely take turns at the whole run.
        QThread::msleep(pauseMs);
    }
    return 0;
}
