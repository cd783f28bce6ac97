#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "core/outcome.h"
#include "reports/report_query.h"

class TDataModule5;

// The bounds of a takings period as the stored date/time texts compare:
// whole days (the midnight after the end day included, as every report
// period), or two moments to the second, both included (a shift).
struct TakingsPeriod {
    QString from;
    QString to;

    static TakingsPeriod wholeDays(const QDate& start, const QDate& end);
    static TakingsPeriod moments(const QDateTime& from, const QDateTime& to);
};

// The takings of a period by payment kind, each the sum of the stored
// values; absent when the period has no sale (or no recharge).
struct Takings {
    std::optional<double> salesCash, salesCard, salesCredit, salesVoucher;
    std::optional<double> rechargeCash, rechargeCredit, rechargeVoucher, rechargeTotal;

    // 营业金额: every payment of the sales and every recharge amount.
    double turnover() const;
    // 实收现金: cash taken for sales and for recharges.
    double cashReceived() const;
};

// Sums the sales and the recharges of the period; with an operator other than
// "所有操作员" only what that operator recorded.
Outcome ReadTakings(TDataModule5& db, const TakingsPeriod& period, const QString& operatorName, Takings* takings);
// The two sums it runs: the sales, then the recharges.
QList<ReportRun> TakingsQueries(const TakingsPeriod& period, const QString& operatorName);

// A figure as the summary shows it: two decimals and "元"; "0元" for a period
// without records or a sum of zero.
QString TakingsFigure(std::optional<double> amount);

// What the summary panel shows and the summary sheet prints.
struct TakingsTexts {
    QString period;        // 统计日期
    QString operatorName;  // 操作员
    QString salesCash, salesCard, salesCredit, salesVoucher;
    QString rechargeCash, rechargeCredit, rechargeVoucher, rechargeTotal;
    QString turnover, cashReceived;
};
TakingsTexts MakeTakingsTexts(const Takings& takings, const QString& period, const QString& operatorName);

// The three rows of figures, caption and text, in the order they are shown.
QList<QList<std::pair<QString, QString>>> TakingsRows(const TakingsTexts& texts);

inline const QString kTakingsHeading = QStringLiteral("综合统计数据");
inline const QString kTakingsNote =
    QStringLiteral("说明：营业金额包括所有交费和消费金额的总和；实收现金是现金消费和现金交费的总和");

// The shift's sales and recharges, listed between two moments.
ReportRun ShiftSales(const TakingsPeriod& period);
ReportRun ShiftRecharges(const TakingsPeriod& period);
// "统计时间：从2026-11-10 08:00:00至2026-11-10 18:00:00".
QString ShiftPeriodText(const QDateTime& from, const QDateTime& to);

// The goods lines and the recharges of whole days, for one operator or all.
ReportRun OverallSalesLines(const ReportFilters& filters);
ReportRun OverallRecharges(const ReportFilters& filters);
