#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// Members spending points on gifts of the exchange catalogue (dhsp): every
// exchange, change and return moves the points (hyxx.hyjf, mirrored in
// hyzkk.jf for discount cards) and the gifts' stock together, all or nothing.

// The member the exchange window is opened for, as the consumption page
// showed it.
struct ExchangeMember {
    QString hykh;
    QString hyxm;
    QString kmc;        // 会员级别
    QString hyje;       // 累计金额
    int saleCount = 0;  // 消费次数
    double points = 0;  // 会员积分
};

// One gift chosen in the selection dialog, not yet stored.
struct ExchangeLine {
    QString spid;
    QString spmc;
    qint64 sl = 0;    // pieces
    double hjje = 0;  // points of the line: points per piece × pieces
};

// The exchange goods a search text finds, from the start of the text: by
// name while a Chinese name is typed before the cursor, otherwise by number
// or short code. An empty text lists them all. Columns: id, spmc, sl, dhjf.
SqlRows SearchExchangeGoods(TDataModule5& db, const QString& text, bool byName);

// The member's exchange records, oldest first: spbh, id, spmc (empty when the
// gift left the catalogue), hykh, dhrq, sl, dhjf, gly.
SqlRows MemberExchanges(TDataModule5& db, const QString& hykh);

// A chosen line for the gift in row (a row of SearchExchangeGoods). Refused
// with "兑换数量大于库存数量，不能兑换！" when the gift's stock is below the
// pieces plus those of the same gift already chosen.
Outcome ChooseExchangeLine(TDataModule5& db, const QList<ExchangeLine>& chosen, const SqlRow& row,
                           qint64 pieces, ExchangeLine* line);

// Stores the chosen lines as exchange records of the member (dated today,
// operator in gly), lowers the stock and takes the points off the member.
// The stock of each gift and the member's points are checked for the whole
// selection against what is stored now. newPoints receives the member's
// points afterwards.
Outcome SaveExchange(TDataModule5& db, const QString& hykh, const QList<ExchangeLine>& lines,
                     const QString& operatorName, const QDate& today, double* newPoints);

// Changes the pieces of an exchange record at its points per piece: more
// pieces take points and stock, fewer give them back. newPoints receives the
// member's points afterwards.
Outcome ChangeExchangePieces(TDataModule5& db, qint64 recordId, qint64 pieces, double* newPoints);

// Removes an exchange record and gives its points and pieces back. newPoints
// receives the member's points afterwards.
Outcome DeleteExchange(TDataModule5& db, qint64 recordId, double* newPoints);
