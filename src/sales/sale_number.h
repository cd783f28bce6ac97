#pragma once

#include <QDate>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

// Number of the next sale of a day: "yyyymmdd" followed by the day's running
// number, 10001 for the first sale ("2011122810001", "2011122810002", …).
// A day's numbers only go up: a number once handed out (lsdh) is never given
// again, even after its sale was deleted. Empty when the day's numbers cannot
// be read (the reason is in db.lastError()) or the day already holds 99999.
QString NextSaleId(TDataModule5& db, const QDate& day);

// Takes the next number for a sale about to be written, inside its
// transaction, and records it as handed out: refused when the day's numbers
// are used up, a failed read or write when they cannot be read or recorded.
Outcome TakeSaleId(TDataModule5& db, const QDate& day, QString* id);

class Transaction;
class QDateTime;

// The sale numbered saleId and saved at now is how the sale's transaction is
// found saved should the answer to its commit be lost.
void ConfirmSaleBy(Transaction& tx, const QString& saleId, const QDateTime& now);
