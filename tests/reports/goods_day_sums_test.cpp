#include <gtest/gtest.h>

#include <QMap>

#include "core/formatting.h"
#include "db/schema.h"
#include "reports/goods_sales_report.h"
#include "sales/sale_correction.h"
#include "report_fixture.h"

namespace {

struct Totals {
    double sl = 0;
    double hjje = 0;
    int lines = 0;
};

using TotalsBySpid = QMap<QString, Totals>;

TotalsBySpid sums(TDataModule5& db, const QString& sql, const QVariantList& params) {
    const SqlRows rows = db.OpenSQL(sql, params);
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    TotalsBySpid totals;
    for (const SqlRow row : rows) {
        totals[row.text(QStringLiteral("spid"))] = {row.number(QStringLiteral("sl")), row.number(QStringLiteral("hjje")),
                                                   int(row.integer(QStringLiteral("n")))};
    }
    return totals;
}

// Every line of the period joined to its sale, summed per goods item.
TotalsBySpid fromLines(TDataModule5& db, const QDate& start, const QDate& end) {
    return sums(db,
                QStringLiteral("select coalesce(l.spid,'') as spid, total(l.sl) as sl, total(l.hjje) as hjje,"
                               " count(*) as n from xfsp l join xfxx x on l.xfid=x.id"
                               " where x.xfrq>=? and x.xfrq<=? group by 1"),
                {PeriodStart(start), PeriodEnd(end)});
}

// The same from the per-day sums, as the goods reports read them.
TotalsBySpid fromDaySums(TDataModule5& db, const QDate& start, const QDate& end) {
    return sums(db,
                QStringLiteral("select spid, sum(sl) as sl, sum(hjje) as hjje, sum(hs) as n from xfrhz"
                               " where rq>=? and rq<=? group by spid"),
                {PeriodStart(start), PeriodEnd(end)});
}

// Periods whose bounds fall before, on and after every sale of the fixture,
// the midnights after their end days included.
void expectSameTotals(TDataModule5& db, const char* step) {
    const QDate days[] = {{2026, 10, 30}, {2026, 10, 31}, {2026, 11, 1},  {2026, 11, 5},
                          {2026, 11, 10}, {2026, 11, 11}, {2026, 11, 12}, {2026, 11, 20}};
    for (const QDate& start : days) {
        for (const QDate& end : days) {
            if (start > end) continue;
            const TotalsBySpid expected = fromLines(db, start, end);
            const TotalsBySpid actual = fromDaySums(db, start, end);
            const QString period = start.toString(Qt::ISODate) + QStringLiteral("..") + end.toString(Qt::ISODate);
            ASSERT_EQ(actual.keys(), expected.keys()) << step << " " << period.toStdString();
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                const Totals& a = actual[it.key()];
                EXPECT_NEAR(a.sl, it->sl, 1e-9) << step << " " << period.toStdString() << " " << it.key().toStdString();
                EXPECT_NEAR(a.hjje, it->hjje, 1e-9) << step << " " << period.toStdString();
                EXPECT_EQ(a.lines, it->lines) << step << " " << period.toStdString();
            }
        }
    }
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select count(*) from xfrhz where hs<=0")).scalar().toInt(), 0) << step;
}

}  // namespace

// Each kind of write to the sale tables, in the order the program's writers
// make them, keeps the per-day sums equal to the lines they stand for.
TEST(GoodsDaySums, FollowEveryWriteOfSalesAndLines) {
    TestDatabase t;
    FillReportFixture(t);
    expectSameTotals(t.db(), "fixture");
    const struct {
        const char* step;
        const char* sql;
    } writes[] = {
        // a sale as the settlement writes it: its lines first, then the sale
        {"lines of a new sale", "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
                                " ('2026110510001','0001','A1',3,2,1,3,6),('2026110510001','0001','A1',3,1,1,3,3),"
                                " ('2026110510001','0001',null,1,1,1,1,1)"},
        {"the new sale", "insert into xfxx (id,hykh,xfrq,xfje,czy) values ('2026110510001','0001','2026-11-05 12:00:00',10,'admin')"},
        {"a line added to a sale", "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
                                   " ('2026111010001','0002','B1',5,2,1,5,10)"},
        {"a line changed", "update xfsp set sl=4, hjje=12 where xfid='2026110110001' and spid='A1'"},
        {"a line moved to other goods", "update xfsp set spid='C1' where xfid='2026110110001' and spid='B1'"},
        {"a sale's date corrected", "update xfxx set xfrq='2026-11-11 09:30:00' where id='2026111010001'"},
        {"a sale moved onto a midnight", "update xfxx set xfrq='2026-11-11 00:00:00' where id='2026110510001'"},
        {"a sale moved off the midnight", "update xfxx set xfrq='2026-11-01 00:00:01' where id='2026110110001'"},
        {"a time without seconds", "update xfxx set xfrq='2026-11-10' where id='2026111110002'"},
        {"a sale without a time", "update xfxx set xfrq=null where id='2026103110001'"},
        {"a sale renumbered", "update xfxx set id='2026111110009' where id='2026111110001'"},
        {"a line of a sale that is gone", "delete from xfsp where xfid='2026111110001'"},
        {"a line deleted", "delete from xfsp where xfid='2026110510001' and spid='A1' and sl=1"},
        // a sale deleted as the settlement deletes it, and the other way round
        {"a sale's lines, then the sale", "delete from xfsp where xfid='2026111010001'"},
        {"the sale after its lines", "delete from xfxx where id='2026111010001'"},
        {"a sale before its lines", "delete from xfxx where id='2026110110001'"},
        {"the lines after their sale", "delete from xfsp where xfid='2026110110001'"},
    };
    for (const auto& write : writes) {
        t.exec(QString::fromUtf8(write.sql));
        expectSameTotals(t.db(), write.step);
    }
    // Old sales cleared by period, then every sale: nothing is left over.
    t.exec(QStringLiteral("delete from xfsp where xfid in (select id from xfxx where xfrq<='2026-11-10 00:00:00')"));
    t.exec(QStringLiteral("delete from xfxx where xfrq<='2026-11-10 00:00:00'"));
    expectSameTotals(t.db(), "cleared");
    t.exec(QStringLiteral("delete from xfxx"));
    EXPECT_EQ(t.count(QStringLiteral("xfrhz")), 0);
}

// The operator corrects a sale's date: its goods move to the new day.
TEST(GoodsDaySums, ACorrectedSaleDateMovesItsGoods) {
    TestDatabase t;
    FillReportFixture(t);
    t.exec(QStringLiteral("insert into hyzkk (hykh,kzt) values ('0001','可用')"));
    ReportFilters day;
    day.start = day.end = QDate(2026, 11, 5);
    const ReportRun fifth = GoodsSalesSummary(day);
    EXPECT_EQ(t.db().OpenSQL(fifth.sql, fifth.params).size(), 0);

    const Outcome corrected = CorrectSale(t.db(), QStringLiteral("2026110110001"), QString(), day.start, QDate(2026, 11, 20));
    ASSERT_TRUE(corrected) << corrected.displayText().toStdString();
    const SqlRows moved = t.db().OpenSQL(fifth.sql, fifth.params);
    ASSERT_EQ(moved.size(), 2);
    double sold = 0;
    for (const SqlRow row : moved) sold += row.number(QStringLiteral("zje"));
    EXPECT_DOUBLE_EQ(sold, 10.5);
    expectSameTotals(t.db(), "corrected");
}

// A write that fails takes its sums back with it.
TEST(GoodsDaySums, AFailedSaleLeavesNoSums) {
    TestDatabase t;
    FillReportFixture(t);
    {
        Transaction tx(t.db());
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq) values ('2026110610001','0001','2026-11-06 10:00:00')"));
        t.exec(QStringLiteral("insert into xfsp (xfid,spid,sl,hjje) values ('2026110610001','A1',1,3)"));
        // a second sale under a number already taken is refused
        EXPECT_FALSE(t.db().RunSQL(
            QStringLiteral("insert into xfxx (id,hykh,xfrq) values ('2026110610001','0002','2026-11-06 11:00:00')")));
    }
    EXPECT_EQ(t.count(QStringLiteral("xfrhz"), QStringLiteral("rq like '2026-11-06%'")), 0);
    expectSameTotals(t.db(), "rolled back");
}

// A file of the former layout gets its sums from the sales it already holds,
// and the goods reports list the same as before the upgrade.
TEST(GoodsDaySums, UpgradeSumsTheSalesAFileHolds) {
    if (onServer()) GTEST_SKIP() << "upgrades an SQLite file of an older layout; a server database starts at the current one";
    TestDatabase t;
    FillReportFixture(t);
    ReportFilters f;
    f.start = kFixtureStart;
    f.end = kFixtureEnd;
    const ReportRun goods = GoodsSalesSummary(f);
    const ReportRun categories = GoodsCategoryTotals(f);
    const auto text = [&](const ReportRun& run) {
        const SqlRows result = t.db().OpenSQL(run.sql, run.params);
        QStringList rows;
        for (int r = 0; r < result.size(); ++r) {
            QStringList cells;
            for (const QVariant& cell : result.values(r)) cells << cell.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    };
    const QStringList goodsBefore = text(goods);
    const QStringList categoriesBefore = text(categories);
    EXPECT_EQ(goodsBefore, (QStringList{QStringLiteral("A1|可乐|瓶|3|8|24|饮料"), QStringLiteral("B1|面包|个|5|1|4.5|食品")}));

    for (const char* name : {"xfsp_xfrhz_insert", "xfsp_xfrhz_delete", "xfsp_xfrhz_update", "xfxx_xfrhz_insert",
                             "xfxx_xfrhz_delete", "xfxx_xfrhz_update"})
        t.exec(QStringLiteral("drop trigger %1").arg(QLatin1String(name)));
    t.exec(QStringLiteral("drop table xfrhz"));
    t.exec(QStringLiteral("insert into xfsp (xfid,spid,sl,hjje) values ('2026110110001','C1',2,16)"));
    t.exec(QStringLiteral("pragma user_version=7"));  // the layout before the day sums
    ASSERT_TRUE(UpgradeSchema(t.db()));

    expectSameTotals(t.db(), "upgraded");
    // A restored copy that says it is older passes the step again: no sale counts twice.
    t.exec(QStringLiteral("pragma user_version=7"));
    ASSERT_TRUE(UpgradeSchema(t.db()));
    expectSameTotals(t.db(), "upgraded again");
    EXPECT_EQ(text(goods), goodsBefore);
    EXPECT_NE(text(categories), categoriesBefore);  // the line added before the upgrade counts
    t.exec(QStringLiteral("delete from xfsp where spid='C1' and sl=2"));
    EXPECT_EQ(text(categories), categoriesBefore);
}
