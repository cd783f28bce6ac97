#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "core/outcome.h"
#include "sales/receipt.h"
#include "sales/sale_entry.h"

class TDataModule5;

// A stored sale as the modify dialog shows it and its receipt is reprinted.
struct RecordedSale {
    QString id;
    QString hykh;
    QString hyxm;
    QString hyjf;  // the member's points now
    QString klx;   // the member's card kind
    QString knje;  // the card's balance now
    double xfje = 0;
    QString xfrq;  // the stored date and time
    QString czy;
    QString bz;
    QList<SaleLine> lines;  // with the goods names; a goods gone from the catalogue has none
};

// The sale with its member and lines; nullopt when there is no such sale or
// the read failed (then outcome says why).
std::optional<RecordedSale> LoadRecordedSale(TDataModule5& db, const QString& saleId,
                                             Outcome* outcome = nullptr);

// The receipt of a stored sale printed again: the member's points (the
// balance of a stored-value card) as they are now, the sale's lines, amount,
// operator and date and time, no discount and no payment lines.
ReceiptData ReprintReceipt(const RecordedSale& sale);

// Corrects the note and the date of a stored sale of a discount or
// stored-value member, in one transaction. A new date keeps the sale's time
// of day (so the sale stays in the same part of that day's shifts); the
// same date leaves the stored date and time as they are. Refused: a date
// that is not a date or lies after today, a sale that is gone, a count
// card's sale ("计次卡不能修改消费！"), an unusable card. Amount, lines,
// payment and points never change here.
Outcome CorrectSale(TDataModule5& db, const QString& saleId, const QString& note, const QDate& date,
                    const QDate& today);
