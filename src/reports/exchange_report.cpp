/*
 * Builds the query and print settings for the gift exchange report, filtered by card number and
 * exchange period. Each exchange is joined to its member by card number and to its gift by id.
 */
#include "reports/exchange_report.h"

#include "core/formatting.h"

ReportRun ExchangeReport(const ReportFilters& f) {
    ReportConditions c;
    c.addText(QStringLiteral("dhspjl.hykh"), f.cardNo);
    c.addPeriod(QStringLiteral("dhspjl.dhrq"), f.start, f.end);

    // An exchange whose card is missing from hyxx is left out; one whose gift is missing from dhsp
    // stays, with no gift name.
    const QString from = QStringLiteral(
        "dhspjl INNER JOIN hyxx ON dhspjl.hykh = hyxx.hykh LEFT JOIN dhsp ON dhspjl.spbh = dhsp.id");
    ReportRun run = ListingRun(
        QStringLiteral("hyxx.hykh, hyxx.hyxm, dhsp.spmc, dhspjl.dhrq, dhspjl.sl, dhspjl.dhjf,"
                       " dhspjl.gly"),
        from, c);
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("会员兑换商品统计表");
    p.ReportSubtitle = QStringLiteral("兑换日期：") + DateText(f.start) + QStringLiteral("至") + DateText(f.end);
    p.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("hyxx.hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("hyxx.hyxm")},
                       {QStringLiteral("兑换日期"), QStringLiteral("dhspjl.dhrq")},
                       {QStringLiteral("商品名称"), QStringLiteral("dhsp.spmc")},
                       {QStringLiteral("兑换积分"), QStringLiteral("dhspjl.dhjf")},
                       {QStringLiteral("数量"), QStringLiteral("dhspjl.sl")},
                       {QStringLiteral("操作员"), QStringLiteral("dhspjl.gly")}};
    // Pieces and operator are listed but not printed.
    p.printed = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("兑换日期"),
                 QStringLiteral("商品名称"), QStringLiteral("兑换积分")};
    return run;
}
