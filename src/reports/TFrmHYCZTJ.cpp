/*
 * Builds the 会员充值统计 report window over RechargeReport and defines its column list as a free
 * function, so another report can show the same recharge columns.
 */
#include "reports/TFrmHYCZTJ.h"

#include "reports/recharge_report.h"
#include "reports/report_tab.h"

using Filter = ReportTab::Filter;

// Footer labels sit in text columns beside what they describe: 记录数 before the counted name column,
// 合计 before the two summed amounts 交费金额 and 实际存入.
QList<GridColumn> RechargeColumns() {
    return {GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
            GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")).count(),
            GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型")),
            GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别")),
            GridColumn(QStringLiteral("jfrq"), QStringLiteral("交费日期"), 140).footer(QStringLiteral("合计：")),
            GridColumn(QStringLiteral("jfje"), QStringLiteral("交费金额")).number().sum(),
            GridColumn(QStringLiteral("sjjf"), QStringLiteral("实际存入")).number().sum(),
            GridColumn(QStringLiteral("czy"), QStringLiteral("操作员")),
            GridColumn(QStringLiteral("qtbz"), QStringLiteral("备注"))};
}

TFrmHYCZTJ::TFrmHYCZTJ(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TFrmHYCZTJ"), QStringLiteral("会员充值统计"), parent) {
    ReportTab* tab = addTab(QStringLiteral("会员充值统计"), QStringLiteral("recharge"));
    tab->addChoice(Filter::CardType, QStringLiteral("会员卡类型："));
    tab->addChoice(Filter::Operator, QStringLiteral("操作员："));
    tab->addText(Filter::CardNo, QStringLiteral("会员卡号："));
    tab->addPeriod(QStringLiteral("充值日期："));
    tab->setColumns(RechargeColumns());
    // RechargeReport is handed the tab's filters each time the tab runs.
    tab->setQuery(&RechargeReport);
}
