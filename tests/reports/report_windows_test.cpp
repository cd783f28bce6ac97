/*
 * Drives the report windows the way a user would, with the ctx of a TestDatabase filled by
 * FillReportFixture, and checks their rows, footers, prompts and print subtitles. Widgets are
 * found by object name, so the names used here must match the windows. The hub test replaces
 * showModal with a recorder so each report dialog is only noted by its title. It also switches
 * session permissions between "1" and "0" to find which key gates each button. The window tests
 * set period text fields, click query buttons and read each tab's DataGrid, and several steps
 * build on the previous click's results, so their order matters.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "report_fixture.h"
#include "reports/TFrmDHSPTJ.h"
#include "reports/TFrmHYCZTJ.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmKCSPTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/TFrmTJBB.h"
#include "reports/report_date_range.h"
#include "reports/report_tab.h"
#include "widgets/data_grid.h"

namespace {

// Looks up a child by object name and records a non-fatal failure that names it when it is absent,
// then returns the lookup result anyway, which is null in that case.
template <class T>
T* Child(QWidget& parent, const QString& name) {
    T* child = parent.findChild<T*>(name);
    EXPECT_TRUE(child) << name;
    return child;
}

// Any QAbstractButton child can be clicked this way, push and tool buttons alike; the click goes
// through QTest, so the connected click handlers run as they would for a user.
void Click(QWidget& parent, const QString& name) { QTest::mouseClick(Child<QAbstractButton>(parent, name), Qt::LeftButton); }

// The period fields are found as prefix plus Start and End, so the prefix summary gives
// summaryStart and summaryEnd. Only the text is set here, so parsing and checking the dates wait
// for the query button.
void SetPeriod(QWidget& window, const QString& prefix, const QString& start, const QString& end) {
    Child<QLineEdit>(window, prefix + QStringLiteral("Start"))->setText(start);
    Child<QLineEdit>(window, prefix + QStringLiteral("End"))->setText(end);
}

}  // namespace

TEST(ReportHub, OpensEachReportBehindItsOwnKey) {
    TestDatabase t;
    TFrmTJBB hub(t.ctx());
    EXPECT_EQ(hub.windowTitle(), QStringLiteral("统计报表"));
    QStringList opened;
    // Replacing showModal keeps each report from opening modally, which would block the test; the
    // recorder keeps only the title so that the number of opens can be counted.
    hub.showModal = [&](QDialog& report) { opened << report.windowTitle(); };
    // Each row pairs a hub button name with the permission key expected to gate it and the window
    // title of the report it opens.
    const struct {
        const char* button;
        const char* key;
        const char* title;
    } reports[] = {{"memberStats", "hyqktj", "会员情况统计"},     {"memberSales", "hyxfbb", "会员消费统计"}, {"recharges", "hycztj", "会员充值统计"},
                   {"exchanges", "dhsptj", "兑换商品统计"},   {"stock", "hymxcx", "库存商品统计"},
                   {"goodsSales", "spxftj", "商品消费统计"},   {"overall", "tjtb", "综合统计"},
                   {"commissions", "ygtctj", "员工提成统计"}};
    // Each report is tried twice. With its key at 1 it must open exactly once. With its key at 0
    // the second click must add nothing and must leave the no-permission message as the prompter's
    // last text.
    for (const auto& r : reports) {
        // Both the record and the prompter are reset, so each row is judged only by its own
        // clicks.
        opened.clear();
        t.prompter().clear();
        t.session().Permissions.insert(QLatin1String(r.key), QStringLiteral("1"));
        Click(hub, QLatin1String(r.button));
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(r.title)});
        t.session().Permissions.insert(QLatin1String(r.key), QStringLiteral("0"));
        Click(hub, QLatin1String(r.button));
        EXPECT_EQ(opened.size(), 1) << r.button;
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，您没有该权限！"));
    }
    // the stock report's own key decides, not the keys of its two lists
    t.session().Permissions.insert(QStringLiteral("sptjb"), QStringLiteral("1"));
    t.session().Permissions.insert(QStringLiteral("spjhtj"), QStringLiteral("1"));
    // After the loop hymxcx is still at 0, so even with sptjb and spjhtj at 1 the stock button
    // must open nothing.
    opened.clear();
    Click(hub, QStringLiteral("stock"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST(MemberSalesWindow, TabsQueryWithTheirOwnFiltersAndShortcuts) {
    TestDatabase t;
    FillReportFixture(t);
    TFrmHYXFTJ w(t.ctx());
    // The window is shown so that the later click at a cell's visual rectangle lands on laid-out
    // geometry.
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("会员消费统计"));
    ASSERT_EQ(w.tabCount(), 4);
    EXPECT_EQ(Child<QComboBox>(w, QStringLiteral("summaryOperator"))->count(), 3);  // all, admin, 张三 (trimmed)
    EXPECT_EQ(Child<QComboBox>(w, QStringLiteral("summaryOperator"))->itemText(2), QStringLiteral("张三"));
    EXPECT_EQ(w.tab(0)->grid()->rowCount(), 0);  // nothing runs on opening

    SetPeriod(w, QStringLiteral("summary"), QStringLiteral("2026-11-10"), QStringLiteral("2026-11-10"));
    Click(w, QStringLiteral("summaryQuery"));
    DataGrid* sales = w.tab(0)->grid();
    // With one day as both start and end, the two sales of that day give two rows. The footer puts
    // the label in the hykh column, the count 2 under hyxm and the xfje sum 50 under xfje.
    EXPECT_EQ(sales->rowCount(), 2);
    EXPECT_EQ(sales->footerText(QStringLiteral("hykh")), QStringLiteral("记录数："));
    EXPECT_EQ(sales->footerText(QStringLiteral("hyxm")), QStringLiteral("2"));
    EXPECT_EQ(sales->footerText(QStringLiteral("xfje")), QStringLiteral("50"));

    // the goods of the sale clicked: the cursor alone does not change them,
    // and a new query keeps them until the next click
    SetPeriod(w, QStringLiteral("summary"), QStringLiteral("2026-11-01"), QStringLiteral("2026-11-01"));
    Click(w, QStringLiteral("summaryQuery"));
    sales->selectRow(0);
    EXPECT_EQ(w.goodsGrid()->rowCount(), 0);
    QTableView* table = sales->tableView();
    // The click lands on column 1 of row 0, and the goods grid then fills with that sale's two
    // lines, whose sl values add up to 3.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    EXPECT_EQ(w.goodsGrid()->rowCount(), 2);
    EXPECT_EQ(w.goodsGrid()->footerText(QStringLiteral("sl")), QStringLiteral("3"));
    Click(w, QStringLiteral("summaryQuery"));
    EXPECT_EQ(w.goodsGrid()->rowCount(), 2);

    // an apostrophe is a value like any other
    Child<QLineEdit>(w, QStringLiteral("summaryCardNo"))->setText(QStringLiteral("0'3"));
    Click(w, QStringLiteral("summaryQuery"));
    EXPECT_EQ(sales->rowCount(), 0);
    // No rows and no prompt: the apostrophe must neither match anything nor raise a database error
    // message.
    EXPECT_TRUE(t.prompter().shown().isEmpty());

    // 上月 on the ranking tab runs the ranking, and nothing else
    ReportTab* ranking = w.tab(2);
    // choose takes the reference day as an argument, so the result does not depend on the clock.
    // From a day in month 12, the previous month runs from its 1st to its 30th.
    ranking->period()->choose(DateShortcut::PreviousMonth, QDate(2026, 12, 10));
    EXPECT_EQ(ranking->period()->start(), QDate(2026, 11, 1));
    EXPECT_EQ(ranking->period()->end(), QDate(2026, 11, 30));
    EXPECT_EQ(ranking->grid()->rowCount(), 2);
    // The lines tab never ran, and the summary grid is empty from the apostrophe query, so only
    // the ranking tab changed.
    EXPECT_EQ(w.tab(1)->grid()->rowCount(), 0);
    EXPECT_EQ(sales->rowCount(), 0);
    // The ranking tab's more-button carries the shortcut menu. Separators are written as -, so the
    // order and grouping of all seven shortcuts are checked in one string.
    QMenu* menu = Child<QToolButton>(w, QStringLiteral("rankingMore"))->menu();
    QStringList items;
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items.join(QLatin1Char(' ')), QStringLiteral("今天 昨天 前天 - 最近7天 最近一月 - 本月 上月"));

    // latest sale: whole members list
    w.daysField()->setValue(10);
    Click(w, QStringLiteral("latestQuery"));
    EXPECT_EQ(w.tab(3)->grid()->rowCount(), 3);
}

TEST(MemberSalesWindow, AnUnreadableOrReversedPeriodKeepsTheRows) {
    TestDatabase t;
    FillReportFixture(t);
    TFrmHYXFTJ w(t.ctx());
    SetPeriod(w, QStringLiteral("lines"), QStringLiteral("2026-11-01"), QStringLiteral("2026-11-10"));
    Click(w, QStringLiteral("linesQuery"));
    // This is an ASSERT because the checks below use these five rows as the baseline that bad
    // periods must keep.
    ASSERT_EQ(w.tab(1)->grid()->rowCount(), 5);

    // Month 13 cannot be parsed, so the end-date error appears under the caption 错误 and the query
    // does not run.
    SetPeriod(w, QStringLiteral("lines"), QStringLiteral("2026-11-01"), QStringLiteral("2026-13-45"));
    Click(w, QStringLiteral("linesQuery"));
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("结束日期不正确，请输入正确的日期！"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(w.tab(1)->grid()->rowCount(), 5);

    // A start one day after the end is refused with its own message, and again the five rows
    // remain.
    SetPeriod(w, QStringLiteral("lines"), QStringLiteral("2026-11-11"), QStringLiteral("2026-11-10"));
    Click(w, QStringLiteral("linesQuery"));
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("开始日期不能晚于结束日期！"));
    EXPECT_EQ(w.tab(1)->grid()->rowCount(), 5);
    // printing keeps to the tab's own last query
    EXPECT_EQ(w.tab(1)->lastRun()->print.ReportSubtitle,
              QStringLiteral("会员卡类型：所有类型  消费时间：2026-11-01至2026-11-10"));
    // The ranking tab never ran, so it has no lastRun; last runs are kept per tab, not per window.
    EXPECT_FALSE(w.tab(2)->lastRun().has_value());
}

TEST(ListReportWindows, ShowTheirRowsAndFooters) {
    TestDatabase t;
    FillReportFixture(t);
    {
        TFrmHYCZTJ w(t.ctx());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("会员充值统计"));
        SetPeriod(w, QStringLiteral("recharge"), QStringLiteral("2026-11-01"), QStringLiteral("2026-11-10"));
        // Choosing the 折扣卡 item leaves one recharge in the period, with an sjjf total of 110.
        Child<QComboBox>(w, QStringLiteral("rechargeCardType"))->setCurrentText(QStringLiteral("折扣卡"));
        Click(w, QStringLiteral("rechargeQuery"));
        EXPECT_EQ(w.tab(0)->grid()->rowCount(), 1);
        EXPECT_EQ(w.tab(0)->grid()->footerText(QStringLiteral("sjjf")), QStringLiteral("110"));
    }
    {
        TFrmDHSPTJ w(t.ctx());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("兑换商品统计"));
        SetPeriod(w, QStringLiteral("exchange"), QStringLiteral("2026-11-01"), QStringLiteral("2026-11-10"));
        Click(w, QStringLiteral("exchangeQuery"));
        // The exchange footer shows its record count under hyxm: two exchanges in the period.
        EXPECT_EQ(w.tab(0)->grid()->footerText(QStringLiteral("hyxm")), QStringLiteral("2"));
    }
    {
        TFrmSPXFTJ w(t.ctx());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("商品消费统计"));
        SetPeriod(w, QStringLiteral("goods"), QStringLiteral("2026-11-01"), QStringLiteral("2026-11-10"));
        Child<QComboBox>(w, QStringLiteral("goodsCategory"))->setCurrentText(QStringLiteral("饮料"));
        Click(w, QStringLiteral("goodsQuery"));
        EXPECT_EQ(w.tab(0)->grid()->rowCount(), 1);
        // the sale at the midnight after the end day counts, as in the goods lines
        EXPECT_EQ(w.tab(0)->grid()->footerText(QStringLiteral("zsl")), QStringLiteral("8"));
    }
}

TEST(StockWindow, EachListHasItsOwnKeyOnItsQueryButton) {
    TestDatabase t;
    FillReportFixture(t);
    // sptjb is set to 0 before the window is built, so the stock list's button is refused while
    // the moves list, gated by spjhtj, still runs.
    t.session().Permissions.insert(QStringLiteral("sptjb"), QStringLiteral("0"));
    TFrmKCSPTJ w(t.ctx());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("库存商品统计"));
    Click(w, QStringLiteral("stockQuery"));
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，您没有该权限！"));
    EXPECT_EQ(w.tab(0)->grid()->rowCount(), 0);

    SetPeriod(w, QStringLiteral("moves"), QStringLiteral("2026-11-01"), QStringLiteral("2026-11-10"));
    Click(w, QStringLiteral("movesQuery"));
    // Three moves fall in the period, and their sl values add up to 8.
    EXPECT_EQ(w.tab(1)->grid()->rowCount(), 3);
    EXPECT_EQ(w.tab(1)->grid()->footerText(QStringLiteral("sl")), QStringLiteral("8"));

    t.session().Permissions.insert(QStringLiteral("spjhtj"), QStringLiteral("0"));
    t.prompter().clear();
    Click(w, QStringLiteral("movesQuery"));
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，您没有该权限！"));
    // a date shortcut is no query button: it lists without the test
    w.tab(1)->period()->choose(DateShortcut::PreviousMonth, QDate(2026, 12, 3));
    // The shortcut listed the moves even though spjhtj is 0, and over the previous month, which
    // gives four rows instead of three.
    EXPECT_EQ(w.tab(1)->grid()->rowCount(), 4);

    // Turning sptjb back on in the session is enough, because the key is checked when the button
    // is clicked, not when the window is built.
    t.session().Permissions.insert(QStringLiteral("sptjb"), QStringLiteral("1"));
    Click(w, QStringLiteral("stockQuery"));
    EXPECT_EQ(w.tab(0)->grid()->rowCount(), 2);
    EXPECT_EQ(w.tab(0)->grid()->footerText(QStringLiteral("zje")), QStringLiteral("55"));
}
