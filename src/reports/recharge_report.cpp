/*
 * Builds the recharge listing: each hyjf recharge row joined to its member in hyxx, filtered by
 * card type, operator, card number and period, and read in pages keyed by recharge date and card
 * number. jfje and sjjf are marked as numbers, so sorting on them orders by value rather than as
 * text.
 */
#include "reports/recharge_report.h"

#include "reports/member_sales_report.h"
#include "reports/report_pages.h"

ReportRun RechargeReport(const ReportFilters& f) {
    ReportConditions c;
    // Every column is qualified with its table because hykh is in both hyjf and hyxx.
    c.addChoice(QStringLiteral("hyxx.klxmc"), f.cardType, kAllCardTypes);
    c.addChoice(QStringLiteral("hyjf.czy"), f.operatorName, kAllOperators);
    c.addText(QStringLiteral("hyjf.hykh"), f.cardNo);
    c.addPeriod(QStringLiteral("hyjf.jfrq"), f.start, f.end);

    const QString from = QStringLiteral("hyjf INNER JOIN hyxx ON hyjf.hykh = hyxx.hykh");
    ReportRun run = PagedListingRun(
        QStringLiteral("hyxx.hykh, hyxx.hyxm, hyxx.kmc, hyxx.klxmc, hyjf.jfrq, hyjf.jfje, hyjf.sjjf,"
                       " hyjf.czy, hyjf.qtbz"),
        from, c, RechargeKey(), {QStringLiteral("jfje"), QStringLiteral("sjjf")});
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("会员充值统计表");
    // The subtitle names the card type and the recharge period; the operator and card number are
    // filtered on but not shown.
    p.ReportSubtitle = CardTypePeriodSubtitle(QStringLiteral("会员卡类型："), f.cardType,
                                              QStringLiteral("充值时间："), f.start, f.end);
    // The print expressions use the same qualified names as the select list.
    p.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("hyxx.hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("hyxx.hyxm")},
                       {QStringLiteral("交费日期"), QStringLiteral("hyjf.jfrq")},
                       {QStringLiteral("交费金额"), QStringLiteral("hyjf.jfje")},
                       {QStringLiteral("会员卡类型"), QStringLiteral("hyxx.klxmc")},
                       {QStringLiteral("会员卡级别"), QStringLiteral("hyxx.kmc")},
                       {QStringLiteral("实际存入"), QStringLiteral("hyjf.sjjf")},
                       {QStringLiteral("操作员"), QStringLiteral("hyjf.czy")},
                       {QStringLiteral("备注"), QStringLiteral("hyjf.qtbz")}};
    p.printed = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("交费日期"),
                 QStringLiteral("交费金额"), QStringLiteral("会员卡类型")};
    return run;
}
