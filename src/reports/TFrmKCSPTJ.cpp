/*
 * Builds the 库存商品统计 window as two ReportTabs: the goods in stock, filtered by category and name,
 * and the stock movements of a period. Each tab declares its filters, columns and query, and
 * guards its buttons with a permission check of its own key. The movements tab adds a note that
 * negative figures are returns.
 */
#include "reports/TFrmKCSPTJ.h"

#include "core/app_context.h"
#include "reports/report_tab.h"
#include "reports/stock_report.h"
#include "widgets/permission_check.h"

#include <QLabel>

using Filter = ReportTab::Filter;

TFrmKCSPTJ::TFrmKCSPTJ(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TFrmKCSPTJ"), QStringLiteral("库存商品统计"), parent) {
    ReportTab* stock = addTab(QStringLiteral("商品库存情况"), QStringLiteral("stock"));
    stock->addChoice(Filter::Category, QStringLiteral("商品类别："));
    stock->addText(Filter::GoodsName, QStringLiteral("商品名称："));
    stock->setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("编号")).footer(QStringLiteral("合计：")),
                       GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
                       GridColumn(QStringLiteral("dw"), QStringLiteral("单位")),
                       GridColumn(QStringLiteral("dj"), QStringLiteral("预售单价")).number(),
                       GridColumn(QStringLiteral("jhdj"), QStringLiteral("进货单价")).number(),
                       GridColumn(QStringLiteral("sl"), QStringLiteral("数量")).number().sum(),
                       GridColumn(QStringLiteral("zje"), QStringLiteral("库存总价")).number().sum(),
                       GridColumn(QStringLiteral("dzl"), QStringLiteral("打折比率")).number(),
                       GridColumn(QStringLiteral("lbmc"), QStringLiteral("类别名称"))});
    stock->setQuery(&StockOnHand);
    // Each time the tab's buttons are used, the guard asks CheckPermission for the key sptjb,
    // separate from the key that opens this window.
    stock->setButtonGuard([&ctx] { return CheckPermission(ctx, QStringLiteral("sptjb")); });

    ReportTab* moves = addTab(QStringLiteral("商品进退货情况"), QStringLiteral("moves"));
    // The movements tab alone filters by period, since stock on hand has no date.
    moves->addPeriod(QStringLiteral("统计日期："));
    moves->addChoice(Filter::Category, QStringLiteral("商品类别："));
    moves->addText(Filter::GoodsName, QStringLiteral("商品名称："));
    auto* note = new QLabel(QStringLiteral("负数为退货"), moves);
    note->setObjectName(QStringLiteral("returnNote"));
    // The note is added with an empty caption, so only its own text shows.
    moves->addControl(note, {});
    moves->setColumns({GridColumn(QStringLiteral("rq"), QStringLiteral("进货日期"), 100).footer(QStringLiteral("合计：")),
                       GridColumn(QStringLiteral("spid"), QStringLiteral("商品编号")),
                       GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
                       GridColumn(QStringLiteral("dw"), QStringLiteral("单位")),
                       GridColumn(QStringLiteral("jhdj"), QStringLiteral("进价")).number(),
                       GridColumn(QStringLiteral("dj"), QStringLiteral("售价")).number(),
                       GridColumn(QStringLiteral("sl"), QStringLiteral("进货数量")).number().sum(),
                       GridColumn(QStringLiteral("dzl"), QStringLiteral("打折率")).number(),
                       GridColumn(QStringLiteral("jhzj"), QStringLiteral("进货总价")).number().sum(),
                       GridColumn(QStringLiteral("lbmc"), QStringLiteral("所属类别")),
                       GridColumn(QStringLiteral("czy"), QStringLiteral("操作员")),
                       GridColumn(QStringLiteral("bz"), QStringLiteral("备注"))});
    moves->setQuery(&StockMovements);
    // The movements tab is guarded by its own key, spjhtj, so an operator may see one tab's
    // results and not the other's.
    moves->setButtonGuard([&ctx] { return CheckPermission(ctx, QStringLiteral("spjhtj")); });
}
