#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "sales/sale_entry.h"
#include "sales/settlement.h"

class TDataModule5;

// The three-line sale the settlement benchmarks ring up, on either engine.

// Members who may buy: usable discount and stored-value cards.
QStringList BenchBuyers();

struct BenchSale {
    SaleRequest request;
    SaleEntry entry;
};

// Three lines of retail goods with a commission share each, for card.
BenchSale BenchSaleFor(TDataModule5& db, const QString& card, int i);

// The day after the file's newest sale, so that numbering starts a new day.
QDateTime BenchSaleMoment();

// Settles the sale and returns its number; DeleteSale takes it out again.
// Either throws on a refusal.
QString BenchSettle(TDataModule5& db, const BenchSale& sale, const QDateTime& now);
void BenchRemoveSale(TDataModule5& db, const QString& id);
