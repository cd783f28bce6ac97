#pragma once

#include <QDateTime>
#include <QString>

#include "core/outcome.h"
#include "sales/sale_entry.h"

class TDataModule5;

// The uses of a count card (计次卡) spent on one goods or service.
struct CountCardUse {
    QString cardNo;
    QString spid;     // the goods chosen; empty when none was
    qint64 uses = 0;  // 本次消费
    QString note;     // 备注信息
};

// Checks, in this order, each refusing with its message: a goods was chosen
// ("请选择商品！"), the number of uses is a whole number of at least 1, the
// member holds a usable count card, the card has the uses left
// ("消费次数超出剩余次数！"), the goods is still in the catalogue.
Outcome CheckCountCardUse(TDataModule5& db, const CountCardUse& use);

struct CountCardResult {
    Outcome outcome = Outcome::ok();
    QString saleId;
    SaleLine line;  // the line as written: the commission dialog shares it out
};

// Records the use in one transaction: the sale (amount = the number of uses,
// no payment and no points) under the day's next number, its one line priced
// at the goods' own lowest rate, and the uses taken off the card (hyxx.knje
// and hyczk.dqje). Every check of CheckCountCardUse is made again inside the
// transaction against the stored uses, so two tills cannot spend the same last
// use. The stock is not touched. A refusal or a failure writes nothing.
CountCardResult RecordCountCardUse(TDataModule5& db, const CountCardUse& use, const QString& operatorName,
                                   const QDateTime& now);
