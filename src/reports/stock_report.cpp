/*
 * Builds the two stock report queries from a tab's filters: the goods now in stock with their
 * value, and the stock-in and return movements of a period. Both start from the same goods-name
 * and category conditions. Each then names its selected columns and joined tables. Its print part
 * gives the titles, each title with the SQL expression behind it, and the subset of those titles
 * listed in printed.
 */
#include "reports/stock_report.h"

#include "core/formatting.h"

namespace {

// The goods name is a text condition on sp.spmc and the category is a choice on lb.lbmc with
// kAllCategories as its "all" entry. The category is trimmed first, so surrounding spaces do not
// keep it from matching.
ReportConditions goodsConditions(const ReportFilters& f) {
    ReportConditions c;
    c.addText(QStringLiteral("sp.spmc"), f.goodsName);
    c.addChoice(QStringLiteral("lb.lbmc"), f.category.trimmed(), kAllCategories);
    return c;
}

}  // namespace

ReportRun StockOnHand(const ReportFilters& f) {
    const ReportConditions c = goodsConditions(f);
    // With an inner join, goods whose lbid has no category row are left out of the stock listing.
    const QString from = QStringLiteral("sp INNER JOIN lb ON sp.lbid = lb.id");
    // zje is the stock value at purchase price, quantity times jhdj; for example 12 units at 3.50
    // give 42.00.
    ReportRun run = ListingRun(
        QStringLiteral("sp.id, sp.spmc, sp.dw, sp.dj, sp.jhdj, sp.sl, sp.sl*sp.jhdj as zje, sp.dzl,"
                       " lb.lbmc"),
        from, c);
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("商品库存情况统计表");
    p.ReportSubtitle = QStringLiteral("商品类别：：") + f.category;
    // Each pair maps a printed column title to its SQL expression. 库存总价 repeats the expression
    // sp.sl*sp.jhdj rather than using its alias zje.
    p.ReportColumns = {{QStringLiteral("商品编号"), QStringLiteral("sp.id")},
                       {QStringLiteral("商品名称"), QStringLiteral("sp.spmc")},
                       {QStringLiteral("商品数量"), QStringLiteral("sp.sl")},
                       {QStringLiteral("库存总价"), QStringLiteral("sp.sl*sp.jhdj")},
                       {QStringLiteral("所属类别"), QStringLiteral("lb.lbmc")},
                       {QStringLiteral("单位"), QStringLiteral("sp.dw")},
                       {QStringLiteral("预售单价"), QStringLiteral("sp.dj")},
                       {QStringLiteral("进货单价"), QStringLiteral("sp.jhdj")},
                       {QStringLiteral("打折比率"), QStringLiteral("sp.dzl")}};
    // printed picks five of the nine titles by their text, so each entry has to match a title in
    // ReportColumns exactly.
    p.printed = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品数量"),
                 QStringLiteral("库存总价"), QStringLiteral("所属类别")};
    return run;
}

ReportRun StockMovements(const ReportFilters& f) {
    ReportConditions c = goodsConditions(f);
    // Only the movements list is bounded by date, on spjh.rq from f.start to f.end.
    c.addPeriod(QStringLiteral("spjh.rq"), f.start, f.end);
    // The category join is LEFT here, unlike the stock listing, so movements of goods without a
    // category row still appear with an empty lb.lbmc. The goods join stays inner.
    const QString from =
        QStringLiteral("spjh INNER JOIN sp ON spjh.spid = sp.id LEFT JOIN lb ON sp.lbid = lb.id");
    // jhzj is the movement's quantity times the goods' purchase price. A return has a negative
    // quantity and so gives a negative value; for example -4 at 2.50 gives -10.00.
    ReportRun run = ListingRun(
        QStringLiteral("spjh.rq, spjh.spid, sp.spmc, sp.dw, sp.jhdj, sp.dj, spjh.sl, sp.dzl,"
                       " spjh.sl*sp.jhdj as jhzj, lb.lbmc, spjh.czy, spjh.bz"),
        from, c);
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("商品进退货情况统计表");
    // The subtitle shows the period through DateText of both filter bounds.
    p.ReportSubtitle = QStringLiteral("商品类别：：") + f.category + QStringLiteral(" 统计日期：") +
                       DateText(f.start) + QStringLiteral("至") + DateText(f.end);
    p.ReportColumns = {{QStringLiteral("进货日期"), QStringLiteral("spjh.rq")},
                       {QStringLiteral("商品编号"), QStringLiteral("spjh.spid")},
                       {QStringLiteral("商品名称"), QStringLiteral("sp.spmc")},
                       {QStringLiteral("进货数量"), QStringLiteral("spjh.sl")},
                       {QStringLiteral("进价"), QStringLiteral("sp.jhdj")},
                       {QStringLiteral("所属类别"), QStringLiteral("lb.lbmc")},
                       {QStringLiteral("单位"), QStringLiteral("sp.dw")},
                       {QStringLiteral("预售单价"), QStringLiteral("sp.dj")},
                       {QStringLiteral("折扣率"), QStringLiteral("sp.dzl")},
                       {QStringLiteral("进货总价"), QStringLiteral("spjh.sl*sp.jhdj")},
                       {QStringLiteral("操作员"), QStringLiteral("spjh.czy")},
                       {QStringLiteral("备注"), QStringLiteral("spjh.bz")}};
    p.printed = {QStringLiteral("进货日期"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                 QStringLiteral("进货数量"), QStringLiteral("进价"), QStringLiteral("所属类别")};
    return run;
}
