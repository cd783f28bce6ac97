/*
 * Builds the SQL, bound parameters and print settings for the employee commission reports: the
 * employee list, a per-employee summary and one employee's lines. The summary and the lines share
 * one commission formula, one kind label and one set of date conditions. Only EmployeeChoices runs
 * a query; the other two return a ReportRun for the caller to open.
 */
#include "reports/commission_report.h"

#include "core/data_module.h"
#include "core/formatting.h"

namespace {

// Kind 1 is a percentage of the line's amount; any other kind a fixed amount per unit.
const QString kCommission = QStringLiteral(
    "case when ygtc.tclb=1 then ygtc.xfje*ygtc.sl*ygtc.tcje/100 else ygtc.sl*ygtc.tcje end");
// Tests tclb=1 just as the commission formula does, so the label names the formula applied. With
// xfje 50, sl 2, tcje 10, a line earns 10 as 按比例提成, or 20 as 按金额提成 for any other tclb.
const QString kKind = QStringLiteral("case when ygtc.tclb=1 then '按比例提成' else '按金额提成' end");

// Commissions are dated by day only, so the day after the end is left out
// altogether rather than taken in at its midnight.
ReportConditions commissionConditions(std::optional<qint64> employee, const QDate& start, const QDate& end) {
    ReportConditions c;
    // With no employee, only the date condition is added.
    if (employee) c.add(QStringLiteral("ygtc.yg=?"), {*employee});
    // The two date texts fill the ? marks in order; the upper bound is the day after the end, and
    // a start after the end matches nothing.
    c.add(QStringLiteral("ygtc.rq>=? and ygtc.rq<?"), {DateText(start), DateText(end.addDays(1))});
    return c;
}

}  // namespace

QList<EmployeeChoice> EmployeeChoices(TDataModule5& db, bool* ok) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select id, ygmc from ygxx order by id"));
    // ok may be null; when given, it tells whether the read worked, and the list holds whatever
    // rows came back.
    if (ok) *ok = rows.ok();
    QList<EmployeeChoice> choices;
    for (const SqlRow row : rows)
        choices.append({row.integer(QStringLiteral("id")), row.text(QStringLiteral("ygmc")).trimmed()});
    return choices;
}

ReportRun CommissionSummary(std::optional<qint64> employee, const QDate& start, const QDate& end) {
    const ReportConditions c = commissionConditions(employee, start, end);
    ReportRun run;
    // Sums per employee in a subquery, then joins ygxx for the name: employees with no commission
    // rows in the period do not appear, and neither do rows whose employee is not in ygxx.
    run.sql = QStringLiteral(
                  "SELECT a.yg, b.ygmc, a.xfzje, a.tczje FROM (select ygtc.yg, sum(ygtc.xfje*ygtc.sl) as xfzje,"
                  " sum(%1) as tczje from ygtc where %2 group by ygtc.yg) a INNER JOIN ygxx b ON a.yg = b.id"
                  " order by a.yg")
                  .arg(kCommission, c.text());
    // Only the conditions carry parameters; the formula is spliced in as text.
    run.params = c.params();
    return run;
}

ReportRun CommissionLines(qint64 employee, const QString& name, const QDate& start, const QDate& end) {
    // The employee is always bound here; the join to ygxx is inner and those to sp and hyxx are
    // left, so lines whose goods or member are missing still list, with empty names.
    ReportRun run = ListingRun(
        QStringLiteral("ygtc.rq, ygtc.spid, sp.spmc, ygtc.hykh, hyxx.hyxm, %1 as tclb, ygtc.xfje*ygtc.sl as xfze,"
                       " ygtc.tcje, %2 as tczje")
            .arg(kKind, kCommission),
        QStringLiteral("ygtc INNER JOIN ygxx ON ygtc.yg = ygxx.id LEFT JOIN sp ON ygtc.spid = sp.id"
                       " LEFT JOIN hyxx ON ygtc.hykh = hyxx.hykh"),
        commissionConditions(employee, start, end));
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("员工提成统计明细表");
    // The name is used only in this subtitle; the query filters by id.
    p.ReportSubtitle = QStringLiteral("员工姓名：") + name + QStringLiteral("  统计日期：") + DateText(start) +
                       QStringLiteral("至") + DateText(end);
    p.ReportColumns = {{QStringLiteral("消费日期"), QStringLiteral("ygtc.rq")},
                       {QStringLiteral("商品名称"), QStringLiteral("sp.spmc")},
                       {QStringLiteral("会员卡号"), QStringLiteral("ygtc.hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("hyxx.hyxm")},
                       {QStringLiteral("提成类别"), kKind},
                       {QStringLiteral("消费总额"), QStringLiteral("ygtc.xfje*ygtc.sl")},
                       {QStringLiteral("提成比例"), QStringLiteral("ygtc.tcje")},
                       {QStringLiteral("提成金额"), kCommission},
                       {QStringLiteral("商品编号"), QStringLiteral("ygtc.spid")}};
    // Every column except 商品编号 is printed.
    p.printed = {QStringLiteral("消费日期"), QStringLiteral("商品名称"), QStringLiteral("会员卡号"),
                 QStringLiteral("会员姓名"), QStringLiteral("提成类别"), QStringLiteral("消费总额"),
                 QStringLiteral("提成比例"), QStringLiteral("提成金额")};
    return run;
}
