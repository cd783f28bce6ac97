/*
 * Tests for commission shares: a goods item's commission total, either a percentage or an amount,
 * is loaded and then split among employees one share at a time. Each share is checked against what
 * is left, and the split can be given back or turned into a pending commission record for one sale
 * line.
 */
#include "sale_fixture.h"
#include "sales/commission.h"

using Commission = SaleFixture;

TEST_F(Commission, PercentageSharesStayWithinTheGoodsCommission) {
    // The last two arguments give commission kind 1 and a total of 10; the percentage captions and
    // the 10% left asserted below follow from them.
    addGoods(QStringLiteral("1001"), QStringLiteral("洗剪吹"), 50, 10, 0, {}, 1, 10);
    CommissionShares shares = LoadCommissionShares(t.db(), QStringLiteral("1001"));
    EXPECT_EQ(shares.columnTitle(), QStringLiteral("提成比例(%)"));
    EXPECT_EQ(shares.shareLabel(), QStringLiteral("提成比例："));
    EXPECT_EQ(shares.statusText(), QStringLiteral("该商品已有0个员工参与提成，提成比例还剩10%"));
    double share = 0;
    ASSERT_TRUE(shares.take(QStringLiteral("6"), &share));
    EXPECT_EQ(share, 6);
    EXPECT_EQ(shares.left(), 4);  // proposed to the second employee
    EXPECT_EQ(shares.statusText(), QStringLiteral("该商品已有1个员工参与提成，提成比例还剩4%"));
    EXPECT_EQ(shares.take(QStringLiteral("5")).message(), QStringLiteral("提成之和已超过总提成!"));
    // Zero, negative, empty and non-numeric text all get the same refusal, because none of them
    // gives a positive share.
    for (const char* bad : {"0", "-1", "", "x"})
        EXPECT_EQ(shares.take(QString::fromUtf8(bad)).message(), QStringLiteral("员工提成不能小于等于零")) << bad;
    EXPECT_EQ(shares.left(), 4);
    // Giving back the 6 restores the full 10 and also lowers the employee count from 1 to 0.
    shares.giveBack(6);
    EXPECT_EQ(shares.left(), 10);
    EXPECT_EQ(shares.employeeCount(), 0);
}

TEST_F(Commission, AmountSharesAddUpExactly) {
    // Kind 2 is an amount in 元 with a total of 20, so shares of 12 and 8 use it up exactly and
    // leave 0.
    addGoods(QStringLiteral("1001"), QStringLiteral("烫发"), 200, 10, 0, {}, 2, 20);
    CommissionShares shares = LoadCommissionShares(t.db(), QStringLiteral("1001"));
    EXPECT_EQ(shares.unit(), QStringLiteral("元"));
    ASSERT_TRUE(shares.take(QStringLiteral("12")));
    ASSERT_TRUE(shares.take(QStringLiteral("8")));
    EXPECT_EQ(shares.statusText(), QStringLiteral("该商品已有2个员工参与提成，提成金额还剩0元"));

    CommissionShares cents(2, 0.3);  // 0.3 − 0.1 is 0.19999999999999998 in binary
    ASSERT_TRUE(cents.take(QStringLiteral("0.1")));
    // 0.2 must still be accepted against the 0.19999999999999998 left, so the comparison has to
    // allow for binary rounding.
    EXPECT_TRUE(cents.take(QStringLiteral("0.2")));
}

TEST_F(Commission, PendingShareCarriesTheDiscountedPrice) {
    addGoods(QStringLiteral("1001"), QStringLiteral("洗剪吹"), 50, 10, 0, {}, 1, 10);
    t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (3,' 小王 '),(4,'小李')"));
    const QList<CommissionEmployee> employees = LoadCommissionEmployees(t.db());
    ASSERT_EQ(employees.size(), 2);
    // The stored name ' 小王 ' comes back trimmed.
    EXPECT_EQ(employees[0].name, QStringLiteral("小王"));

    SaleEntry entry;
    const int lineId = addLine(entry, QStringLiteral("1001"), 2, QStringLiteral("0.9"));
    const CommissionShares shares = LoadCommissionShares(t.db(), QStringLiteral("1001"));
    const PendingCommission c =
        MakeCommission(*entry.line(lineId), shares, employees[0], 6, QStringLiteral(" 8001 "), QDate(2024, 3, 1));
    // xfje is the discounted unit price, not the line total: 50 × 0.9 = 45, even though the
    // quantity is 2.
    EXPECT_EQ(c.xfje, 45);
    EXPECT_EQ(c.yg, 3);
    EXPECT_EQ(c.sl, 2);
    EXPECT_EQ(c.tclb, 1);
    // The card number passed in as " 8001 " is stored trimmed.
    EXPECT_EQ(c.hykh, QStringLiteral("8001"));
    EXPECT_EQ(c.lineId, lineId);
}
