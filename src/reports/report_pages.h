#pragma once

#include <QHash>
#include <QList>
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

// "SELECT <columns> FROM <from> where <conditions>" read in pages by the key
// (each expression descending where `descending` says so).
ReportPages KeysetPages(const QString& columns, const QString& from, const ReportConditions& conditions,
                        const QStringList& key, const QList<bool>& descending = {});

// A listing as ListingRun makes it, also read in pages by the key, and in
// the order of any of its columns (SortableColumns). The first table of
// `from` is the one it lists (ReportPages::rowTable).
ReportRun PagedListingRun(const QString& columns, const QString& from, const ReportConditions& conditions,
                          const QStringList& key, const QStringList& numbers);

// Every column of a select ("t.a, u.b, …") under its field name (the part
// after "table."), ordered as the grid sorts it: the fields named in numbers
// (their values are numbers) by value, the others as texts in pinyin order.
QHash<QString, std::pair<QString, SortKind>> SortableColumns(const QString& columns, const QStringList& numbers);

// The tables of a select's `from` ("t LEFT JOIN u ON … INNER JOIN v ON …")
// that `uses` (its other clauses) needs: a LEFT JOIN of a table nothing else
// names is left out. Without it every row of the tables before it is still
// there (only the repeats a key found twice would add are not), so the rows
// left still order and choose the listing's rows by those clauses.
QString JoinsNeeded(const QString& from, const QString& uses);

// The print query of a listing for the captions, read in pages by the
// print's key (ReportPrint::pageKey, which must be set).
ReportPages PrintQueryPages(const ReportPrint& print, const QStringList& captions);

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

// The key that orders a list by one column as the grid sorts a list read
// whole: empty values first, then the values (names in the grid's pinyin
// order, on either engine); descending turns that round. The list's own key
// follows it, ascending, so equal values keep the list's order. Never NULL.
struct SortKey {
    QStringList key;
    QList<bool> descending;
};
SortKey ColumnSortKey(const QString& expression, SortKind kind, bool descending, DatabaseEngine engine);

// A list read a page at a time in the order of its key, which a grid may
// also ask for in the order of any of its sortable columns.
struct SortableList {
    QString columns;  // of the select, without the key
    QString from;
    ReportConditions conditions;
    QStringList key;  // the list's own order; unique with its last expression
    QHash<QString, std::pair<QString, SortKind>> sortable;  // grid field -> expression, kind
    QStringList sums;  // fields the grid's footer sums
};

// The first page of the list; when there are more, the rest (also in any
// sortable column's order, MoreRows::sorted) and the footer figures of the
// whole list. A failed read leaves `first` failed.
PagedRows ReadSortableList(TDataModule5& db, const SortableList& list, int pageRows = kReportPageRows);

// The pages of a listing from its first, one next() at a time; with its
// sortable columns, also again in the order of one of them (MoreRows::sorted).
MoreRows ReadPages(TDataModule5& db, const ReportPages& pages, int pageRows = kReportPageRows);

// Reads the pages of a listing one after another.
class ReportPager final {
public:
    ReportPager(TDataModule5& db, ReportPages pages, int pageRows = kReportPageRows);

    bool atEnd() const { return m_atEnd; }
    // The next page; a failed read ends the listing and carries its error.
    SqlRows next();
    // The statement next() starts with, and its values.
    std::pair<QString, QVariantList> pageStatement() const;
    // The key of the last row handed out (empty before the first page), and
    // a pager that goes on after such a key in another copy of the listing.
    const QVariantList& lastKey() const { return m_last; }
    void startAfter(QVariantList key) { m_last = std::move(key); }
    // Each page's rows are first chosen by their keys and the row table's
    // row names alone (ReportPages::rowTable; rowid, on the server ctid),
    // then read whole: for an order no index has, where every page is a pass
    // over the listing. Nothing changes without a row table.
    void chooseRowsByKeys();

private:
    QVariantList keyOf(const SqlRows& rows, int row) const;

    TDataModule5* m_db;
    ReportPages m_pages;
    int m_pageRows;
    QVariantList m_last;  // key of the last row handed out
    QString m_keysFrom;   // the joins that choosing rows by their keys needs
    bool m_atEnd = false;
};
