#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/outcome.h"

struct PrinterSettings;
struct SaleLine;

// A stored sale as its receipt shows it.
struct ReceiptData {
    QString saleId;
    QString cardNo;
    QString name;
    // After the name: the points after the sale (会员积分：), or for a
    // stored-value card its balance after the sale (卡内余额：).
    QString figureCaption = QStringLiteral("会员积分：");
    QString memberFigure;
    QList<SaleLine> lines;
    QString amountText;   // the amount as settled
    double discount = 0;  // printed as its shortest decimal text
    bool showsDiscount = true;  // a reprint has no discount to show (it is not stored)
    bool paidThroughDialog = false;
    QString paidAmount;   // 实收金额 as typed in the payment dialog
    QString changeAmount; // 找零金额
    QString operatorName;
    QDateTime printedAt;
};

// The three lines above the grid on the grid receipt.
QStringList GridReceiptHeaderLines(const ReceiptData& data);

// The POS receipt of one copy: ESC @, FS ! 0x32, the titles, the sale and
// its lines, the totals, the operator and time, the footers and five blank
// lines; every line ends CR LF, every text GB18030-encoded.
QByteArray PosReceiptBytes(const ReceiptData& data, const PrinterSettings& settings);
