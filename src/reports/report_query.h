#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

#include "core/data_module.h"
#include "core/outcome.h"
#include "core/sql_rows.h"

// The "all" entries of the report drop-downs: left at one of them, a filter
// adds no condition.
inline const QString kAllCardTypes = QStringLiteral("所有类型");
inline const QString kAllOperators = QStringLiteral("所有操作员");
inline const QString kAllCategories = QStringLiteral("所有类别");

// The conditions of one report query, each value bound. What the operator
// types never becomes SQL text.
class ReportConditions final {
public:
    // column = value, when the trimmed text is not empty.
    void addText(const QString& column, const QString& text);
    // column = value, when the choice is not the drop-down's "all" entry.
    void addChoice(const QString& column, const QString& choice, const QString& allEntry);
    // A whole-day period of a date or date/time column: from the start day to
    // the midnight after the end day, that midnight included.
    void addPeriod(const QString& column, const QDate& start, const QDate& end);
    void add(const QString& condition, const QVariantList& params = {});

    // The conditions joined by " and "; "1=1" when there are none.
    QString text() const;
    const QVariantList& params() const { return m_params; }

private:
    QStringList m_conditions;
    QVariantList m_params;
};

// A printable column: its caption and the expression that yields it.
struct ReportColumn {
    QString caption;
    QString expression;
};

// What a report hands its print layout, made by the report's own tab from its
// own column table and its own bound filter. The print query is
// "select <expression> as <caption>, … from ReportFrom where ReportWhere".
struct ReportPrint {
    QString ReportFrom;
    QString ReportWhere;   // conditions, then any grouping
    QVariantList params;   // the values of ReportFrom's and then ReportWhere's placeholders
    QString ReportTitle;
    QString ReportSubtitle;
    QString ReportFooter;
    QList<ReportColumn> ReportColumns;  // every column the layout may print, in report order
    QStringList printed;                // captions printed at first; the others are offered
    // What the report's grid shows under its columns (记录数, sums), by
    // caption: the printout ends with the totals of its printed columns.
    QHash<QString, QString> totals;
    // The key the print query can be read in pages by, as its listing is
    // (ReportWhere then holds conditions only); empty: it is read whole.
    QStringList pageKey;

    QStringList available() const;
    QString expression(const QString& caption) const;
};

// How a column's values are ordered: texts in pinyin order, numbers by
// value, dates (ISO text) as they are written.
enum class SortKind { Text, Number, Date };

// A long listing read a page at a time in the order of its key. The rows of
// one key value (a sale and its lines) always come in the same page, so a
// page ends where a key ends and the next starts after that key: no row is
// read twice or left out, whatever the engine's order among equal keys.
struct ReportPages {
    // "SELECT <columns>, <key> as xl_key0, … FROM <tables> where ", without
    // placeholders; the listing's conditions follow it.
    QString head;
    ReportConditions conditions;
    // Key expressions, most significant first; the conditions make them
    // never NULL.
    QStringList key;
    // Which key expressions are read in descending order (none when empty).
    QList<bool> descending;
    // The select's columns and tables (head without its key), for reading the
    // listing again in the order of one of its columns: grid field ->
    // expression and kind. A field not named here is sorted in the grid.
    QString columns;
    QString from;
    QHash<QString, std::pair<QString, SortKind>> sortable;
    // The table of `from` (by the name `from` gives it) whose rows the listing
    // lists, one listing row each; empty when there is none. Names a listing
    // row (rowid, ctid) when it is read in another order.
    QString rowTable;
    // The footer figures of the whole listing in one row: "n" the row count,
    // each summed grid column's total under its field name. Empty: summed over
    // the listing's own select (ListingTotalsSql).
    QString totalsSql;
    QVariantList totalsParams;
};

// The select of one report tab and what its print hands on.
struct ReportRun {
    QString sql;
    QVariantList params;
    ReportPrint print;
    // Set for a listing long enough to be shown a page at a time; sql still
    // reads all of it.
    std::optional<ReportPages> pages;
};

// A plain listing: "SELECT columns FROM from where conditions", printed from
// the same tables and conditions.
ReportRun ListingRun(const QString& columns, const QString& from, const ReportConditions& conditions);

// The select list of the print query: "<expression> as "<caption>", …".
QString PrintColumnsText(const ReportPrint& print, const QStringList& captions);
// The print query for the captions in their order; empty when there are none.
QString PrintQueryText(const ReportPrint& print, const QStringList& captions);
SqlRows OpenPrintQuery(TDataModule5& db, const ReportPrint& print, const QStringList& captions);

// A period the reports can use: both dates readable and the start not after
// the end. Refused with the operator's message otherwise.
Outcome CheckPeriod(const QDate& start, const QDate& end);

// The date shortcuts of the report period fields, in menu order.
enum class DateShortcut { Today, Yesterday, DayBeforeYesterday, Last7Days, LastMonth, ThisMonth, PreviousMonth };
QString ShortcutText(DateShortcut shortcut);
std::pair<QDate, QDate> ShortcutPeriod(DateShortcut shortcut, const QDate& today);

// First and last day of the month before the one of the date.
QDate FDOM(const QDate& date);
QDate LDOM(const QDate& date);

// The values of a report's filter controls; each report reads the ones it
// has. Drop-downs hand over their text, "all" entries included.
struct ReportFilters {
    QString cardType = kAllCardTypes;
    QString operatorName = kAllOperators;
    QString category = kAllCategories;
    QString cardNo;
    QString goodsName;
    QDate start;
    QDate end;
    // Index hints are SQLite's own; the server plans without them.
    DatabaseEngine engine = DatabaseEngine::SQLite;
};

// The trimmed names of a drop-down's entries after its "all" entry.
QStringList OperatorNames(TDataModule5& db, bool* ok = nullptr);
QStringList CategoryNames(TDataModule5& db, bool* ok = nullptr);
