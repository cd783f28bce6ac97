#include <gtest/gtest.h>

#include "db/day_sums.h"
#include "support/test_db.h"

namespace {

// Every day-sums table, in its key's order.
QString daySums(TestDatabase& t) {
    return t.joined(QStringLiteral("select * from xfrhz order by rq, spid")) + QStringLiteral("\n") +
           t.joined(QStringLiteral("select * from hyxfrhz order by rq, klxmc, czy")) + QStringLiteral("\n") +
           t.joined(QStringLiteral("select * from hyxfmxrhz order by rq, klxmc, czy, spid")) + QStringLiteral("\n") +
           t.joined(QStringLiteral("select * from xfskrhz order by rq, czy")) + QStringLiteral("\n") +
           t.joined(QStringLiteral("select * from jfskrhz order by rq, czy"));
}

}  // namespace

// The sums made afresh from the rows are the ones the triggers kept while the
// rows were written, for the rows that are easy to get wrong: a sale at
// midnight, one without a time or with a day only, a card nobody holds, a
// member without a card kind, lines of no sale or on another card than their
// sale's, two lines of one item, missing operators and items, more groups
// than one statement writes. On the file also as the engine's own statements
// make them (its bulk loads).
TEST(DaySums, FillGivesWhatTheTriggersKept) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klxmc) values ('0001','甲','储值卡'),('0002','乙',null),"
                          "('0003','丙','折扣卡')"));
    t.exec(QStringLiteral(
        "insert into xfxx (id,hykh,xfrq,xfje,sdjf,xj,czk,xyk,djq,czy) values"
        " ('S1','0001','2026-11-01 10:00:00',10,1,6,4,0,0,'admin'),"
        " ('S2','0001','2026-11-01 00:00:00',5,null,5,0,0,0,null),"
        " ('S3','0002','2026-11-01 12:00:00',7.5,0.5,0,0,7.5,0,'张三'),"
        " ('S4','0009','2026-11-02 09:00:00',3,0,3,0,0,0,'admin'),"
        " ('S5',null,'2026-11-02 10:00:00',2,0,0,0,0,2,'admin'),"
        " ('S6','0003',null,4,0,4,0,0,0,'admin'),"
        " ('S7','0003','2026-11-02',6.25,0,6.25,0,0,0,'张三')"));
    t.exec(QStringLiteral(
        "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
        " ('S1','0001','A1',2,1,1,2,2),('S1','0001','A1',2,3,1,2,6),('S1','0001',null,1,1,1,1,1),"
        " ('S1','0003','C1',0.5,4,1,0.5,2),('S2','0001','B1',5,1,1,5,5),('S3','0002','A1',2.5,3,1,2.5,7.5),"
        " ('S4','0009','A1',3,1,1,3,3),('S5',null,'B1',2,1,1,2,2),('S6','0003','B1',4,1,1,4,4),"
        " ('S7','0003','A1',6.25,1,1,6.25,6.25),('S8','0001','A1',9,1,1,9,9),(null,'0001','A1',9,1,1,9,9)"));
    // More groups than one statement writes.
    t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<450)"
                          " insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) select 'S1','0003','G'||i,i,1,1,i,i from n"));
    t.exec(QStringLiteral("insert into hyjf (hykh,jfrq,jfje,xj,xyk,djq,czy) values"
                          " ('0001','2026-11-01 08:00:00',100,100,0,0,'admin'),"
                          " ('0009','2026-11-01 09:00:00',50,0,50,0,null)"));
    const QString kept = daySums(t);
    ASSERT_NE(t.count(QStringLiteral("hyxfmxrhz")), 0);

    ASSERT_TRUE(FillDaySums(t.db(), AllDaySums())) << t.db().lastError().toStdString();
    EXPECT_EQ(daySums(t), kept);
    if (!t.onServer()) {
        for (const QString& statement : DaySumsFillSql()) t.exec(statement);
        EXPECT_EQ(daySums(t), kept);
    }
}
