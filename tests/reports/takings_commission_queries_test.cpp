/*
 * Checks the queries behind the takings and commission windows against the takings fixture
 * database. ReadTakings sums each payment kind into a Takings, MakeTakingsTexts turns the sums
 * into display texts, and the ReportRun builders return SQL with bound params plus a print
 * description. Periods come from TakingsPeriod::wholeDays, which also takes in the midnight after
 * the end day, or from TakingsPeriod::moments, whose two ends are both inside. One test writes
 * rows of every kind and compares ReadTakings with sums read straight from xfxx and hyjf. The last
 * test prints a TakingsSheet to PDF and reads it back with pdftotext.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/formatting.h"
#include "reports/commission_report.h"
#include "reports/takings_report.h"
#include "reports/takings_sheet.h"
#include "takings_fixture.h"

namespace {

// Parses ISO text with no offset, so the result is in local time; malformed text gives an invalid
// QDateTime.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Joins the ten display texts with '|' in the order of the expected strings below, so one
// comparison shows every figure.
QString figures(const TakingsTexts& t) {
    return QStringList{t.salesCash,    t.salesCard,       t.salesCredit,     t.salesVoucher,
                       t.rechargeCash, t.rechargeCredit,  t.rechargeVoucher, t.rechargeTotal,
                       t.turnover,     t.cashReceived}
        .join(QLatin1Char('|'));
}

// Runs a ReportRun's SQL with its own params and counts the rows; a query error is reported with
// its message, so a wrong count does not pass unexplained.
int rowsOf(TestDatabase& t, const ReportRun& run) {
    const SqlRows rows = t.db().OpenSQL(run.sql, run.params);
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    return rows.size();
}

}  // namespace

// The figures by payment kind over whole days (the midnight after the end
// included) and over a shift's two moments, with and without an operator.
TEST(Takings, SumEachPaymentKindOfThePeriod) {
    TestDatabase t;
    FillTakingsFixture(t);
    const auto days = [](QDate start, QDate end) { return TakingsPeriod::wholeDays(start, end); };
    // Each case's figures follow from its sums. Over the whole period, sales of 30+20+5+5 plus
    // recharges of 300 give a turnover of 360, and cash received is sales cash 30 plus recharge
    // cash 250, which is 280. A zero shows as 0元, and any other amount shows with two decimals.
    // The 0.1 + 0.2 case expects 0.30, with no float tail.
    const struct {
        const char* name;
        TakingsPeriod period;
        const char* operatorName;
        const char* figures;  // sales cash, card, credit, voucher; recharge cash, credit, voucher, total; turnover, cash
    } cases[] = {
        {"period", days(kFixtureStart, kFixtureEnd), "所有操作员",
         "30.00元|20.00元|5.00元|5.00元|250.00元|50.00元|0元|300.00元|360.00元|280.00元"},
        {"one operator", days(kFixtureStart, kFixtureEnd), "张三",
         "0元|20.00元|0元|0元|150.00元|50.00元|0元|200.00元|220.00元|150.00元"},
        {"nothing recorded", days({2026, 1, 1}, {2026, 1, 1}), "所有操作员", "0元|0元|0元|0元|0元|0元|0元|0元|0元|0元"},
        {"0.1 + 0.2", days({2026, 11, 20}, {2026, 11, 20}), "所有操作员",
         "0.30元|0元|0元|0元|0元|0元|0元|0元|0.30元|0.30元"},
        // a shift: both moments in, a second later out, recharges by the same moments as sales
        {"shift to 23:30", TakingsPeriod::moments(at("2026-11-10T00:00:00"), at("2026-11-10T23:30:00")), "所有操作员",
         "0元|0元|0元|0元|100.00元|0元|0元|100.00元|100.00元|100.00元"},
        {"shift to 23:59", TakingsPeriod::moments(at("2026-11-10T00:00:00"), at("2026-11-10T23:59:00")), "所有操作员",
         "0元|20.00元|0元|0元|100.00元|0元|0元|100.00元|120.00元|100.00元"},
        {"shift ends before the recharge", TakingsPeriod::moments(at("2026-11-05T00:00:00"), at("2026-11-05T09:59:59")),
         "所有操作员", "0元|0元|0元|0元|0元|0元|0元|0元|0元|0元"},
    };
    // Each case reads into a fresh Takings so no figure carries over. The two empty arguments to
    // MakeTakingsTexts are the period and operator texts, which are not compared here.
    for (const auto& c : cases) {
        Takings takings;
        ASSERT_TRUE(ReadTakings(t.db(), c.period, QString::fromUtf8(c.operatorName), &takings).isOk()) << c.name;
        EXPECT_EQ(figures(MakeTakingsTexts(takings, {}, {})), QString::fromUtf8(c.figures)) << c.name;
    }
}

// The whole days of a period are read from the per-day sums, its edges from
// the rows: after sales and recharges are added, re-dated, moved to another
// operator and deleted, every period and operator gives exactly what the rows
// themselves add up to.
TEST(Takings, PerDaySumsAgreeWithTheRowsAfterEveryKindOfWrite) {
    TestDatabase t;
    FillTakingsFixture(t);
    // The writes add rows at midnight, at a day's last second, with a bare date, with a one-digit
    // hour, with a card no member holds and with no operator. They then re-date, reassign and
    // delete rows, so the per-day sums must follow every kind of change.
    const char* const writes[] = {
        "insert into xfxx (id,hykh,xfrq,xfje,xj,czk,xyk,djq,czy) values"
        " ('2026110310001','0001','2026-11-03 00:00:00',7,1,2,3,1,'admin'),"    // at midnight
        " ('2026110310002','0009','2026-11-03 23:59:59',4,4,0,0,0,'张三'),"      // a card nobody holds
        " ('2026110410001','0001','2026-11-04',2,2,0,0,0,null),"                // a bare date, no operator
        " ('2026110410002','0002','2026-11-04 9:00',1.5,0,1.5,0,0,'admin')",    // a time in another form
        "insert into hyjf (hykh,jfrq,jfje,xj,xyk,djq,czy) values"
        " ('0001','2026-11-03 00:00:00',30,20,10,0,'admin'),"
        " ('0009','2026-11-04 12:00:00',40,40,0,0,'张三')",
        "update xfxx set xfrq='2026-11-06 18:00:00' where id='2026110310002'",
        "update xfxx set czy='张三', xj=xj+5 where id='2026110410002'",
        "update hyjf set jfrq='2026-11-08 00:00:00' where hykh='0009'",
        "delete from xfxx where id='2026110310001'",
    };
    for (const char* sql : writes) t.exec(QString::fromUtf8(sql));
    // This row leaves czk, xyk and djq out, so they stay null; total() on the direct side skips
    // nulls.
    t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,xj,czy) values"
                          " ('2026110310003','0001','2026-11-03 00:00:00',9,9,'admin')"));

    // Sums straight from the table with both ends inclusive, comparing the stored text against
    // p.from and p.to. total() yields 0 rather than null over no rows. Each sum goes through
    // NormalizeMoney and FormatNumber, as the figures do, so both sides compare as text.
    const auto direct = [&](const char* columns, const char* table, const char* date, const TakingsPeriod& p,
                            const QString& op) {
        QString sql = QStringLiteral("select %1 from %2 where %3>=? and %3<=?")
                          .arg(QString::fromLatin1(columns), QString::fromLatin1(table), QString::fromLatin1(date));
        QVariantList params{p.from, p.to};
        // kAllOperators means no operator filter; any other name adds an exact czy match, so rows
        // with a null czy count only for all operators.
        if (op != kAllOperators) {
            sql += QStringLiteral(" and czy=?");
            params << op;
        }
        const SqlRows rows = t.db().OpenSQL(sql, params);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        QStringList sums;
        for (int i = 0; i < rows.columns().size(); ++i) sums << FormatNumber(NormalizeMoney(rows.first().number(rows.columns()[i])));
        return sums.join(QLatin1Char('|'));
    };
    // The periods cover whole days, single days, moments exactly on row times and one second
    // inside them, a span across the re-dated rows, a window around the 9:00 row, and a
    // midday-to-morning span, so the edges fall both on rows and between them.
    const QList<TakingsPeriod> periods = {
        TakingsPeriod::wholeDays(kFixtureStart, kFixtureEnd),
        TakingsPeriod::wholeDays({2026, 11, 3}, {2026, 11, 3}),
        TakingsPeriod::wholeDays({2026, 11, 4}, {2026, 11, 4}),
        TakingsPeriod::moments(at("2026-11-03T00:00:00"), at("2026-11-06T18:00:00")),
        TakingsPeriod::moments(at("2026-11-03T00:00:01"), at("2026-11-06T17:59:59")),
        TakingsPeriod::moments(at("2026-11-02T23:59:59"), at("2026-11-08T00:00:00")),
        TakingsPeriod::moments(at("2026-11-04T08:00:00"), at("2026-11-04T10:00:00")),
        TakingsPeriod::moments(at("2026-11-04T00:00:00"), at("2026-11-05T00:00:00")),
        TakingsPeriod::moments(at("2026-11-01T12:00:00"), at("2026-11-20T09:15:00")),
    };
    for (const QString& op : {kAllOperators, QStringLiteral("admin"), QStringLiteral("张三")}) {
        for (const TakingsPeriod& p : periods) {
            const QString where = p.from + QStringLiteral(" … ") + p.to + QStringLiteral(" ") + op;
            Takings k;
            ASSERT_TRUE(ReadTakings(t.db(), p, op, &k).isOk()) << where.toStdString();
            // A missing figure counts as 0, just as total() gives 0 on the direct side.
            const auto shown = [](std::optional<double> v) { return FormatNumber(NormalizeMoney(v.value_or(0))); };
            EXPECT_EQ(QStringList({shown(k.salesCash), shown(k.salesCard), shown(k.salesCredit), shown(k.salesVoucher)})
                          .join(QLatin1Char('|')),
                      direct("total(xj) as a, total(czk) as b, total(xyk) as c, total(djq) as d", "xfxx", "xfrq", p, op))
                << where.toStdString();
            // The order here is cash, total, credit, voucher, to line up with the direct query's
            // columns xj, jfje, xyk, djq.
            EXPECT_EQ(QStringList({shown(k.rechargeCash), shown(k.rechargeTotal), shown(k.rechargeCredit),
                                   shown(k.rechargeVoucher)})
                          .join(QLatin1Char('|')),
                      direct("total(xj) as a, total(jfje) as b, total(xyk) as c, total(djq) as d", "hyjf", "jfrq", p, op))
                << where.toStdString();
        }
    }
    // Nothing left behind for what was taken away.
    EXPECT_EQ(t.db().OpenSQL(QStringLiteral("select count(*) from xfskrhz where hs<=0")).scalar().toInt(), 0);
}

TEST(Takings, ListsKeepToThePeriodAndTheOperator) {
    TestDatabase t;
    FillTakingsFixture(t);
    const struct {
        const char* name;
        ReportRun run;
        int rows;
    } cases[] = {
        {"shift sales, both moments in", ShiftSales(TakingsPeriod::moments(at("2026-11-01T00:00:00"), at("2026-11-11T00:00:00"))), 3},
        {"shift sales, one second more", ShiftSales(TakingsPeriod::moments(at("2026-11-01T00:00:00"), at("2026-11-11T00:00:01"))), 4},
        {"shift sales, from a second after midnight", ShiftSales(TakingsPeriod::moments(at("2026-11-01T00:00:01"), at("2026-11-11T00:00:00"))), 2},
        {"shift recharges", ShiftRecharges(TakingsPeriod::moments(at("2026-11-05T10:00:00"), at("2026-11-10T23:30:00"))), 2},
        {"shift recharges, end a second early", ShiftRecharges(TakingsPeriod::moments(at("2026-11-05T10:00:00"), at("2026-11-10T23:29:59"))), 1},
    };
    // The shift cases show that both moments are inclusive. Ending one second later adds a sale,
    // and starting one second later drops one. The recharge at the end moment counts until the end
    // moves one second earlier.
    for (const auto& c : cases) EXPECT_EQ(rowsOf(t, c.run), c.rows) << c.name;

    ReportFilters f;
    f.start = kFixtureStart;
    f.end = kFixtureEnd;
    f.operatorName = QStringLiteral("张三");
    // The print description carries the subtitle and its own query. OpenPrintQuery, asked for
    // printed plus available rows, returns the same two rows the list shows.
    const ReportRun lines = OverallSalesLines(f);
    EXPECT_EQ(rowsOf(t, lines), 2);
    EXPECT_EQ(lines.print.ReportSubtitle, QStringLiteral("操作员：张三  统计日期：2026-11-01至2026-11-10"));
    EXPECT_EQ(OpenPrintQuery(t.db(), lines.print, lines.print.printed + lines.print.available()).size(), 2);
    const ReportRun recharges = OverallRecharges(f);
    EXPECT_EQ(rowsOf(t, recharges), 1);
    EXPECT_EQ(recharges.print.ReportSubtitle, QStringLiteral("操作员：张三  充值时间：2026-11-01至2026-11-10"));
    f.operatorName = kAllOperators;
    // With kAllOperators there is no operator filter, which gives five sale lines and two
    // recharges.
    EXPECT_EQ(rowsOf(t, OverallSalesLines(f)), 5);
    EXPECT_EQ(rowsOf(t, OverallRecharges(f)), 2);
}

// Kind 1 earns a percentage of the line's amount, any other kind an amount
// per unit; commissions of the day after the end are not in the period.
TEST(Commissions, SumPerEmployeeAndListTheirLines) {
    TestDatabase t;
    FillTakingsFixture(t);
    // std::nullopt means every employee. Rows come per employee number: employee 1 earns 15 at a
    // percentage plus 6 by amount, which gives 21.
    const ReportRun all = CommissionSummary(std::nullopt, kFixtureStart, kFixtureEnd);
    const SqlRows summary = t.db().OpenSQL(all.sql, all.params);
    ASSERT_TRUE(summary.ok()) << summary.error().toStdString();
    QStringList seen;
    // ygmc is trimmed here, so the stored name may carry padding.
    for (const SqlRow row : summary)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(row.text(QStringLiteral("yg")), row.text(QStringLiteral("ygmc")).trimmed(),
                         FormatNumber(row.number(QStringLiteral("xfzje"))),
                         FormatNumber(row.number(QStringLiteral("tczje"))));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1 王五 165 21"), QStringLiteral("2 赵六 3 0.3"),
                                 QStringLiteral("3 王五 8 1")}));

    // the second of two employees of one name is chosen by number
    const ReportRun one = CommissionSummary(3, kFixtureStart, kFixtureEnd);
    const SqlRows third = t.db().OpenSQL(one.sql, one.params);
    ASSERT_EQ(third.size(), 1);
    EXPECT_EQ(third.first().integer(QStringLiteral("yg")), 3);
    // The day after the end alone still gives employee 1 one row, so that commission is left out
    // of the period only by its date.
    EXPECT_EQ(rowsOf(t, CommissionSummary(1, kFixtureEnd.addDays(1), kFixtureEnd.addDays(1))), 1);

    const ReportRun lines = CommissionLines(1, QStringLiteral("王五"), kFixtureStart, kFixtureEnd);
    // An order on ygtc.rq is appended, so the two lines are read in date order.
    const SqlRows rows = t.db().OpenSQL(lines.sql + QStringLiteral(" order by ygtc.rq"), lines.params);
    ASSERT_EQ(rows.size(), 2);
    // The kind 1 line earns a percentage of its amount: 10% of 150 gives 15. The other kind's 6 is
    // an amount per unit.
    EXPECT_EQ(rows.row(0).text(QStringLiteral("tclb")), QStringLiteral("按比例提成"));
    EXPECT_EQ(rows.row(0).number(QStringLiteral("xfze")), 150);
    EXPECT_EQ(rows.row(0).number(QStringLiteral("tczje")), 15);
    EXPECT_EQ(rows.row(1).text(QStringLiteral("tclb")), QStringLiteral("按金额提成"));
    EXPECT_EQ(rows.row(1).number(QStringLiteral("tczje")), 6);
    EXPECT_EQ(rows.row(1).text(QStringLiteral("hyxm")), QStringLiteral("韩梅梅"));
    EXPECT_EQ(lines.print.ReportSubtitle, QStringLiteral("员工姓名：王五  统计日期：2026-11-01至2026-11-10"));
    const SqlRows printed = OpenPrintQuery(t.db(), lines.print, lines.print.printed + lines.print.available());
    ASSERT_TRUE(printed.ok()) << printed.error().toStdString();
    EXPECT_EQ(printed.size(), 2);

    // Three employees come back, and the two with the same name are told apart by id.
    const QList<EmployeeChoice> employees = EmployeeChoices(t.db());
    ASSERT_EQ(employees.size(), 3);
    EXPECT_EQ(employees[1].name, QStringLiteral("赵六"));
    EXPECT_EQ(employees[2].id, 3);
}

namespace {

// Runs pdftotext with -layout writing to stdout and waits up to 60 seconds. If the tool cannot
// start, the text is empty and every check below fails.
QString pdfText(const QString& path) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    tool.waitForFinished(60000);
    // Pages are separated by form feeds; words are compared without blanks.
    return QString::fromUtf8(tool.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("[ \\t\\n]")));
}

}  // namespace

TEST(TakingsSheet, PrintsEveryFigureOnOnePageAndGoesOnWhenThePageIsSmall) {
    // Only four figures are set and the rest print as 0元. MakeTakingsTexts derives the turnover as
    // 30+20+300 = 350 and the cash received as 30+250 = 280.
    Takings takings;
    takings.salesCash = 30;
    takings.salesCard = 20;
    takings.rechargeTotal = 300;
    takings.rechargeCash = 250;
    // The print date is passed in, so the sheet does not depend on the clock.
    const TakingsSheet sheet(MakeTakingsTexts(takings, QStringLiteral("2026-11-01至2026-11-10"), QStringLiteral("admin")),
                             QDate(2026, 11, 20));
    QTemporaryDir dir;
    const QString a4 = dir.filePath(QStringLiteral("a4.pdf"));
    ASSERT_TRUE(sheet.printToPdf(a4));
    const QString text = pdfText(a4);
    // pdftotext ends each page with a form feed, so one \f means one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << text.toStdString();  // one page
    for (const char* expected : {"综合统计数据", "统计日期：2026-11-01至2026-11-10", "操作员：admin", "现金消费：30.00元",
                                 "储值卡消费：20.00元", "信用卡消费：0元", "代金券消费：0元", "现金交费：250.00元",
                                 "交费合计：300.00元", "营业金额：350.00元", "实收现金：280.00元", "打印日期：2026-11-20"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    const QString small = dir.filePath(QStringLiteral("small.pdf"));
    // A page 80 mm high cannot hold the sheet, so it must run onto at least two pages and still
    // reach its last lines.
    ASSERT_TRUE(sheet.printToPdf(small, QPageSize(QSizeF(210, 80), QPageSize::Millimeter)));
    const QString pages = pdfText(small);
    EXPECT_GE(pages.count(QLatin1Char('\f')), 2) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("打印日期：2026-11-20"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("实收现金：280.00元"))) << pages.toStdString();
}
