#pragma once

#include <QDate>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

// Number of the next sale of a day: "yyyymmdd" followed by the day's running
// number, 10001 for the first sale ("2011122810001", "2011122810002", …).
// Empty when the day's numbers cannot be read (the reason is in
// db.lastError()) or the day already holds 99999 sales.
QString NextSaleId(TDataModule5& db, const QDate& day);

// The next number for a sale about to be written (inside its transaction):
// refused when the day's numbers are used up, a failed read when they cannot
// be read.
Outcome TakeSaleId(TDataModule5& db, const QDate& day, QString* id);

class Transaction;
class QDateTime;

// The sale numbered saleId and saved at now is how the sale's transaction is
// found saved should the answer to its commit be lost.
void ConfirmSaleBy(Transaction& tx, const QString& saleId, const QDateTime& now);
