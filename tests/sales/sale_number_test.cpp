#include <gtest/gtest.h>

#include "sales/sale_number.h"
#include "support/test_db.h"

namespace {

void addSales(TestDatabase& t, const QStringList& ids) {
    for (const QString& id : ids)
        t.exec(QStringLiteral("insert into xfxx (id,hykh) values (?,'8001')"), {id});
}

}  // namespace

TEST(SaleNumber, FollowsTheDaysOwnNumbering) {
    struct Case {
        const char* name;
        QStringList existing;
        QString expected;
    };
    const QDate day(2011, 12, 28);
    const QList<Case> cases = {
        {"first sale of an empty table", {}, QStringLiteral("2011122810001")},
        {"next after the day's highest",
         {"2011122810001", "2011122810003", "2011122810002"},
         QStringLiteral("2011122810004")},
        {"other days do not count", {"2011122710057", "2011122910001"}, QStringLiteral("2011122810001")},
        {"previous day's and this day's",
         {"2011122710057", "2011122810009", "2011122910020"},
         QStringLiteral("2011122810010")},
    };
    for (const Case& c : cases) {
        TestDatabase t;
        addSales(t, c.existing);
        EXPECT_EQ(NextSaleId(t.db(), day), c.expected) << c.name;
    }
}

TEST(SaleNumber, DayBoundaryAtMonthAndYearEnd) {
    TestDatabase t;
    addSales(t, {"2011123110001", "2011123110002", "2012010110001"});
    EXPECT_EQ(NextSaleId(t.db(), QDate(2011, 12, 31)), QStringLiteral("2011123110003"));
    EXPECT_EQ(NextSaleId(t.db(), QDate(2012, 1, 1)), QStringLiteral("2012010110002"));
    EXPECT_EQ(NextSaleId(t.db(), QDate(2012, 1, 2)), QStringLiteral("2012010210001"));
}

TEST(SaleNumber, FailuresGiveNoNumber) {
    TestDatabase t;
    // A day that used up its five-digit numbers must not hand out one already taken.
    addSales(t, {"2011122899999"});
    EXPECT_TRUE(NextSaleId(t.db(), QDate(2011, 12, 28)).isEmpty());

    t.exec(QStringLiteral("drop table xfxx"));
    EXPECT_TRUE(NextSaleId(t.db(), QDate(2011, 12, 29)).isEmpty());
    EXPECT_FALSE(t.db().lastError().isEmpty());
}
