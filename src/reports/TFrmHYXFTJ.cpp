/*
 * Builds the 会员消费统计 window as four ReportTabs: a summary of sales, every goods line, a ranking per
 * member and each member's latest sale. Each tab declares its filters, its grid columns and the
 * query that fills them, and ReportTab runs that query. Only the summary tab has extra behaviour:
 * clicking a sale reads that sale's goods into m_goods below the list. The latest tab reads its
 * day count from m_days each time its query runs.
 */
#include "reports/TFrmHYXFTJ.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "reports/member_sales_report.h"
#include "reports/report_tab.h"
#include "widgets/data_grid.h"

#include <QDate>
#include <QGroupBox>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using Filter = ReportTab::Filter;

TFrmHYXFTJ::TFrmHYXFTJ(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TFrmHYXFTJ"), QStringLiteral("会员消费统计"), parent) {
    // The summary tab must be built first, because showSaleGoods reads its sale through tab(0).
    buildSummary();
    buildLines();
    buildRanking();
    buildLatest();
}

void TFrmHYXFTJ::buildSummary() {
    ReportTab* tab = addTab(QStringLiteral("会员消费汇总"), QStringLiteral("summary"));
    tab->addChoice(Filter::CardType, QStringLiteral("会员卡类型："));
    tab->addChoice(Filter::Operator, QStringLiteral("操作员："));
    tab->addText(Filter::CardNo, QStringLiteral("会员卡号："));
    tab->addPeriod(QStringLiteral("消费日期："));
    // Across these grids a footer label sits on the column just left of the first count or sum it
    // titles, so 记录数： on 会员卡号 heads the count on 会员姓名 and 合计： on 消费日期 heads the sums that follow.
    tab->setColumns({GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
                     GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")).count(),
                     GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型")),
                     GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别")),
                     GridColumn(QStringLiteral("xfrq"), QStringLiteral("消费日期"), 140).footer(QStringLiteral("合计：")),
                     GridColumn(QStringLiteral("xfje"), QStringLiteral("消费金额次数")).number().sum(),
                     GridColumn(QStringLiteral("sdjf"), QStringLiteral("所得积分")).number().sum(),
                     GridColumn(QStringLiteral("xj"), QStringLiteral("现金")).number().sum(),
                     GridColumn(QStringLiteral("czk"), QStringLiteral("储值卡")).number().sum(),
                     GridColumn(QStringLiteral("xyk"), QStringLiteral("信用卡")).number().sum(),
                     GridColumn(QStringLiteral("djq"), QStringLiteral("代金券")).number().sum(),
                     GridColumn(QStringLiteral("czy"), QStringLiteral("操作员")),
                     GridColumn(QStringLiteral("bz"), QStringLiteral("备注")),
                     GridColumn(QStringLiteral("id"), QStringLiteral("消费编号")).hide()});
    tab->setQuery(&MemberSalesSummary);

    // The goods grid is parented to the group inside the summary tab, so it lives and dies with
    // that tab.
    auto* group = new QGroupBox(QStringLiteral("会员消费详细记录"), tab);
    group->setObjectName(QStringLiteral("saleGoodsGroup"));
    m_goods = new DataGrid(group);
    m_goods->setObjectName(QStringLiteral("saleGoodsGrid"));
    m_goods->setAccessibleName(group->title());
    m_goods->setColumns({GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140).footer(QStringLiteral("合计：")),
                         GridColumn(QStringLiteral("dj"), QStringLiteral("单价")).number().sum(),
                         GridColumn(QStringLiteral("sl"), QStringLiteral("数量")).number().sum(),
                         GridColumn(QStringLiteral("dzl"), QStringLiteral("折扣率")).number(),
                         GridColumn(QStringLiteral("zhje"), QStringLiteral("折后单价")).number(),
                         GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额")).number().sum()});
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_goods);
    tab->body()->addWidget(group);
    // A click on a sale shows its goods; moving the cursor or running 查询
    // again leaves the goods shown until the next click.
    connect(tab->grid()->tableView(), &QAbstractItemView::clicked, this,
            [this, tab] { showSaleGoods(tab->grid()->currentRow()); });
}

void TFrmHYXFTJ::showSaleGoods(int row) {
    // A negative row means there is no current sale, and the goods grid keeps whatever it showed.
    if (row < 0) return;
    // The sale is identified by the hidden id of the clicked summary row, not by its position in
    // the list.
    const SaleGoodsQuery query = SaleGoods(tab(0)->grid()->value(row, QStringLiteral("id")).toString());
    SqlRows rows = m_ctx.db.OpenSQL(query.sql, query.params);
    if (!rows.ok()) {
        // When the read fails, the error is shown and the goods grid keeps the rows of the
        // previous sale.
        m_ctx.prompter.information(ReadFailureText(rows.error()), QStringLiteral("错误"));
        return;
    }
    // The goods grid is given the read rows in place of what it showed before.
    m_goods->setRows(std::move(rows));
}

void TFrmHYXFTJ::buildLines() {
    ReportTab* tab = addTab(QStringLiteral("会员消费明细"), QStringLiteral("lines"));
    tab->addChoice(Filter::CardType, QStringLiteral("会员卡类型："));
    tab->addChoice(Filter::Operator, QStringLiteral("操作员："));
    tab->addChoice(Filter::Category, QStringLiteral("商品类别："));
    tab->addText(Filter::CardNo, QStringLiteral("会员卡号："));
    tab->addText(Filter::GoodsName, QStringLiteral("商品名称："));
    tab->addPeriod(QStringLiteral("消费日期："));
    tab->setColumns({GridColumn(QStringLiteral("xfrq"), QStringLiteral("消费日期"), 140).footer(QStringLiteral("记录数：")),
                     GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).count(),
                     GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")),
                     GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型")),
                     GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话")),
                     GridColumn(QStringLiteral("spid"), QStringLiteral("商品编号")),
                     GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称")),
                     GridColumn(QStringLiteral("lbmc"), QStringLiteral("所属类别")),
                     GridColumn(QStringLiteral("dw"), QStringLiteral("单位")).footer(QStringLiteral("合计：")),
                     GridColumn(QStringLiteral("dj"), QStringLiteral("单价")).number().sum(),
                     GridColumn(QStringLiteral("sl"), QStringLiteral("数量")).number().sum(),
                     GridColumn(QStringLiteral("dzl"), QStringLiteral("折扣率")).number(),
                     GridColumn(QStringLiteral("zhje"), QStringLiteral("折合单价")).number().sum(),
                     GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额")).number().sum(),
                     GridColumn(QStringLiteral("czy"), QStringLiteral("操作员"))});
    // The lines tab also filters by category and goods name, because each of its rows is one goods
    // item of a sale.
    tab->setQuery(&MemberSalesLines);
}

void TFrmHYXFTJ::buildRanking() {
    ReportTab* tab = addTab(QStringLiteral("会员消费排行"), QStringLiteral("ranking"));
    tab->addChoice(Filter::CardType, QStringLiteral("会员卡类型："));
    tab->addText(Filter::CardNo, QStringLiteral("会员卡号："));
    tab->addPeriod(QStringLiteral("消费日期："));
    tab->setColumns({GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
                     GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")).count(),
                     GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话")),
                     GridColumn(QStringLiteral("jrrq"), QStringLiteral("加入日期")).footer(QStringLiteral("合计：")),
                     GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型")),
                     GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别")),
                     GridColumn(QStringLiteral("hyjf"), QStringLiteral("会员积分")).number().sum(),
                     GridColumn(QStringLiteral("zs"), QStringLiteral("消费次数")).number(),
                     GridColumn(QStringLiteral("zxfje"), QStringLiteral("消费金额次数")).number().sum(),
                     GridColumn(QStringLiteral("zxj"), QStringLiteral("现金")).number().sum(),
                     GridColumn(QStringLiteral("zczk"), QStringLiteral("储值卡")).number().sum(),
                     GridColumn(QStringLiteral("zxyk"), QStringLiteral("信用卡")).number().sum(),
                     GridColumn(QStringLiteral("zdjq"), QStringLiteral("代金券")).number().sum()});
    // The ranking tab has no operator filter, and its columns hold totals per member such as 消费次数
    // and the 消费金额次数 sum.
    tab->setQuery(&MemberSalesRanking);
}

void TFrmHYXFTJ::buildLatest() {
    ReportTab* tab = addTab(QStringLiteral("会员最近消费"), QStringLiteral("latest"));
    m_days = new QSpinBox(tab);
    m_days->setObjectName(QStringLiteral("latestDays"));
    // Zero, the start value, is the lowest allowed day count; the upper bound is 100000 days.
    m_days->setRange(0, 100000);
    m_days->setValue(0);
    // The spin box sits between the two captions, so the filter reads as one phrase around the
    // number.
    tab->addControl(m_days, QStringLiteral("最后消费日期超过"), QStringLiteral("天的会员"));
    tab->addText(Filter::CardNo, QStringLiteral("会员卡号："));
    tab->setColumns({GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
                     GridColumn(QStringLiteral("jrrq"), QStringLiteral("加入日期")),
                     GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")).count(),
                     GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型")),
                     GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别")),
                     GridColumn(QStringLiteral("midxfrq"), QStringLiteral("最后消费时间"), 140),
                     GridColumn(QStringLiteral("zjlx"), QStringLiteral("会员证件类型")),
                     GridColumn(QStringLiteral("zjhm"), QStringLiteral("会员证件号码")),
                     GridColumn(QStringLiteral("hyjf"), QStringLiteral("会员积分")).number().sum(),
                     GridColumn(QStringLiteral("hyje"), QStringLiteral("累计消费")).number().sum(),
                     GridColumn(QStringLiteral("knje"), QStringLiteral("卡内余额次数")).number().sum(),
                     GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话")),
                     GridColumn(QStringLiteral("csrq"), QStringLiteral("出生日期")),
                     GridColumn(QStringLiteral("dwzy"), QStringLiteral("单位职业")),
                     GridColumn(QStringLiteral("dzyj"), QStringLiteral("电子邮件"))});
    // The query captures the spin box itself, so each run uses the day count shown at that moment
    // and today's date; for example, 30 on the current date is passed as 30 and that date.
    QSpinBox* days = m_days;
    tab->setQuery([days](const ReportFilters& f) {
        return MemberLatestSales(f.cardNo, days->value(), QDate::currentDate());
    });
}
