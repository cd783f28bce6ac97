/*
 * Builds the SQL text and bound values behind the report tabs. ReportConditions keeps each
 * condition's text, with "?" placeholders, and its values side by side. ListingRun turns columns,
 * tables and conditions into a listing select plus the ReportPrint, whose print query reuses the
 * same from, where and values with the columns chosen by caption. The rest checks report periods,
 * maps the date shortcuts to periods and reads the names the operator and category drop-downs
 * offer.
 */
#include "reports/report_query.h"

#include "core/data_module.h"
#include "core/table_order.h"
#include "core/formatting.h"

// Blank or all-space text adds nothing, so an empty field filters nothing; the bound value is the
// trimmed text.
void ReportConditions::addText(const QString& column, const QString& text) {
    const QString value = text.trimmed();
    if (!value.isEmpty()) add(column + QStringLiteral("=?"), {value});
}

void ReportConditions::addChoice(const QString& column, const QString& choice, const QString& allEntry) {
    if (choice != allEntry) add(column + QStringLiteral("=?"), {choice});
}

// The column is named in both comparisons through %1, and the two bounds are bound in that order.
void ReportConditions::addPeriod(const QString& column, const QDate& start, const QDate& end) {
    add(QStringLiteral("%1>=? and %1<=?").arg(column), {PeriodStart(start), PeriodEnd(end)});
}

// Each condition's values are appended right after the previous ones, so the placeholders of
// text() and the values of params() stay in the same order.
void ReportConditions::add(const QString& condition, const QVariantList& params) {
    m_conditions.append(condition);
    m_params.append(params);
}

// "1=1" keeps the "where" of the listing and print queries valid when no filter was set.
QString ReportConditions::text() const {
    return m_conditions.isEmpty() ? QStringLiteral("1=1") : m_conditions.join(QStringLiteral(" and "));
}

// The captions of ReportColumns not in printed, in report order.
QStringList ReportPrint::available() const {
    QStringList rest;
    for (const ReportColumn& column : ReportColumns)
        if (!printed.contains(column.caption)) rest.append(column.caption);
    return rest;
}

// The first column with that caption; an unknown caption gives empty text, which PrintColumnsText
// then skips.
QString ReportPrint::expression(const QString& caption) const {
    for (const ReportColumn& column : ReportColumns)
        if (column.caption == caption) return column.expression;
    return {};
}

// Keeps the order of the captions passed and drops unknown ones; e.g. captions {A, X} where only A
// is a column give `exprA as "A"`.
QString PrintColumnsText(const ReportPrint& print, const QStringList& captions) {
    QStringList selected;
    for (const QString& caption : captions) {
        const QString expression = print.expression(caption);
        // Captions come from the report's own column table, never from the operator.
        if (!expression.isEmpty()) selected.append(QStringLiteral("%1 as \"%2\"").arg(expression, caption));
    }
    return selected.join(QStringLiteral(", "));
}

QString PrintQueryText(const ReportPrint& print, const QStringList& captions) {
    const QString columns = PrintColumnsText(print, captions);
    // With no known caption there is no query, and OpenPrintQuery returns empty rows without
    // reading.
    if (columns.isEmpty()) return {};
    return QStringLiteral("select %1 from %2 where %3")
        .arg(columns, print.ReportFrom.trimmed(), print.ReportWhere.trimmed());
}

SqlRows OpenPrintQuery(TDataModule5& db, const ReportPrint& print, const QStringList& captions) {
    const QString sql = PrintQueryText(print, captions);
    if (sql.isEmpty()) return {};
    return db.OpenSQL(sql, print.params);
}

// The checks run in this order, so only the first failing one's message is shown.
Outcome CheckPeriod(const QDate& start, const QDate& end) {
    if (!start.isValid()) return Outcome::invalid(QStringLiteral("开始日期不正确，请输入正确的日期！"));
    if (!end.isValid()) return Outcome::invalid(QStringLiteral("结束日期不正确，请输入正确的日期！"));
    if (start > end) return Outcome::invalid(QStringLiteral("开始日期不能晚于结束日期！"));
    return Outcome::ok();
}

QString ShortcutText(DateShortcut shortcut) {
    switch (shortcut) {
        case DateShortcut::Today: return QStringLiteral("今天");
        case DateShortcut::Yesterday: return QStringLiteral("昨天");
        case DateShortcut::DayBeforeYesterday: return QStringLiteral("前天");
        case DateShortcut::Last7Days: return QStringLiteral("最近7天");
        case DateShortcut::LastMonth: return QStringLiteral("最近一月");
        case DateShortcut::ThisMonth: return QStringLiteral("本月");
        case DateShortcut::PreviousMonth: return QStringLiteral("上月");
    }
    return {};
}

std::pair<QDate, QDate> ShortcutPeriod(DateShortcut shortcut, const QDate& today) {
    switch (shortcut) {
        case DateShortcut::Today: return {today, today};
        case DateShortcut::Yesterday: return {today.addDays(-1), today.addDays(-1)};
        case DateShortcut::DayBeforeYesterday: return {today.addDays(-2), today.addDays(-2)};
        // Six days back plus today makes seven days.
        case DateShortcut::Last7Days: return {today.addDays(-6), today};
        // addMonths keeps the day where the month has it, else takes the month's last day.
        case DateShortcut::LastMonth: return {today.addMonths(-1), today};
        case DateShortcut::ThisMonth: return {QDate(today.year(), today.month(), 1), today};
        // For any date in January this is December of the year before, since FDOM steps back a
        // month before taking year and month.
        case DateShortcut::PreviousMonth: return {FDOM(today), LDOM(today)};
    }
    return {today, today};
}

// Stepping back with addMonths first carries a January back into December of the previous year.
QDate FDOM(const QDate& date) {
    const QDate previous = date.addMonths(-1);
    return QDate(previous.year(), previous.month(), 1);
}

// The day before the first of the date's month, whatever the previous month's length.
QDate LDOM(const QDate& date) { return QDate(date.year(), date.month(), 1).addDays(-1); }

namespace {

// Reports through ok, when given, whether the read succeeded, and collects the trimmed text of
// column from each row read.
QStringList trimmedNames(TDataModule5& db, const QString& sql, const QString& column, bool* ok) {
    const SqlRows rows = db.OpenSQL(sql);
    if (ok) *ok = rows.ok();
    QStringList names;
    for (const SqlRow row : rows) names.append(row.text(column).trimmed());
    return names;
}

}  // namespace

// In the order the rows were written, as the settings lists show them: the
// numbers are text, and "10" would come before "2".
QStringList OperatorNames(TDataModule5& db, bool* ok) {
    return trimmedNames(db, QStringLiteral("select glymc from gly order by %1").arg(TableOrderColumn(db)),
                        QStringLiteral("glymc"), ok);
}

QStringList CategoryNames(TDataModule5& db, bool* ok) {
    return trimmedNames(db, QStringLiteral("select lbmc from lb order by %1").arg(TableOrderColumn(db)),
                        QStringLiteral("lbmc"), ok);
}

// The listing and its print share one from, one conditions text and one list of values, so a
// printout covers the rows the grid showed; pages stays unset, so the select is read whole.
ReportRun ListingRun(const QString& columns, const QString& from, const ReportConditions& conditions) {
    ReportRun run;
    run.sql = QStringLiteral("SELECT %1 FROM %2 where %3").arg(columns, from, conditions.text());
    run.params = conditions.params();
    run.print.ReportFrom = from;
    run.print.ReportWhere = conditions.text();
    run.print.params = conditions.params();
    return run;
}
