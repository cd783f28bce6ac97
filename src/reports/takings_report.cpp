/*
 * Reads a period's takings, that is sales by payment kind and member recharges, and turns them
 * into the texts shown by the takings panel. It also builds the listing queries for a shift and
 * for the overall report. TakingsQueries makes one summing query per kind. ReadTakings runs both
 * and keeps each column's sum, leaving the sum absent when the column summed to null.
 * MakeTakingsTexts formats those sums together with two derived totals, and TakingsRows orders the
 * texts under their captions. Sums over whole days come from per-day sums tables and the rest of
 * the period from the raw rows.
 */
#include "reports/takings_report.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "reports/goods_sales_report.h"
#include "reports/recharge_report.h"
#include "reports/report_pages.h"

// Whole days become text bounds running from PeriodStart of the first day to PeriodEnd of the
// last.
TakingsPeriod TakingsPeriod::wholeDays(const QDate& start, const QDate& end) {
    return {PeriodStart(start), PeriodEnd(end)};
}

// Exact moments, such as a shift's start and end, become date/time texts.
TakingsPeriod TakingsPeriod::moments(const QDateTime& from, const QDateTime& to) {
    return {DateTimeText(from), DateTimeText(to)};
}

namespace {

// An absent sum counts as zero in the totals.
double amount(const std::optional<double>& value) { return value.value_or(0.0); }

// SQL sum over no matching rows is null. That case stays absent rather than zero; any other value
// passes through NormalizeMoney.
std::optional<double> sumOf(const SqlRow& row, const QString& column) {
    if (row.isNull(column)) return std::nullopt;
    return NormalizeMoney(row.number(column));
}

// The midnights that bound the whole days inside a period: the first at or
// after its start and the last at or before its end. Between them the per-day
// sums hold the same rows as the table (a time compares with a midnight
// exactly as its day's sums row does); outside them the rows are read.
// Absent when the period holds no whole day or a bound is not a date/time text.
std::optional<std::pair<QString, QString>> wholeDaysWithin(const TakingsPeriod& period) {
    // left(10) takes the date part of each bound. An end shorter than a full date and time (19
    // characters) gives no split, so the whole period is then read from the rows.
    const QDate fromDay = QDate::fromString(period.from.left(10), Qt::ISODate);
    const QDate toDay = QDate::fromString(period.to.left(10), Qt::ISODate);
    if (!fromDay.isValid() || !toDay.isValid() || period.to.size() < 19) return std::nullopt;
    const QString midnight = QStringLiteral(" 00:00:00");
    // A bare date starts its day: only rows holding that very text lie
    // between it and the day's midnight, and their sums row keeps that text.
    const bool startsAtMidnight = period.from.size() == 10 || period.from == DateText(fromDay) + midnight;
    // A start later than its day's midnight begins the whole days at the next midnight. For
    // example, a start at 08:30 on day D gives first as the midnight of D+1.
    QString first = startsAtMidnight ? period.from : DateText(fromDay.addDays(1)) + midnight;
    QString last = DateText(toDay) + midnight;
    // Texts in one fixed format compare like times. A period from 08:30 to 17:00 on the same day D
    // gives first at the D+1 midnight and last at the D midnight, so first > last and no whole day
    // exists.
    if (first > last) return std::nullopt;
    return std::make_pair(first, last);
}

// The sums of one kind of takings over the period: the per-day sums of the
// whole days, and the table's own rows before and after them.
ReportRun sumsOf(const QStringList& columns, const QString& table, const QString& sumsTable,
                 const QString& dateColumn, const TakingsPeriod& period, const QString& operatorName) {
    const QString picked = columns.join(QStringLiteral(", "));
    ReportRun run;
    QStringList parts;
    // Each part gets the operator choice and its own bounds, then appends its select to parts and
    // its values to run.params. This keeps the parameters in the same order as the parts joined
    // below.
    auto add = [&](const QString& from, const QString& column, const QString& bounds, const QVariantList& values) {
        ReportConditions c;
        c.addChoice(QStringLiteral("czy"), operatorName, kAllOperators);
        c.add(bounds.arg(column), values);
        parts << QStringLiteral("select %1 from %2 where %3").arg(picked, from, c.text());
        run.params += c.params();
    };
    const auto days = wholeDaysWithin(period);
    if (!days) {
        // With no whole days, a single part reads the table over the entire period, both ends
        // inclusive.
        add(table, dateColumn, QStringLiteral("%1>=? and %1<=?"), {period.from, period.to});
    } else {
        // Rows before the first midnight are read with an exclusive end, so a row stamped exactly
        // at that midnight falls only in the part that follows.
        if (period.from < days->first)
            add(table, dateColumn, QStringLiteral("%1>=? and %1<?"), {period.from, days->first});
        add(sumsTable, QStringLiteral("rq"), QStringLiteral("%1>=? and %1<=?"), {days->first, days->second});
        // Rows after the last midnight are read with an exclusive start, up to the end inclusive.
        if (period.to > days->second)
            add(table, dateColumn, QStringLiteral("%1>? and %1<=?"), {days->second, period.to});
    }
    // The outer select sums each column again over the union, so one row comes back however many
    // parts there are. For example, parts with xj 100 and 50 give xj 150.
    QStringList sums;
    for (const QString& column : columns) sums << QStringLiteral("sum(%1) as %1").arg(column);
    run.sql = QStringLiteral("select %1 from (%2) s")
                  .arg(sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" union all ")));
    return run;
}

ReportConditions momentConditions(const QString& column, const TakingsPeriod& period) {
    ReportConditions c;
    c.add(QStringLiteral("%1>=? and %1<=?").arg(column), {period.from, period.to});
    return c;
}

QString operatorPeriod(const ReportFilters& f, const QString& periodLabel) {
    return QStringLiteral("操作员：") + f.operatorName + QStringLiteral("  ") + periodLabel + DateText(f.start) +
           QStringLiteral("至") + DateText(f.end);
}

}  // namespace

// The turnover is every kind of sales payment plus the recharge total. For example, cash 100 and
// card 50 with no credit or voucher, plus recharges of 200, give 350.
double Takings::turnover() const {
    return NormalizeMoney(amount(salesCash) + amount(salesCard) + amount(salesCredit) + amount(salesVoucher) +
                          amount(rechargeTotal));
}

// Cash received is sales cash plus recharge cash; for example 100 and 80 give 180.
double Takings::cashReceived() const { return NormalizeMoney(amount(salesCash) + amount(rechargeCash)); }

// The order of the two queries matters: ReadTakings reads the first as sales (xfxx, with per-day
// sums in xfskrhz) and the second as recharges (hyjf, with jfskrhz). The recharge query sums jfje
// where the sales query sums czk.
QList<ReportRun> TakingsQueries(const TakingsPeriod& period, const QString& operatorName) {
    return {sumsOf({QStringLiteral("xj"), QStringLiteral("czk"), QStringLiteral("xyk"), QStringLiteral("djq")},
                   QStringLiteral("xfxx"), QStringLiteral("xfskrhz"), QStringLiteral("xfrq"), period, operatorName),
            sumsOf({QStringLiteral("xj"), QStringLiteral("jfje"), QStringLiteral("xyk"), QStringLiteral("djq")},
                   QStringLiteral("hyjf"), QStringLiteral("jfskrhz"), QStringLiteral("jfrq"), period, operatorName)};
}

Outcome ReadTakings(TDataModule5& db, const TakingsPeriod& period, const QString& operatorName, Takings* takings) {
    const QList<ReportRun> queries = TakingsQueries(period, operatorName);
    // If either read fails, its error is returned before takings is touched.
    const SqlRows sales = db.OpenSQL(queries[0].sql, queries[0].params);
    if (!sales.ok()) return Outcome::readError(sales.error());
    const SqlRows recharges = db.OpenSQL(queries[1].sql, queries[1].params);
    if (!recharges.ok()) return Outcome::readError(recharges.error());

    Takings t;
    // Each summing query returns a single row, so only the first row is read.
    const SqlRow s = sales.first();
    t.salesCash = sumOf(s, QStringLiteral("xj"));
    t.salesCard = sumOf(s, QStringLiteral("czk"));
    t.salesCredit = sumOf(s, QStringLiteral("xyk"));
    t.salesVoucher = sumOf(s, QStringLiteral("djq"));
    const SqlRow r = recharges.first();
    t.rechargeCash = sumOf(r, QStringLiteral("xj"));
    t.rechargeTotal = sumOf(r, QStringLiteral("jfje"));
    t.rechargeCredit = sumOf(r, QStringLiteral("xyk"));
    t.rechargeVoucher = sumOf(r, QStringLiteral("djq"));
    *takings = t;
    return Outcome::ok();
}

// An absent sum and a zero sum both show "0元". Any other value goes through FormatMoney with 元
// appended.
QString TakingsFigure(std::optional<double> value) {
    const double money = NormalizeMoney(value.value_or(0.0));
    if (money == 0) return QStringLiteral("0元");
    return FormatMoney(money) + QStringLiteral("元");
}

TakingsTexts MakeTakingsTexts(const Takings& t, const QString& period, const QString& operatorName) {
    TakingsTexts texts;
    texts.period = period;
    texts.operatorName = operatorName;
    texts.salesCash = TakingsFigure(t.salesCash);
    texts.salesCard = TakingsFigure(t.salesCard);
    texts.salesCredit = TakingsFigure(t.salesCredit);
    texts.salesVoucher = TakingsFigure(t.salesVoucher);
    texts.rechargeCash = TakingsFigure(t.rechargeCash);
    texts.rechargeCredit = TakingsFigure(t.rechargeCredit);
    texts.rechargeVoucher = TakingsFigure(t.rechargeVoucher);
    texts.rechargeTotal = TakingsFigure(t.rechargeTotal);
    texts.turnover = TakingsFigure(t.turnover());
    texts.cashReceived = TakingsFigure(t.cashReceived());
    return texts;
}

// Three rows of captions: sales by kind, then recharges by kind with their total, then the two
// derived totals. TakingsPanel builds and fills its labels in exactly this order.
QList<QList<std::pair<QString, QString>>> TakingsRows(const TakingsTexts& t) {
    return {{{QStringLiteral("现金消费："), t.salesCash},
             {QStringLiteral("储值卡消费："), t.salesCard},
             {QStringLiteral("信用卡消费："), t.salesCredit},
             {QStringLiteral("代金券消费："), t.salesVoucher}},
            {{QStringLiteral("现金交费："), t.rechargeCash},
             {QStringLiteral("信用卡交费："), t.rechargeCredit},
             {QStringLiteral("代金券交费："), t.rechargeVoucher},
             {QStringLiteral("交费合计："), t.rechargeTotal}},
            {{QStringLiteral("营业金额："), t.turnover}, {QStringLiteral("实收现金："), t.cashReceived}}};
}

// Lists the sales made between the shift's two moments, both inclusive, read in pages by SaleKey
// with xfje named as the summed column.
ReportRun ShiftSales(const TakingsPeriod& period) {
    ReportRun run = PagedListingRun(QStringLiteral("xfxx.id, xfxx.hykh, hyxx.hyxm, xfxx.xfrq, xfxx.xfje"),
                                    QStringLiteral("xfxx LEFT JOIN hyxx ON xfxx.hykh = hyxx.hykh"),
                                    momentConditions(QStringLiteral("xfxx.xfrq"), period), SaleKey(),
                                    {QStringLiteral("xfje")});
    run.print.ReportTitle = QStringLiteral("会 员 消 费 信 息");
    return run;
}

// Lists the recharges made between the shift's two moments, read in pages by RechargeKey with jfje
// and yhje named as the summed columns.
ReportRun ShiftRecharges(const TakingsPeriod& period) {
    ReportRun run = PagedListingRun(QStringLiteral("hyjf.hykh, hyxx.hyxm, hyjf.jfrq, hyjf.jfje, hyjf.yhje, hyjf.czy"),
                                    QStringLiteral("hyjf LEFT JOIN hyxx ON hyjf.hykh = hyxx.hykh"),
                                    momentConditions(QStringLiteral("hyjf.jfrq"), period), RechargeKey(),
                                    {QStringLiteral("jfje"), QStringLiteral("yhje")});
    run.print.ReportTitle = QStringLiteral("会 员 充 值 记 录");
    return run;
}

QString ShiftPeriodText(const QDateTime& from, const QDateTime& to) {
    return QStringLiteral("统计时间：从") + DateTimeText(from) + QStringLiteral("至") + DateTimeText(to);
}

// The overall sales lines drop the category and goods-name filters and keep the rest. The subtitle
// is replaced with the operator and the period.
ReportRun OverallSalesLines(const ReportFilters& f) {
    ReportFilters lines = f;
    lines.category = kAllCategories;
    lines.goodsName.clear();
    ReportRun run = GoodsSalesLines(lines);
    run.print.ReportSubtitle = operatorPeriod(f, QStringLiteral("统计日期："));
    return run;
}

// The overall recharges drop the card-type and card-number filters and keep the rest. The subtitle
// is replaced with the operator and the recharge period.
ReportRun OverallRecharges(const ReportFilters& f) {
    ReportFilters recharges = f;
    recharges.cardType = kAllCardTypes;
    recharges.cardNo.clear();
    ReportRun run = RechargeReport(recharges);
    run.print.ReportSubtitle = operatorPeriod(f, QStringLiteral("充值时间："));
    return run;
}
