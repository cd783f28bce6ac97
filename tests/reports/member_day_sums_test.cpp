/*
 * Checks that the member sales listings' footers, when read from the day-sum tables hyxfrhz and
 * hyxfmxrhz, equal the totals summed over each listing's own SQL. expectFootersOfListings runs
 * each ordered pair of five dates against nine filter setups, compares the count n and every
 * footer field, and checks that neither sum table keeps a row with hs at zero or below. The first
 * test repeats that after each write in a run of writes to xfsp, xfxx and hyxx, then after
 * DeleteMember and after emptying the sales. The second drops the sum tables and their triggers,
 * marks the SQLite file as layout 8 and checks what UpgradeSchema rebuilds, twice.
 */
#include <gtest/gtest.h>

#include "db/schema.h"
#include "members/member_ops.h"
#include "report_fixture.h"
#include "reports/member_sales_report.h"
#include "reports/report_pages.h"

namespace {

// The footer fields of the two member sales listings.
const QStringList kSaleSums = {QStringLiteral("xfje"), QStringLiteral("sdjf"), QStringLiteral("xj"),
                               QStringLiteral("czk"),  QStringLiteral("xyk"),  QStringLiteral("djq")};
const QStringList kLineSums = {QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zhje"),
                               QStringLiteral("hjje")};

// Records a non-fatal failure, with the SQL, when the query errs or gives other than one row, and
// returns the rows anyway so the caller can see the count and stop before reading a row that is
// not there.
SqlRows oneRow(TDataModule5& db, const QString& sql, const QVariantList& params) {
    SqlRows rows = db.OpenSQL(sql, params);
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString() << "\n" << sql.toStdString();
    EXPECT_EQ(rows.size(), 1) << sql.toStdString();
    return rows;
}

// The footer as the report reads it (from the day sums where it can) and as
// the listing's own rows add up, for filters that take the sums' way.
void expectFootersOfListings(TDataModule5& db, const std::string& step) {
    // Bounds for the day before, the first, the tenth, the day after and a later day; the pairs
    // with start not after end number 5+4+3+2+1 = 15, the 15 of the count check below.
    const QDate days[] = {{2026, 10, 31}, {2026, 11, 1}, {2026, 11, 10}, {2026, 11, 11}, {2026, 11, 20}};
    struct Listing {
        ReportRun (*query)(const ReportFilters&);
        QStringList sums;
        void (*filter)(ReportFilters&);
    };
    // Four setups of the sales summary and five of the sales lines make the 9 of the count check.
    const Listing listings[] = {
        {&MemberSalesSummary, kSaleSums, [](ReportFilters&) {}},
        {&MemberSalesSummary, kSaleSums, [](ReportFilters& f) { f.cardType = QStringLiteral("储值卡"); }},
        {&MemberSalesSummary, kSaleSums, [](ReportFilters& f) { f.operatorName = QStringLiteral("admin"); }},
        {&MemberSalesSummary, kSaleSums,
         [](ReportFilters& f) {
             f.cardType = QStringLiteral("折扣卡"), f.operatorName = QStringLiteral("张三");
         }},
        {&MemberSalesLines, kLineSums, [](ReportFilters&) {}},
        {&MemberSalesLines, kLineSums, [](ReportFilters& f) { f.category = QStringLiteral("饮料"); }},
        {&MemberSalesLines, kLineSums, [](ReportFilters& f) { f.goodsName = QStringLiteral("面包"); }},
        {&MemberSalesLines, kLineSums, [](ReportFilters& f) { f.cardType = QStringLiteral("储值卡"); }},
        {&MemberSalesLines, kLineSums,
         [](ReportFilters& f) { f.operatorName = QStringLiteral("admin"), f.category = QStringLiteral("饮料"); }},
    };
    // Counts the runs whose footer comes from the sums; a run with no totalsSql is skipped below
    // but leaves this count short of 135.
    int fromSums = 0;
    for (const QDate& start : days) {
        for (const QDate& end : days) {
            if (start > end) continue;
            for (const Listing& listing : listings) {
                ReportFilters f;
                f.start = start;
                f.end = end;
                f.engine = db.engine();
                listing.filter(f);
                const ReportRun run = listing.query(f);
                ASSERT_TRUE(run.pages);
                if (run.pages->totalsSql.isEmpty()) continue;
                ++fromSums;
                // The expected footer wraps the listing's own SQL and binds its parameters, while
                // the actual one is the report's day-sums query with its own, so a filter the sums
                // apply differently shows as a mismatch.
                const SqlRows expectedRows = oneRow(db, ListingTotalsSql(run.sql, listing.sums), run.params);
                const SqlRows actualRows = oneRow(db, run.pages->totalsSql, run.pages->totalsParams);
                // oneRow has already reported the failure; returning leaves the whole check, count
                // and hs checks included, so first() is never called on an empty result.
                if (expectedRows.size() != 1 || actualRows.size() != 1) return;
                const SqlRow expected = expectedRows.first();
                const SqlRow actual = actualRows.first();
                const std::string where = step + " " + start.toString(Qt::ISODate).toStdString() + ".." +
                                          end.toString(Qt::ISODate).toStdString() + " " +
                                          run.sql.toStdString();
                // The row count must match exactly; the sums are read as floating numbers and
                // compared within 1e-9.
                EXPECT_EQ(actual.integer(QStringLiteral("n")), expected.integer(QStringLiteral("n")))
                    << where;
                for (const QString& field : listing.sums)
                    EXPECT_NEAR(actual.number(field), expected.number(field), 1e-9)
                        << where << " " << field.toStdString();
            }
        }
    }
    EXPECT_EQ(fromSums, 15 * 9) << "every listing above reads its footer from the day sums";
    // After every step, neither sum table may keep a row with hs at zero or below.
    for (const char* table : {"hyxfrhz", "hyxfmxrhz"})
        EXPECT_EQ(db.OpenSQL(QStringLiteral("select count(*) from %1 where hs<=0").arg(QLatin1String(table)))
                      .scalar()
                      .toInt(),
                  0)
            << step << " " << table;
}

}  // namespace

// Each kind of write to sales, lines and members keeps the footers read from
// the members' day sums equal to what the listings' rows add up to: a sale or
// line counts only while the member of its card exists.
TEST(MemberDaySums, FooterFollowsEveryWriteOfSalesLinesAndMembers) {
    TestDatabase t;
    FillReportFixture(t);
    expectFootersOfListings(t.db(), "fixture");
    // Order matters, as steps refer to rows made by earlier ones: lines of sale 2026110510001, one
    // with no spid, arrive before the sale; card 0009 gets a sale and a line before any member
    // holds it, is then issued, renumbered to 0010 and removed alone; the last sale's lines go
    // before the sale.
    const struct {
        const char* step;
        const char* sql;
    } writes[] = {
        {"lines of a new sale",
         "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
         " ('2026110510001','0003','A1',3,2,1,3,6),('2026110510001','0003','A1',3,1,1,3,3),"
         " ('2026110510001','0003',null,1,1,1,1,1)"},
        {"the new sale",
         "insert into xfxx (id,hykh,xfrq,xfje,sdjf,xj,czy) values"
         " ('2026110510001','0003','2026-11-05 12:00:00',10,null,10,'张三')"},
        {"a sale of a card nobody holds",
         "insert into xfxx (id,hykh,xfrq,xfje,xj,czy) values"
         " ('2026110610001','0009','2026-11-06 09:00:00',7,7,'admin')"},
        {"its line",
         "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values "
         "('2026110610001','0009','B1',7,1,1,7,7)"},
        {"a line changed", "update xfsp set sl=4, hjje=12, dj=3.5 where xfid='2026110110001' and spid='A1'"},
        {"a line moved to another card", "update xfsp set hykh='0009' where xfid='2026111110002'"},
        {"a sale's amounts changed", "update xfxx set xfje=11, czk=1, czy='张三' where id='2026110110001'"},
        {"a sale's date corrected", "update xfxx set xfrq='2026-11-11 09:30:00' where id='2026111010001'"},
        {"a sale moved onto a midnight",
         "update xfxx set xfrq='2026-11-11 00:00:00' where id='2026110510001'"},
        {"a sale moved to another card", "update xfxx set hykh='0002' where id='2026110510001'"},
        {"a sale without an operator", "update xfxx set czy=null where id='2026111110001'"},
        {"the card nobody held is issued",
         "insert into hyxx (hykh,hyxm,klx,klxmc) values ('0009','新会员','1','储值卡')"},
        {"a member's card kind changed", "update hyxx set klxmc='折扣卡' where hykh='0002'"},
        {"a member's card number changed", "update hyxx set hykh='0010' where hykh='0009'"},
        {"a member without a card kind", "update hyxx set klxmc=null where hykh='0003'"},
        {"a member row removed alone", "delete from hyxx where hykh='0010'"},
        {"a sale renumbered", "update xfxx set id='2026111110009' where id='2026111110001'"},
        {"a sale's lines, then the sale", "delete from xfsp where xfid='2026111010001'"},
        {"the sale after its lines", "delete from xfxx where id='2026111010001'"},
    };
    // Each write runs on its own and is followed by the full 135-query comparison.
    for (const auto& write : writes) {
        t.exec(QString::fromUtf8(write.sql));
        expectFootersOfListings(t.db(), write.step);
    }
    // A member deleted with everything of theirs, then every sale.
    ASSERT_TRUE(DeleteMember(t.db(), QStringLiteral("0001")));
    expectFootersOfListings(t.db(), "member deleted");
    // Lines go before their sales; once both are gone neither sum table may keep any row.
    t.exec(QStringLiteral("delete from xfsp"));
    t.exec(QStringLiteral("delete from xfxx"));
    EXPECT_EQ(t.count(QStringLiteral("hyxfrhz")), 0);
    EXPECT_EQ(t.count(QStringLiteral("hyxfmxrhz")), 0);
}

// A file of the former layout gets the sums of the sales it already holds.
TEST(MemberDaySums, UpgradeSumsTheSalesAFileHolds) {
    if (onServer())
        GTEST_SKIP()
            << "upgrades an SQLite file of an older layout; a server database starts at the current one";
    TestDatabase t;
    FillReportFixture(t);
    // Drops every trigger named table_sums_event over three tables, two sum tables and three
    // events, 18 names; if exists lets absent names pass.
    for (const char* table : {"xfsp", "xfxx", "hyxx"})
        for (const char* sums : {"hyxfrhz", "hyxfmxrhz"})
            for (const char* event : {"insert", "delete", "update"})
                t.exec(QStringLiteral("drop trigger if exists %1_%2_%3")
                           .arg(QLatin1String(table), QLatin1String(sums), QLatin1String(event)));
    t.exec(QStringLiteral("drop table hyxfrhz"));
    t.exec(QStringLiteral("drop table hyxfmxrhz"));
    // Added once no trigger is left, so only the upgrade can count this line: 2 at 8, 16 in all,
    // on card 0001's sale.
    t.exec(
        QStringLiteral("insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values "
                       "('2026110110001','0001','C1',8,2,1,8,16)"));
    // Still not due with the sum tables gone: whether an upgrade is due follows user_version, not
    // the tables present.
    EXPECT_FALSE(SchemaUpgradeDue(t.db()));
    t.exec(QStringLiteral("pragma user_version=8"));  // the layout before the members' day sums
    EXPECT_TRUE(SchemaUpgradeDue(t.db()));
    ASSERT_TRUE(UpgradeSchema(t.db()));
    EXPECT_FALSE(SchemaUpgradeDue(t.db()));
    expectFootersOfListings(t.db(), "upgraded");
    // A restored copy that says it is older passes the step again: nothing counts twice.
    t.exec(QStringLiteral("pragma user_version=8"));
    // A second pass from layout 8 must rebuild the sums rather than add to them; doubled amounts
    // would show in the footers checked next.
    ASSERT_TRUE(UpgradeSchema(t.db()));
    expectFootersOfListings(t.db(), "upgraded again");
    // Deleting the line only the upgrade counted checks that the recreated triggers take it back
    // out.
    t.exec(QStringLiteral("delete from xfsp where spid='C1' and sl=2"));
    expectFootersOfListings(t.db(), "after the upgrade");
}
