/*
 * Checks the pricing and entry rules of the sale code: PriceLine's choice of rate and its totals,
 * CheckStock against stock and lines already in the entry, SearchSaleGoods and IsTypingGoodsName
 * for goods lookup, and SaleEntry's keeping of lines with their commissions. All tests use the
 * SaleFixture database, with the local helpers ids() and share() to read search results and build
 * commissions.
 */
#include "sale_fixture.h"

namespace {

// Collects the id column of each row in order, so searches compare as lists.
QStringList ids(const SqlRows& rows) {
    QStringList result;
    for (const SqlRow row : rows) result << row.text(QStringLiteral("id"));
    return result;
}

// A commission of one employee on the given line id, other fields left at their defaults.
PendingCommission share(int lineId, qint64 employee) {
    PendingCommission c;
    c.lineId = lineId;
    c.yg = employee;
    return c;
}

}  // namespace

using GoodsPricing = SaleFixture;

TEST_F(GoodsPricing, LineTakesTheHigherOfMemberAndGoodsRate) {
    // Price, goods' own rate, member rate as text and quantity go in; the rate chosen, line total
    // hjje and unit price zhje are expected.
    struct Case {
        double price;
        double goodsRate;
        QString memberRate;
        qint64 quantity;
        QString rate;
        double total;
        double unit;
    };
    // The higher rate wins, and a goods rate of 0 lets the member rate stand: 0.9 over 0.8 on
    // price 10 gives 3 × 9 = 27.
    const QList<Case> cases = {
        {10, 0.9, "0.8", 3, "0.9", 27, 9},
        {10, 0, "0.8", 3, "0.8", 24, 8},
        {10, 0, "0.85", 3, "0.85", 25.5, 8.5},  // no rounding to cents
        {10, 0.9, "0.95", 1, "0.95", 9.5, 9.5},
        {3.3, 0, "1", 3, "1", 9.9, 3.3},  // 3.3 × 3 is 9.899999999999999 in binary
    };
    for (const Case& c : cases) {
        SaleGoods goods{QStringLiteral("1001"), QStringLiteral("可乐"), c.price, 10, FormatNumber(c.goodsRate)};
        SaleLine line;
        ASSERT_TRUE(PriceLine(goods, c.quantity, c.memberRate, &line));
        EXPECT_EQ(line.dzl, c.rate) << c.memberRate;
        EXPECT_EQ(line.hjje, c.total) << c.memberRate;
        EXPECT_EQ(line.zhje, c.unit) << c.memberRate;
    }
    SaleLine line;
    const SaleGoods goods{QStringLiteral("1001"), QStringLiteral("可乐"), 10, 10, QString()};
    // A quantity of 0 fails.
    EXPECT_FALSE(PriceLine(goods, 0, QStringLiteral("1"), &line));
    EXPECT_FALSE(PriceLine(goods, 1, QString(), &line));  // a level that is gone leaves no rate
}

TEST_F(GoodsPricing, StockCoversEveryLineOfTheSameGoods) {
    // sfyxxs=0 holds sales to stock; with 1 below, 500 passes against stock 4.
    setOptions(QStringLiteral("sfyxxs=0"));
    addGoods(QStringLiteral("1001"), QStringLiteral("可乐"), 3, 4);
    addGoods(QStringLiteral("1002"), QStringLiteral("雪碧"), 3, 5);
    SaleEntry entry;
    const QString refused = QStringLiteral("消费数量大于库存数量，不能消费！");
    // 5 of 1001 against stock 4 is refused.
    EXPECT_EQ(CheckStock(t.db(), entry, QStringLiteral("1001"), 5).message(), refused);
    EXPECT_TRUE(CheckStock(t.db(), entry, QStringLiteral("1002"), 5));
    addLine(entry, QStringLiteral("1002"), 3);
    // The 3 of 1002 already in the entry count: 3 + 3 = 6 exceeds 5, while 3 + 2 = 5 passes.
    EXPECT_EQ(CheckStock(t.db(), entry, QStringLiteral("1002"), 3).message(), refused);
    EXPECT_TRUE(CheckStock(t.db(), entry, QStringLiteral("1002"), 2));
    // An unknown goods gets the same refusal.
    EXPECT_EQ(CheckStock(t.db(), entry, QStringLiteral("gone"), 1).message(), refused);

    setOptions(QStringLiteral("sfyxxs=1"));
    EXPECT_TRUE(CheckStock(t.db(), entry, QStringLiteral("1001"), 500));
}

TEST_F(GoodsPricing, SearchByNameNumberOrShortCode) {
    addGoods(QStringLiteral("1001"), QStringLiteral("可口可乐"), 3, 1, 0, QStringLiteral("KKKL"));
    addGoods(QStringLiteral("1002"), QStringLiteral("可乐冰"), 3, 1, 0, QStringLiteral("KLB"));
    addGoods(QStringLiteral("2001"), QStringLiteral("洗发水"), 30, 1, 0, QStringLiteral("XFS"));
    addGoods(QStringLiteral("K_1"), QStringLiteral("口香糖"), 2, 1, 0, QStringLiteral("KXT"));
    // Matching is by prefix: 可乐 finds 可乐冰 but not 可口可乐; without name it matches ids or short codes
    // regardless of case, so kl finds KLB.
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("可"), true)), (QStringList{"1001", "1002"}));
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("可乐"), true)), QStringList{"1002"});
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("10"), false)), (QStringList{"1001", "1002"}));
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("kl"), false)), QStringList{"1002"});
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("k"), false)), (QStringList{"1001", "1002", "K_1"}));
    // _ is taken literally: K_ finds only K_1 and _ alone finds nothing.
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("K_"), false)), QStringList{"K_1"});
    EXPECT_EQ(ids(SearchSaleGoods(t.db(), QStringLiteral("_"), false)), QStringList{});
    // Blank text lists all four goods.
    EXPECT_EQ(SearchSaleGoods(t.db(), QStringLiteral("  "), false).size(), 4);

    // The character before the cursor decides.
    struct Case {
        const char* text;
        int cursor;
        bool name;
    };
    // A Chinese character before the cursor means a name is typed; cursor 0 on empty text or a
    // cursor past the end gives false.
    for (const Case& c : {Case{"可", 1, true}, Case{"10", 2, false}, Case{"可a", 2, false}, Case{"可a", 1, true},
                          Case{"kl", 2, false}, Case{"", 0, false}, Case{"可", 5, false}})
        EXPECT_EQ(IsTypingGoodsName(QString::fromUtf8(c.text), c.cursor), c.name) << c.text << c.cursor;
}

TEST_F(GoodsPricing, EntryKeepsLinesWithTheirCommissions) {
    SaleEntry sale;
    SaleLine first;
    first.spid = QStringLiteral("1001");
    first.hjje = 0.1;
    first.sl = 2;
    // addLine returns the id that commissions attach to.
    const int kept = sale.addLine(first);
    EXPECT_TRUE(sale.addCommission(share(kept, 7)));
    EXPECT_FALSE(sale.addCommission(share(99, 7)));  // no such line

    SaleEntry picked;
    SaleLine second = first;
    second.hjje = 0.2;
    const int a = picked.addLine(second);
    const int b = picked.addLine(second);
    picked.addCommission(share(a, 1));
    picked.addCommission(share(b, 2));
    picked.addCommission(share(b, 3));
    // takeLines moves both lines with their three commissions into sale and empties picked.
    sale.takeLines(picked);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_TRUE(picked.commissions().isEmpty());
    ASSERT_EQ(sale.lineCount(), 3);
    // Moved lines follow the existing one, so index 2 is b with its two commissions.
    const int moved = sale.lines()[2].id;
    EXPECT_EQ(sale.commissionsOf(moved).size(), 2);
    EXPECT_EQ(sale.commissionsOf(sale.lines()[1].id).first().yg, 1);
    EXPECT_EQ(sale.lineTotal(), 0.5);  // not 0.5000000000000001
    // quantityOf sums sl over every line of the goods: 2 + 2 + 2 = 6.
    EXPECT_EQ(sale.quantityOf(QStringLiteral("1001")), 6);

    // Removes employee 2's commission from that line only.
    sale.removeCommission(moved, 2);
    EXPECT_EQ(sale.commissionsOf(moved).size(), 1);
    // Removing the line drops its remaining commission too, leaving the two on the other lines and
    // a total of 0.1 + 0.2.
    sale.removeLine(moved);
    EXPECT_EQ(sale.lineCount(), 2);
    EXPECT_EQ(sale.commissions().size(), 2);
    EXPECT_EQ(sale.lineTotal(), 0.3);
}
