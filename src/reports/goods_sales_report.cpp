#include "reports/goods_sales_report.h"

#include "core/formatting.h"
#include "reports/report_pages.h"

namespace {

QString periodSubtitle(const ReportFilters& f) {
    return QStringLiteral("统计日期：") + DateText(f.start) + QStringLiteral("至") + DateText(f.end);
}

QString categorySubtitle(const ReportFilters& f) {
    return QStringLiteral("商品类别：") + f.category + QStringLiteral("  ") + periodSubtitle(f);
}

// The lines of the period summed per goods item, from the per-day sums the
// sale tables keep (xfrhz): a year is a few tens of thousands of rows there
// instead of half a million lines joined to their sales. Its sale times
// compare with the period's bounds as the sales' own times do.
QString linesPerGoods(const ReportConditions& period) {
    return QStringLiteral("(select spid, sum(sl) as zsl, sum(hjje) as zje from xfrhz where %1 group by spid) t")
        .arg(period.text());
}

ReportConditions goodsConditions(const ReportFilters& f) {
    ReportConditions c;
    c.addChoice(QStringLiteral("lb.lbmc"), f.category, kAllCategories);
    c.addText(QStringLiteral("sp.spmc"), f.goodsName);
    return c;
}

}  // namespace

ReportRun GoodsSalesSummary(const ReportFilters& f) {
    ReportConditions period;
    period.addPeriod(QStringLiteral("rq"), f.start, f.end);
    const ReportConditions c = goodsConditions(f);

    const QString from = linesPerGoods(period) +
                         QStringLiteral(" INNER JOIN sp ON t.spid = sp.id INNER JOIN lb ON sp.lbid = lb.id");
    ReportRun run;
    run.sql = QStringLiteral("SELECT t.spid, sp.spmc, sp.dw, sp.dj, t.zsl, t.zje, lb.lbmc FROM ") + from +
              QStringLiteral(" where ") + c.text();
    run.params = period.params() + c.params();
    ReportPrint& p = run.print;
    p.ReportFrom = from;
    p.ReportWhere = c.text();
    p.params = run.params;
    p.ReportTitle = QStringLiteral("会员消费汇总");
    p.ReportSubtitle = categorySubtitle(f);
    p.ReportColumns = {{QStringLiteral("商品编号"), QStringLiteral("t.spid")},
                       {QStringLiteral("商品名称"), QStringLiteral("sp.spmc")},
                       {QStringLiteral("消费数量"), QStringLiteral("t.zsl")},
                       {QStringLiteral("合计金额"), QStringLiteral("t.zje")},
                       {QStringLiteral("所属类别"), QStringLiteral("lb.lbmc")},
                       {QStringLiteral("单位"), QStringLiteral("sp.dw")},
                       {QStringLiteral("单价"), QStringLiteral("sp.dj")}};
    p.printed = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("消费数量"),
                 QStringLiteral("合计金额"), QStringLiteral("所属类别")};
    return run;
}

ReportRun GoodsSalesLines(const ReportFilters& f) {
    ReportConditions c;
    c.addChoice(QStringLiteral("lb.lbmc"), f.category, kAllCategories);
    c.addChoice(QStringLiteral("xfxx.czy"), f.operatorName, kAllOperators);
    c.addText(QStringLiteral("sp.spmc"), f.goodsName);
    c.addPeriod(QStringLiteral("xfxx.xfrq"), f.start, f.end);

    const QString from = QStringLiteral(
        "xfsp LEFT JOIN xfxx ON xfsp.xfid = xfxx.id LEFT JOIN sp ON xfsp.spid = sp.id"
        " LEFT JOIN lb ON sp.lbid = lb.id");
    ReportRun run = PagedListingRun(
        QStringLiteral("xfxx.xfrq, lb.lbmc, xfsp.spid, sp.spmc, sp.dw, sp.dj, sp.dzl, xfsp.zhje,"
                       " xfsp.sl, xfsp.hjje, xfxx.czy"),
        from, c, SaleKey(),
        {QStringLiteral("dj"), QStringLiteral("dzl"), QStringLiteral("zhje"), QStringLiteral("sl"), QStringLiteral("hjje")});
    if (f.operatorName == kAllOperators) {
        // Without an operator the per-day sums answer the footer exactly (a
        // line counts there as it does in the listing's join): a year is
        // tens of thousands of rows instead of half a million lines.
        UseDaySumsTotals(*run.pages, DaySumsWithGoods(QStringLiteral("xfrhz")),
                         {QStringLiteral("sl"), QStringLiteral("hjje")}, f.start, f.end, goodsConditions(f));
    }
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("商品消费明细");
    p.ReportSubtitle = categorySubtitle(f);
    p.ReportColumns = {{QStringLiteral("商品编号"), QStringLiteral("xfsp.spid")},
                       {QStringLiteral("商品名称"), QStringLiteral("sp.spmc")},
                       {QStringLiteral("数量"), QStringLiteral("xfsp.sl")},
                       {QStringLiteral("合计金额"), QStringLiteral("xfsp.hjje")},
                       {QStringLiteral("所属类别"), QStringLiteral("lb.lbmc")},
                       {QStringLiteral("消费日期"), QStringLiteral("xfxx.xfrq")},
                       {QStringLiteral("单位"), QStringLiteral("sp.dw")},
                       {QStringLiteral("单价"), QStringLiteral("sp.dj")},
                       {QStringLiteral("打折率"), QStringLiteral("sp.dzl")},
                       {QStringLiteral("折后金额"), QStringLiteral("xfsp.zhje")},
                       {QStringLiteral("操作员"), QStringLiteral("xfxx.czy")}};
    p.printed = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                 QStringLiteral("合计金额"), QStringLiteral("所属类别")};
    return run;
}

ReportRun GoodsCategoryTotals(const ReportFilters& f) {
    ReportConditions period;
    period.addPeriod(QStringLiteral("rq"), f.start, f.end);
    const ReportConditions c = goodsConditions(f);

    // Lines whose goods item or category is gone are summed in one row with no name.
    const QString from = linesPerGoods(period) +
                         QStringLiteral(" LEFT JOIN sp ON t.spid = sp.id LEFT JOIN lb ON sp.lbid = lb.id");
    ReportRun run;
    // Categories by name, the row without one first: the server lists groups
    // in no particular order unless told.
    const QString grouped = QStringLiteral(" group by lb.lbmc order by lb.lbmc nulls first");
    run.sql = QStringLiteral("SELECT sum(t.zje) as xsje, lb.lbmc FROM ") + from + QStringLiteral(" where ") +
              c.text() + grouped;
    run.params = period.params() + c.params();
    ReportPrint& p = run.print;
    p.ReportFrom = from;
    p.ReportWhere = c.text() + grouped;
    p.params = run.params;
    p.ReportTitle = QStringLiteral("商 品 类 别 汇 总");
    p.ReportSubtitle = periodSubtitle(f);
    p.ReportColumns = {{QStringLiteral("类别名称"), QStringLiteral("lb.lbmc")},
                       {QStringLiteral("合计金额"), QStringLiteral("sum(t.zje)")}};
    p.printed = {QStringLiteral("类别名称"), QStringLiteral("合计金额")};
    return run;
}
