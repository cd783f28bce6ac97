#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>

#include "core/sql_rows.h"
#include "reports/report_query.h"

class TDataModule5;

// Rows read per page of a long listing: a few screenfuls.
inline constexpr int kReportPageRows = 500;

// The key of listings of sales and of their lines: the sale's time, then its number.
QStringList SaleKey();
// The key of listings of recharges: the time, then the card (a card's
// recharges of one second come in one page).
QStringList RechargeKey();

// A listing as ListingRun makes it, also read in pages by the key.
ReportRun PagedListingRun(const QString& columns, const QString& from, const ReportConditions& conditions,
                          const QStringList& key);

// The footer figures from a table of per-day sums instead of the listing's
// rows: `from` names the table "t" (with the joins the conditions need),
// `sums` its summed columns (the listing's field names); its rows of the
// period that meet the conditions count.
void UseDaySumsTotals(ReportPages& pages, const QString& from, const QStringList& sums, const QDate& start,
                      const QDate& end, const ReportConditions& conditions);

// A table of per-day sums per goods item as "t", joined to the goods and
// categories that goods conditions (sp.spmc, lb.lbmc) name.
QString DaySumsWithGoods(const QString& table);

// "select count(*) as n, total(f) as f, … from (<listing>) s": the row count
// and the totals of the fields (names without their "table." part).
QString ListingTotalsSql(const QString& listingSql, const QStringList& sumFields);

// Reads the pages of a listing one after another.
class ReportPager final {
public:
    ReportPager(TDataModule5& db, ReportPages pages, int pageRows = kReportPageRows);

    bool atEnd() const { return m_atEnd; }
    // The next page; a failed read ends the listing and carries its error.
    SqlRows next();
    // The statement next() starts with, and its values.
    std::pair<QString, QVariantList> pageStatement() const;

private:
    QVariantList keyOf(const SqlRows& rows, int row) const;

    TDataModule5& m_db;
    ReportPages m_pages;
    int m_pageRows;
    QVariantList m_last;  // key of the last row handed out
    bool m_atEnd = false;
};
