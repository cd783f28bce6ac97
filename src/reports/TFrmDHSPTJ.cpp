/*
 * Builds the 兑换商品统计 report window: one tab with a card-number filter and an exchange period, the
 * exchange columns, and ExchangeReport as the query that fills them.
 */
#include "reports/TFrmDHSPTJ.h"

#include "reports/exchange_report.h"
#include "reports/report_tab.h"

TFrmDHSPTJ::TFrmDHSPTJ(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TFrmDHSPTJ"), QStringLiteral("兑换商品统计"), parent) {
    ReportTab* tab = addTab(QStringLiteral("兑换商品统计"), QStringLiteral("exchange"));
    tab->addText(ReportTab::Filter::CardNo, QStringLiteral("会员卡号："));
    tab->addPeriod(QStringLiteral("兑换日期："));
    // The 记录数 label sits in the card-number footer while the name column beside it counts the
    // rows; quantity and points are shown as numbers but not summed.
    tab->setColumns({GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
                     GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")).count(),
                     GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称")),
                     GridColumn(QStringLiteral("dhrq"), QStringLiteral("兑换日期"), 140),
                     GridColumn(QStringLiteral("sl"), QStringLiteral("数量")).number(),
                     GridColumn(QStringLiteral("dhjf"), QStringLiteral("兑换积分")).number(),
                     GridColumn(QStringLiteral("gly"), QStringLiteral("操作员"))});
    tab->setQuery(&ExchangeReport);
}
