#pragma once

#include <QDate>
#include <QString>

#include "reports/report_query.h"

// The member consumption report: sales, goods lines, ranking per member and
// each member's latest sale.
ReportRun MemberSalesSummary(const ReportFilters& filters);
ReportRun MemberSalesLines(const ReportFilters& filters);
ReportRun MemberSalesRanking(const ReportFilters& filters);
// Every member (or the one of the card number) with the latest sale before
// the cut-off: the start of the day `days - 1` days before today.
ReportRun MemberLatestSales(const QString& cardNo, int days, const QDate& today);

// The goods lines of one sale.
struct SaleGoodsQuery {
    QString sql;
    QVariantList params;
};
SaleGoodsQuery SaleGoods(const QString& saleId);

// "会员卡类型：… 消费时间：…至…", the line above a printed member report.
QString CardTypePeriodSubtitle(const QString& label, const QString& cardType, const QString& periodLabel,
                               const QDate& start, const QDate& end);
