/*
 * Tests RecordStockMovement. It changes sp.sl for one goods id and appends an spjh row with the
 * date, id, operator, note and signed quantity. An unknown id, an out-of-range quantity or a
 * failed write leaves both tables as they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "settings/stock.h"
#include "support/test_db.h"

// In adds the quantity and records it as positive. Return subtracts it and records it as negative.
TEST(StockMovement, ChangesTheStockAndRecordsTheMovement) {
    const struct {
        double stock;
        StockMove move;
        double quantity;
        double expectedStock;
        double recorded;
    } cases[] = {
        {10, StockMove::In, 5, 15, 5},
        {10, StockMove::Return, 3, 7, -3},
        {2, StockMove::Return, 5, -3, -5},  // no check against the stock
        {2.5, StockMove::In, 0.5, 3, 0.5},
        {0.1, StockMove::In, 0.2, 0.3, 0.2},  // kept as its shortest decimal, not 0.30000000000000004
    };
    const QDate today(2026, 5, 4);
    for (const auto& c : cases) {
        TestDatabase t;
        t.exec(QStringLiteral("insert into sp (id,spmc,sl) values ('A1','可乐',?)"), {c.stock});
        ASSERT_TRUE(RecordStockMovement(t.db(), QStringLiteral("A1"), c.move, c.quantity,
                                        QStringLiteral("admin"), QStringLiteral("供货商's"), today));
        // Doubles are compared exactly, so 2.5 + 0.5 must read back as 3.
        EXPECT_EQ(t.scalar(QStringLiteral("select sl from sp")).toDouble(), c.expectedStock);
        // The date is stored as yyyy-MM-dd, and the note keeps its quote.
        EXPECT_EQ(t.joined(QStringLiteral("select rq,spid,czy,bz from spjh"), QStringLiteral("|")),
                  QStringLiteral("2026-05-04|A1|admin|供货商's"));
        EXPECT_EQ(t.scalar(QStringLiteral("select sl from spjh")).toDouble(), c.recorded);
    }
}

TEST(StockMovement, WithoutTheGoodsNothingIsStored) {
    TestDatabase t;
    const Outcome outcome = RecordStockMovement(t.db(), QStringLiteral("none"), StockMove::In, 5,
                                                QStringLiteral("admin"), {}, QDate(2026, 5, 4));
    // An unknown id is Invalid and records nothing.
    EXPECT_EQ(outcome.kind(), Outcome::Kind::Invalid);
    EXPECT_EQ(t.count(QStringLiteral("spjh")), 0);
}

TEST(StockMovement, AQuantityOutOfRangeIsRefusedAndNothingStored) {
    // A huge value, a negative value, NaN and a value just above 100000000 all get the same
    // refusal, and the stock stays at 10.
    for (const double quantity : {1e308, -1000.0, std::nan(""), 100000000.5}) {
        TestDatabase t;
        t.exec(QStringLiteral("insert into sp (id,spmc,sl) values ('A1','可乐',10)"));
        const Outcome outcome = RecordStockMovement(t.db(), QStringLiteral("A1"), StockMove::In, quantity,
                                                    QStringLiteral("admin"), {}, QDate(2026, 5, 4));
        EXPECT_EQ(outcome.message(), QStringLiteral("进货数量必须是0到100000000之间的数字！")) << quantity;
        EXPECT_EQ(t.count(QStringLiteral("spjh")), 0);
        EXPECT_EQ(t.scalar(QStringLiteral("select sl from sp")).toDouble(), 10);
    }
}

TEST(StockMovement, AFailedWriteLeavesNeitherRow) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into sp (id,spmc,sl) values ('A1','可乐',10)"));
    // Updates to sp are made to fail with "locked".
    t.refuse(QStringLiteral("update"), QStringLiteral("sp"), QStringLiteral("locked"));
    const Outcome outcome = RecordStockMovement(t.db(), QStringLiteral("A1"), StockMove::In, 5,
                                                QStringLiteral("admin"), {}, QDate(2026, 5, 4));
    // The refused update yields DbError, shown with the 数据库操作失败： prefix, and no spjh row is left
    // behind.
    EXPECT_EQ(outcome.kind(), Outcome::Kind::DbError);
    EXPECT_TRUE(outcome.displayText().startsWith(QStringLiteral("数据库操作失败：")))
        << outcome.displayText();
    EXPECT_EQ(t.count(QStringLiteral("spjh")), 0);
}
