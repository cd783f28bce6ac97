/*
 * Builds the 商品消费统计 window as three ReportTabs: totals per goods item, every goods line and totals
 * per category, all filtered by category, goods name and period, with an operator filter on the
 * lines tab. Each tab is given its filters, columns and query, and ReportTab runs the query and
 * fills the grid. The columns of the lines tab come from GoodsSalesLineColumns, which the header
 * also offers to 综合统计, so a change there shows in both windows.
 */
#include "reports/TFrmSPXFTJ.h"

#include "reports/goods_sales_report.h"
#include "reports/report_tab.h"

using Filter = ReportTab::Filter;

QList<GridColumn> GoodsSalesLineColumns() {
    // The 合计： label is on the first column, and only 数量 and 合计金额 are summed; prices and 打折率 are
    // per-line figures whose sum would mean nothing.
    return {GridColumn(QStringLiteral("xfrq"), QStringLiteral("消费日期"), 140).footer(QStringLiteral("合计：")),
            GridColumn(QStringLiteral("lbmc"), QStringLiteral("所属类别")),
            GridColumn(QStringLiteral("spid"), QStringLiteral("商品编号")),
            GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
            GridColumn(QStringLiteral("dw"), QStringLiteral("单位")),
            GridColumn(QStringLiteral("dj"), QStringLiteral("单价")).number(),
            GridColumn(QStringLiteral("dzl"), QStringLiteral("打折率")).number(),
            GridColumn(QStringLiteral("zhje"), QStringLiteral("折后单价")).number(),
            GridColumn(QStringLiteral("sl"), QStringLiteral("数量")).number().sum(),
            GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额")).number().sum(),
            GridColumn(QStringLiteral("czy"), QStringLiteral("操作员"))};
}

TFrmSPXFTJ::TFrmSPXFTJ(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TFrmSPXFTJ"), QStringLiteral("商品消费统计"), parent) {
    ReportTab* summary = addTab(QStringLiteral("商品消费汇总"), QStringLiteral("goods"));
    summary->addChoice(Filter::Category, QStringLiteral("商品类别："));
    summary->addText(Filter::GoodsName, QStringLiteral("商品名称："));
    summary->addPeriod(QStringLiteral("统计日期："));
    summary->setColumns({GridColumn(QStringLiteral("spid"), QStringLiteral("商品编号")).footer(QStringLiteral("合计：")),
                         GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
                         GridColumn(QStringLiteral("dw"), QStringLiteral("单位")),
                         GridColumn(QStringLiteral("dj"), QStringLiteral("单价")).number(),
                         GridColumn(QStringLiteral("zsl"), QStringLiteral("消费数量")).number().sum(),
                         GridColumn(QStringLiteral("zje"), QStringLiteral("合计金额")).number().sum(),
                         GridColumn(QStringLiteral("lbmc"), QStringLiteral("所属类别"))});
    // The summary has one row per goods item, with 消费数量 and 合计金额 totalled over the period.
    summary->setQuery(&GoodsSalesSummary);

    ReportTab* lines = addTab(QStringLiteral("商品消费明细"), QStringLiteral("goodsLines"));
    lines->addChoice(Filter::Category, QStringLiteral("商品类别："));
    lines->addChoice(Filter::Operator, QStringLiteral("操作员："));
    lines->addText(Filter::GoodsName, QStringLiteral("商品名称："));
    lines->addPeriod(QStringLiteral("统计日期："));
    // The lines tab takes the shared columns, so it stays in step with the other window that uses
    // them.
    lines->setColumns(GoodsSalesLineColumns());
    lines->setQuery(&GoodsSalesLines);

    ReportTab* categories = addTab(QStringLiteral("商品类别汇总"), QStringLiteral("categories"));
    categories->addChoice(Filter::Category, QStringLiteral("商品类别："));
    categories->addText(Filter::GoodsName, QStringLiteral("商品名称："));
    categories->addPeriod(QStringLiteral("统计日期："));
    // Only two columns, the category name and its sum, with set widths of 160 and 120.
    categories->setColumns(
        {GridColumn(QStringLiteral("lbmc"), QStringLiteral("类别名称"), 160).footer(QStringLiteral("合计：")),
         GridColumn(QStringLiteral("xsje"), QStringLiteral("合计金额"), 120).number().sum()});
    categories->setQuery(&GoodsCategoryTotals);
    // This tab alone is given direct printing, with its spaced title as the heading of the
    // printout.
    categories->setDirectPrint(QStringLiteral("商 品 类 别 汇 总"));
}
