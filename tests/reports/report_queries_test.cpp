/*
 * Checks the report queries against one shared fixture. Each database test opens a TestDatabase,
 * fills it with FillReportFixture and asks a report function for a ReportRun: its SQL, its bound
 * params and a print description. The test runs the SQL, checks the row count and a column sum,
 * and then checks that the print query built from the same run returns the same rows. The
 * remaining tests cover the print-query text builder, the date shortcut periods, period checks and
 * the order of the choice lists.
 */
#include <gtest/gtest.h>

#include <functional>

#include "reports/exchange_report.h"
#include "reports/goods_sales_report.h"
#include "reports/member_sales_report.h"
#include "reports/member_statistics.h"
#include "reports/recharge_report.h"
#include "reports/stock_report.h"
#include "report_fixture.h"

namespace {

// Defaults to the fixture's period. When XINGLAN_TEST_SERVER is set, it switches the engine to
// PostgreSQL so that the generated SQL matches the database the tests open; otherwise the
// ReportFilters default engine stays.
ReportFilters period(const QDate& start = kFixtureStart, const QDate& end = kFixtureEnd) {
    ReportFilters f;
    f.start = start;
    f.end = end;
    // The test database is on the server whenever one is named.
    if (!qEnvironmentVariableIsEmpty("XINGLAN_TEST_SERVER")) f.engine = DatabaseEngine::PostgreSQL;
    return f;
}

// Adds row.number(column) over every row. An empty result gives 0, which is why the cases that
// expect no rows also expect a total of 0.
double sum(const SqlRows& rows, const QString& column) {
    double total = 0;
    for (const SqlRow row : rows) total += row.number(column);
    return total;
}

// One table entry: a name for failure messages, a deferred call that builds the ReportRun, the
// expected row count, the column to sum and the expected sum.
struct Case {
    const char* name;
    std::function<ReportRun()> run;
    int rows;
    const char* sumColumn;
    double total;
};

}  // namespace

// Every tab on the one fixture: the rows listed and a footer sum, with the
// bounds of the period, the filters and their "all" entries.
TEST(ReportQueries, ListTheRowsOfTheirPeriodAndFilters) {
    TestDatabase t;
    FillReportFixture(t);
    // Starts from the default period and applies one change, so each case differs from the base
    // only in the field it sets. Cases capture it by reference, which holds because they run
    // inside this test's scope.
    const auto with = [](std::function<void(ReportFilters&)> set) {
        ReportFilters f = period();
        set(f);
        return f;
    };
    // Some filters are normalized or matched exactly. " 0001 " matches card 0001. A card number of
    // only spaces returns the same 3 rows as no card filter. "0'3" must run without error and
    // match nothing. "可" matches no goods, so names are not matched by prefix. "食品 " with a
    // trailing space still finds its category.
    const Case cases[] = {
        // the start's midnight and the midnight after the end are in, a second later is out
        {"sales", [] { return MemberSalesSummary(period()); }, 3, "xfje", 60},
        {"sales, one day", [] { return MemberSalesSummary(period(kFixtureEnd, kFixtureEnd)); }, 2, "xfje", 50},
        {"sales by operator",
         [&] { return MemberSalesSummary(with([](auto& f) { f.operatorName = QStringLiteral("张三"); })); }, 1,
         "czk", 20},
        {"sales by card type",
         [&] { return MemberSalesSummary(with([](auto& f) { f.cardType = QStringLiteral("储值卡"); })); }, 2,
         "xyk", 5},
        {"sales by card", [&] { return MemberSalesSummary(with([](auto& f) { f.cardNo = QStringLiteral(" 0001 "); })); },
         1, "sdjf", 1},
        {"blank card adds nothing",
         [&] { return MemberSalesSummary(with([](auto& f) { f.cardNo = QStringLiteral("   "); })); }, 3, "xj", 30},
        {"apostrophe in a card", [&] { return MemberSalesSummary(with([](auto& f) { f.cardNo = QStringLiteral("0'3"); })); },
         0, "xfje", 0},
        {"lines", [] { return MemberSalesLines(period()); }, 5, "hjje", 36.5},
        {"lines by goods name", [&] { return MemberSalesLines(with([](auto& f) { f.goodsName = QStringLiteral("可乐"); })); },
         3, "sl", 8},
        {"lines, no partial name", [&] { return MemberSalesLines(with([](auto& f) { f.goodsName = QStringLiteral("可"); })); },
         0, "sl", 0},
        {"lines by category",
         [&] { return MemberSalesLines(with([](auto& f) { f.category = QStringLiteral("食品"); })); }, 1, "hjje", 4.5},
        {"ranking", [] { return MemberSalesRanking(period()); }, 2, "zs", 3},
        // a long period reads every sale in card order instead of the period's by date
        {"ranking, a long period", [] { return MemberSalesRanking(period(QDate(2026, 1, 1), kFixtureEnd)); }, 2, "zs", 4},
        {"ranking, a long period, one card",
         [] {
             // Built directly because it needs both a non-default start and a card, and with()
             // only changes the default period.
             ReportFilters f = period(QDate(2026, 1, 1), kFixtureEnd);
             f.cardNo = QStringLiteral("0001");
             return MemberSalesRanking(f);
         },
         1, "zxfje", 110},
        {"ranking by card type",
         [&] { return MemberSalesRanking(with([](auto& f) { f.cardType = QStringLiteral("储值卡"); })); }, 1, "zxfje",
         50},
        {"recharges", [] { return RechargeReport(period()); }, 2, "sjjf", 310},
        {"recharges by operator",
         [&] { return RechargeReport(with([](auto& f) { f.operatorName = QStringLiteral("张三"); })); }, 1, "jfje", 200},
        {"recharges by card type",
         [&] { return RechargeReport(with([](auto& f) { f.cardType = QStringLiteral("折扣卡"); })); }, 1, "jfje", 100},
        // the totals keep the period rule of the lines: the midnight after the end is in
        {"goods totals", [] { return GoodsSalesSummary(period()); }, 2, "zje", 28.5},
        {"goods totals from the 11th", [] { return GoodsSalesSummary(period(kFixtureEnd.addDays(1), kFixtureEnd.addDays(1))); },
         2, "zsl", 6},
        {"goods lines", [] { return GoodsSalesLines(period()); }, 5, "hjje", 36.5},
        {"goods lines by operator",
         [&] { return GoodsSalesLines(with([](auto& f) { f.operatorName = QStringLiteral("张三"); })); }, 2, "hjje", 11},
        {"category totals", [] { return GoodsCategoryTotals(period()); }, 3, "xsje", 36.5},
        {"category totals, no sales", [] { return GoodsCategoryTotals(period(QDate(2026, 1, 1), QDate(2026, 1, 31))); },
         0, "xsje", 0},
        {"stock", [] { return StockOnHand(period()); }, 2, "zje", 55},
        {"stock by category",
         [&] { return StockOnHand(with([](auto& f) { f.category = QStringLiteral("食品 "); })); }, 1, "zje", 35},
        {"stock movements", [] { return StockMovements(period()); }, 3, "sl", 8},
        {"exchanges", [] { return ExchangeReport(period()); }, 2, "dhjf", 130},
        {"exchanges by card", [&] { return ExchangeReport(with([](auto& f) { f.cardNo = QStringLiteral("0001"); })); }, 1,
         "dhjf", 50},
    };
    for (const Case& c : cases) {
        const ReportRun run = c.run();
        // Values reach the database only as bound params, not inside the SQL text.
        const SqlRows rows = t.db().OpenSQL(run.sql, run.params);
        // An SQL error aborts the whole test at that case, because the counts below it would be
        // meaningless.
        ASSERT_TRUE(rows.ok()) << c.name << ": " << rows.error();
        EXPECT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_DOUBLE_EQ(sum(rows, QString::fromLatin1(c.sumColumn)), c.total) << c.name;

        // The print query carries the same filter: its rows are the grid's,
        // with the columns printed at first and with every column.
        const SqlRows printed = OpenPrintQuery(t.db(), run.print, run.print.printed);
        ASSERT_TRUE(printed.ok()) << c.name << ": " << printed.error();
        EXPECT_EQ(printed.size(), c.rows) << c.name;
        EXPECT_EQ(printed.columns(), run.print.printed) << c.name;
        // Printed plus available is every column of the report; adding columns must not change the
        // row count.
        const SqlRows all = OpenPrintQuery(t.db(), run.print, run.print.printed + run.print.available());
        ASSERT_TRUE(all.ok()) << c.name << ": " << all.error();
        EXPECT_EQ(all.size(), c.rows) << c.name;
    }
}

TEST(ReportQueries, RowsShowWhatTheirMemberGoodsAndGiftAre) {
    TestDatabase t;
    FillReportFixture(t);
    // The ranking is built twice, once for the SQL and once for the params; both come from equal
    // filters.
    const SqlRows ranking = t.db().OpenSQL(MemberSalesRanking(period()).sql, MemberSalesRanking(period()).params);
    ASSERT_EQ(ranking.size(), 2);
    for (const SqlRow row : ranking) {
        // 消费次数 counts sales, not goods lines
        EXPECT_EQ(row.integer(QStringLiteral("zs")), row.text(QStringLiteral("hykh")) == QLatin1String("0002") ? 2 : 1);
    }
    const ReportRun exchanges = ExchangeReport(period());
    // Sorting by exchange date fixes the order, so row 0 is the earlier exchange, whose gift has
    // no goods name.
    const SqlRows gifts = t.db().OpenSQL(exchanges.sql + QStringLiteral(" order by dhrq"), exchanges.params);
    ASSERT_EQ(gifts.size(), 2);
    EXPECT_EQ(gifts.row(0).text(QStringLiteral("spmc")), QString());  // the gift is gone
    EXPECT_EQ(gifts.row(1).text(QStringLiteral("spmc")), QStringLiteral("保温杯"));

    const ReportRun categories = GoodsCategoryTotals(period());
    const SqlRows totals = t.db().OpenSQL(categories.sql, categories.params);
    ASSERT_EQ(totals.size(), 3);
    // Relies on the query's own order putting the row with a null category first.
    EXPECT_TRUE(totals.row(0).isNull(QStringLiteral("lbmc")));  // goods without a category
    EXPECT_EQ(totals.row(0).number(QStringLiteral("xsje")), 8);

    // A single sale number gives that sale's two goods lines, with 3 items in total.
    const SaleGoodsQuery lines = SaleGoods(QStringLiteral("2026110110001"));
    const SqlRows sale = t.db().OpenSQL(lines.sql, lines.params);
    ASSERT_EQ(sale.size(), 2);
    EXPECT_EQ(sum(sale, QStringLiteral("sl")), 3);
}

// MemberLatestSales keeps the latest sale before a cut-off of today minus days. With today on the
// 20th and 10 days, sales up to the end of the 10th count. Card 0001's sale at 00:00:01 on the
// 11th drops out, leaving its sale on the 1st. With 30 days, card 0002 has nothing left.
TEST(ReportQueries, LatestSaleIsTheLastOneBeforeTheCutOff) {
    TestDatabase t;
    FillReportFixture(t);
    const QDate today(2026, 11, 20);
    const struct {
        int days;
        const char* card;
        const char* latest;
    } cases[] = {
        {0, "0001", "2026-11-11 00:00:01"},  // up to today
        {0, "0003", ""},                      // never bought
        {10, "0001", "2026-11-01 00:00:00"},  // cut-off the 11th: that day's sale is too recent
        {10, "0002", "2026-11-10 23:59:00"},
        {30, "0002", ""},
    };
    for (const auto& c : cases) {
        const ReportRun run = MemberLatestSales(QString::fromLatin1(c.card), c.days, today);
        const SqlRows rows = t.db().OpenSQL(run.sql, run.params);
        // A member with no sale before the cut-off still returns one row, with an empty latest
        // time.
        ASSERT_EQ(rows.size(), 1) << c.days << c.card;
        EXPECT_EQ(rows.first().text(QStringLiteral("midxfrq")), QString::fromLatin1(c.latest)) << c.days << c.card;
        // The print query shows the same value under its printed caption.
        EXPECT_EQ(OpenPrintQuery(t.db(), run.print, run.print.printed).first().text(QStringLiteral("最后消费时间")),
                  QString::fromLatin1(c.latest));
    }
    // An empty card number lists every member in the fixture.
    const ReportRun everyone = MemberLatestSales(QString(), 0, today);
    EXPECT_EQ(t.db().OpenSQL(everyone.sql, everyone.params).size(), 3);
}

TEST(PrintQuery, SelectsThePrintedCaptionsInTheirOrder) {
    // The query text uses the trimmed ReportFrom. Each printed caption becomes its expression
    // aliased as the quoted caption, in the order given, followed by ReportWhere.
    ReportPrint print;
    print.ReportFrom = QStringLiteral(" hyxx a, xfxx b ");
    print.ReportWhere = QStringLiteral("a.klxmc=? and a.hykh=b.hykh");
    print.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("a.hykh")},
                           {QStringLiteral("会员姓名"), QStringLiteral("a.hyxm")},
                           {QStringLiteral("现金"), QStringLiteral("b.xj")}};
    print.printed = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名")};
    EXPECT_EQ(PrintQueryText(print, print.printed),
              QStringLiteral("select a.hykh as \"会员卡号\", a.hyxm as \"会员姓名\" from hyxx a, xfxx b"
                             " where a.klxmc=? and a.hykh=b.hykh"));
    // available() gives the report's columns that are not in printed.
    EXPECT_EQ(print.available(), QStringList{QStringLiteral("现金")});
    // a caption the report does not know is never printed
    EXPECT_EQ(PrintQueryText(print, {QStringLiteral("x; drop table hyxx")}), QString());
    // An empty caption list gives no query at all.
    EXPECT_EQ(PrintQueryText(print, {}), QString());
}

// Worked numbers: Last7Days counts seven days including today, so 3 Mar starts on 25 Feb.
// LastMonth goes back one month and clamps to the month's end: 31 Mar 2026 gives 28 Feb, and 31
// Mar 2024 gives 29 Feb. PreviousMonth is the whole calendar month before today's, crossing into
// the previous year from January.
TEST(DateShortcuts, SetThePeriodFromToday) {
    using S = DateShortcut;
    const struct {
        S shortcut;
        QDate today, start, end;
    } cases[] = {
        {S::Today, {2026, 3, 1}, {2026, 3, 1}, {2026, 3, 1}},
        {S::Yesterday, {2026, 3, 1}, {2026, 2, 28}, {2026, 2, 28}},
        {S::DayBeforeYesterday, {2026, 1, 1}, {2025, 12, 30}, {2025, 12, 30}},
        {S::Last7Days, {2026, 3, 3}, {2026, 2, 25}, {2026, 3, 3}},
        {S::LastMonth, {2026, 3, 31}, {2026, 2, 28}, {2026, 3, 31}},
        {S::LastMonth, {2024, 3, 31}, {2024, 2, 29}, {2024, 3, 31}},
        {S::LastMonth, {2026, 1, 15}, {2025, 12, 15}, {2026, 1, 15}},
        {S::ThisMonth, {2026, 12, 10}, {2026, 12, 1}, {2026, 12, 10}},
        {S::PreviousMonth, {2026, 1, 15}, {2025, 12, 1}, {2025, 12, 31}},
        {S::PreviousMonth, {2026, 12, 10}, {2026, 11, 1}, {2026, 11, 30}},
        {S::PreviousMonth, {2024, 3, 1}, {2024, 2, 1}, {2024, 2, 29}},
    };
    for (const auto& c : cases) {
        const auto [start, end] = ShortcutPeriod(c.shortcut, c.today);
        // ShortcutText only labels the failure message here.
        EXPECT_EQ(start, c.start) << ShortcutText(c.shortcut) << " " << c.today.toString(Qt::ISODate);
        EXPECT_EQ(end, c.end) << ShortcutText(c.shortcut) << " " << c.today.toString(Qt::ISODate);
    }
}

// A default QDate counts as unreadable, and the message names which end is wrong. Equal dates
// pass; a start after the end is refused.
TEST(DateShortcuts, APeriodNeedsReadableDatesInOrder) {
    EXPECT_TRUE(CheckPeriod({2026, 11, 10}, {2026, 11, 10}).isOk());
    EXPECT_EQ(CheckPeriod({2026, 11, 10}, {}).message(), QStringLiteral("结束日期不正确，请输入正确的日期！"));
    EXPECT_EQ(CheckPeriod({}, {2026, 11, 10}).message(), QStringLiteral("开始日期不正确，请输入正确的日期！"));
    EXPECT_EQ(CheckPeriod({2026, 11, 11}, {2026, 11, 10}).message(), QStringLiteral("开始日期不能晚于结束日期！"));
}

// The choice lists follow the order the rows were written, as the settings
// pages list them; their numbers are text, and "10" must not come before "2".
TEST(ReportChoices, FollowTheOrderTheRowsWereWritten) {
    TestDatabase t;
    // The ids are text, and '2' is written before '10'. Sorting by id as text would put '10'
    // first, so the lists must keep the written order.
    t.exec(QStringLiteral("insert into gly (id,glymc,mm) values ('2','小二',''),('10','十号','')"));
    t.exec(QStringLiteral("insert into lb (id,lbmc) values ('2','洗护'),('10','烫染')"));
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl) values ('2','银卡',0.9),('10','钻石卡',0.7)"));
    const struct {
        const char* list;
        QStringList names;
        const char* second;
        const char* tenth;
    } cases[] = {{"operators", OperatorNames(t.db(), nullptr), "小二", "十号"},
                 {"categories", CategoryNames(t.db(), nullptr), "洗护", "烫染"},
                 {"levels", CardLevelNames(t.db()), "银卡", "钻石卡"}};
    for (const auto& c : cases) {
        const qsizetype second = c.names.indexOf(QString::fromUtf8(c.second));
        const qsizetype tenth = c.names.indexOf(QString::fromUtf8(c.tenth));
        // The second row must come right before the tenth; being present in any order is not
        // enough.
        EXPECT_TRUE(second >= 0 && second + 1 == tenth) << c.list << ": " << c.names.join(QLatin1Char(' ')).toStdString();
    }
}
