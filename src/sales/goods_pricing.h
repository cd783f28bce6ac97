#pragma once

#include <QString>

#include "core/outcome.h"
#include "core/short_code.h"
#include "core/sql_rows.h"

class SaleEntry;
class TDataModule5;
struct SaleLine;

// The goods search of the sale windows, matching from the start: by name
// (spmc) while a name is typed, otherwise by number (id) or short code (jm,
// either letter case). An empty text lists every goods. Columns: id, spmc,
// jm, dw, dj, sl, dzl, tclb, tcje; ordered by number.
SqlRows SearchSaleGoods(TDataModule5& db, const QString& text, bool byName);

// The goods as a sale prices it, from a row of SearchSaleGoods.
struct SaleGoods {
    QString id;
    QString spmc;
    double dj = 0;
    double stock = 0;  // sp.sl
    QString dzl;       // lowest rate the goods may be sold at, as stored
};
SaleGoods SaleGoodsFromRow(const SqlRow& row);

// The rate of a line: the goods' lowest rate when it is at least the
// member's rate, otherwise the member's rate; kept as the text it came from.
// A rate that is not a number counts as 0 (a blank goods rate means no limit).
QString LineRate(const QString& goodsRate, const QString& memberRate);

// A priced line (without number): rate by LineRate, total = price ×
// quantity × rate, unit price = total ÷ quantity, both through the money
// rule (NormalizeMoney), not rounded to cents. Refused when the quantity is below 1
// or the member's rate is not a number.
Outcome PriceLine(const SaleGoods& goods, qint64 quantity, const QString& memberRate, SaleLine* line);

// "消费数量大于库存数量，不能消费！" (shown with the caption "提示") when zero-stock
// sales are off and the goods' stock is below the pieces already on the
// entry's lines plus quantity. Reads the stock from the database.
Outcome CheckStock(TDataModule5& db, const SaleEntry& entry, const QString& spid, qint64 quantity);
// The same refusal when the goods' stock is below pieces, whatever the
// setting; a goods that is gone has nothing in stock.
Outcome CheckStockCovers(TDataModule5& db, const QString& spid, qint64 pieces);
