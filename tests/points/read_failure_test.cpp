/*
 * Checks that the points screens and the goods functions report a read failure instead of acting
 * on data they could not read. Each case drops one table and expects text starting with the
 * read-failure prefix. The settings page must also refuse to save, and the goods functions must
 * return a ReadError outcome.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>

#include "points/TFrmJFSZ.h"
#include "points/exchange_goods.h"
#include "points/special_goods.h"
#include "support/test_db.h"

// The points settings page shows defaults where the settings could not be
// read; it says so and does not save them over the stored ones.
TEST(PointsReadFailure, SettingsThatCouldNotBeReadAreNeverSavedOver) {
    // Each iteration drops a different settings table in a fresh database. The dump taken before
    // is compared at the end to prove nothing was written.
    for (const char* table : {"jf", "jfje", "njfsz"}) {
        TestDatabase t;
        t.exec(QStringLiteral("drop table %1").arg(QLatin1String(table)));
        const QString before = t.dump();
        TFrmJFSZ page(t.ctx(), nullptr);
        EXPECT_TRUE(t.prompter().lastText().startsWith(QStringLiteral("数据库读取失败："))) << table;
        EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误")) << table;
        auto* save = page.findChild<QPushButton*>(QStringLiteral("btnSave"));
        ASSERT_NE(save, nullptr);
        // The save button is disabled. Calling save() directly below must still show nothing and
        // write nothing.
        EXPECT_FALSE(save->isEnabled()) << table;
        t.prompter().clear();
        page.save();
        EXPECT_TRUE(t.prompter().texts().isEmpty()) << table;
        EXPECT_EQ(t.dump(), before) << table;
    }
}

TEST(PointsReadFailure, GoodsChecksThatCouldNotReadSaySo) {
    const struct {
        const char* table;  // dropped
        // Each run calls a function whose check must read the dropped table: dhsp for adding
        // exchange goods, sp for adding special goods.
        std::function<Outcome(TestDatabase&)> run;
    } cases[] = {
        {"dhsp",
         [](TestDatabase& t) {
             return AddExchangeGoods(t.db(), {QStringLiteral("G1"), QStringLiteral("水杯"),
                                              QStringLiteral("5"), QStringLiteral("100")});
         }},
        {"sp",
         [](TestDatabase& t) {
             return AddSpecialGoods(t.db(), QStringLiteral("1001"), QStringLiteral("5"));
         }},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        t.exec(QStringLiteral("drop table %1").arg(QLatin1String(c.table)));
        const Outcome outcome = c.run(t);
        // A failed read is reported as ReadError, distinct from the DbError used for failed
        // writes.
        EXPECT_EQ(outcome.kind(), Outcome::Kind::ReadError) << c.table << ": " << outcome.displayText();
        EXPECT_TRUE(outcome.displayText().startsWith(QStringLiteral("数据库读取失败："))) << c.table;
    }
}
