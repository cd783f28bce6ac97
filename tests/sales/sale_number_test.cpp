/*
 * Checks how sale numbers are handed out: NextSaleId reads the next free number for a day from the
 * xfxx rows and from numbers already taken, and TakeSaleId claims one inside a caller's
 * transaction. A number is the day's date digits followed by a five-digit count that starts at
 * 10001. Rows of other days never move a day's count, and a failure gives an empty string rather
 * than a number.
 */
#include <gtest/gtest.h>

#include "core/data_module.h"
#include "sales/sale_number.h"
#include "support/test_db.h"

namespace {

// Inserts bare sale rows of member 8001 holding only their ids, which is all that numbering reads.
void addSales(TestDatabase& t, const QStringList& ids) {
    for (const QString& id : ids)
        t.exec(QStringLiteral("insert into xfxx (id,hykh) values (?,'8001')"), {id});
}

}  // namespace

// The existing ids are not in order, so the next number follows the highest of the day rather than
// the last inserted.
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
        // A fresh database for each case, so no case sees the rows of another.
        TestDatabase t;
        addSales(t, c.existing);
        EXPECT_EQ(NextSaleId(t.db(), day), c.expected) << c.name;
    }
}

TEST(SaleNumber, DayBoundaryAtMonthAndYearEnd) {
    TestDatabase t;
    // 20111231 and 20120101 must be told apart as whole dates, across a month and a year end.
    addSales(t, {"2011123110001", "2011123110002", "2012010110001"});
    EXPECT_EQ(NextSaleId(t.db(), QDate(2011, 12, 31)), QStringLiteral("2011123110003"));
    EXPECT_EQ(NextSaleId(t.db(), QDate(2012, 1, 1)), QStringLiteral("2012010110002"));
    EXPECT_EQ(NextSaleId(t.db(), QDate(2012, 1, 2)), QStringLiteral("2012010210001"));
}

// A number handed out stays taken after its sale is gone, and counts beside
// the sales themselves (a file brought over holds sales but no record).
TEST(SaleNumber, ANumberHandedOutIsNeverHandedOutAgain) {
    TestDatabase t;
    const QDate day(2011, 12, 28);
    addSales(t, {"2011122810001", "2011122810002"});
    QString id;
    {
        Transaction tx(t.db());
        ASSERT_TRUE(TakeSaleId(t.db(), day, &id));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(id, QStringLiteral("2011122810003"));
    // With every sale row gone, the taken 10003 still pushes the day on to 10004, while the next
    // day is untouched.
    t.exec(QStringLiteral("delete from xfxx"));
    EXPECT_EQ(NextSaleId(t.db(), day), QStringLiteral("2011122810004"));
    EXPECT_EQ(NextSaleId(t.db(), day.addDays(1)), QStringLiteral("2011122910001"));
    // A sale row above the taken number wins again: 10009 leads to 10010.
    addSales(t, {"2011122810009"});
    EXPECT_EQ(NextSaleId(t.db(), day), QStringLiteral("2011122810010"));
}

TEST(SaleNumber, FailuresGiveNoNumber) {
    TestDatabase t;
    // A day that used up its five-digit numbers must not hand out one already taken.
    addSales(t, {"2011122899999"});
    // After 99999 the count would need a sixth digit, so no number is given.
    EXPECT_TRUE(NextSaleId(t.db(), QDate(2011, 12, 28)).isEmpty());

    t.exec(QStringLiteral("drop table xfxx"));
    // Without the sale table the read fails: the result is empty and the error stays on the
    // connection.
    EXPECT_TRUE(NextSaleId(t.db(), QDate(2011, 12, 29)).isEmpty());
    EXPECT_FALSE(t.db().lastError().isEmpty());
}
