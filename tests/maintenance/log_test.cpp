#include <gtest/gtest.h>

#include "maintenance/operation_log.h"
#include "support/test_db.h"

TEST(OperationLog, APeriodRunsFromItsFirstMidnightToTheMidnightAfterItsLastDay) {
    TestDatabase t;
    t.exec(QStringLiteral("delete from rz"));
    for (const char* sj : {"2011-11-09 23:59:59", "2011-11-12 00:00:01", "2011-11-10 00:00:00", "2011-11-11 12:30:00",
                           "2011-11-12 00:00:00"}) {
        t.exec(QStringLiteral("insert into rz (rznr,sj) values ('操作员：admin登录系统',?)"), {QString::fromLatin1(sj)});
    }
    const SqlRows rows = LoadOperationLog(t.db(), QDate(2011, 11, 10), QDate(2011, 11, 11));
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    QStringList times;
    for (const SqlRow row : rows) times << row.text(QStringLiteral("sj"));
    EXPECT_EQ(times, (QStringList{QStringLiteral("2011-11-10 00:00:00"), QStringLiteral("2011-11-11 12:30:00"),
                                  QStringLiteral("2011-11-12 00:00:00")}));
    EXPECT_EQ(rows.columns(), (QStringList{QStringLiteral("sj"), QStringLiteral("rznr")}));
    EXPECT_TRUE(LoadOperationLog(t.db(), QDate(2011, 11, 13), QDate(2011, 11, 20)).isEmpty());
}
