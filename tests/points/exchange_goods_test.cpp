/*
 * Exercises the exchange-goods table dhsp through AddExchangeGoods, ModifyExchangeGoods and
 * DeleteExchangeGoods called directly, and through the TFrmDHSPSZ dialog. The tests pin the order
 * in which input is validated, check that saved rows carry the short code MakeShortCode derives
 * from the name, and check that a number clash on modify is refused. For the dialog, they check
 * that results reach the user through the test prompter and that each successful save increments
 * the session's Saved counter.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/session.h"
#include "core/short_code.h"
#include "points/TFrmDHSPSZ.h"
#include "points/exchange_goods.h"
#include "support/test_db.h"

TEST(ExchangeGoods, AddChecksInOrder) {
    TestDatabase t;
    // Seeds G1 so the first case hits the duplicate check. Its id " G1 " must still match once the
    // surrounding spaces are ignored.
    t.exec(QStringLiteral("insert into dhsp (id,spmc,dhjf,sl) values ('G1','雨伞',100,5)"));
    // ExchangeGoods fields are id, name, stock, points. Each later case fills every field checked
    // before it, so exactly one check fails. This gives the order: duplicate, empty id, empty
    // name, empty stock, empty points, then non-numeric stock and non-numeric points.
    const struct {
        ExchangeGoods goods;
        const char* message;
    } cases[] = {
        {{" G1 ", "", "", ""}, "商品编号重复请重新输入"},  // the duplicate check comes first
        {{"  ", "水杯", "1", "1"}, "商品编号不能为空"},
        {{"G2", " ", "1", "1"}, "商品名称不能为空"},
        {{"G2", "水杯", "", "1"}, "库存数量不能为空"},
        {{"G2", "水杯", "1", ""}, "兑换积分不能为空"},
        {{"G2", "水杯", ".", "1"}, "库存数量必须是数字"},
        {{"G2", "水杯", "1", "1.2.3"}, "兑换积分必须是数字"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddExchangeGoods(t.db(), c.goods).message(), QString::fromUtf8(c.message)) << c.message;
    // None of the refused cases inserted anything, so only the seeded G1 row remains.
    EXPECT_EQ(t.count(QStringLiteral("dhsp")), 1);

    ASSERT_TRUE(AddExchangeGoods(t.db(), {"G2", "保温水杯", "10", "50"}));
    const SqlRows row = t.db().OpenSQL(QStringLiteral("select * from dhsp where id='G2'"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first().number("sl"), 10.0);
    EXPECT_EQ(row.first().number("dhjf"), 50.0);
    // jm holds the short code derived from the name, so it is compared with MakeShortCode rather
    // than with a fixed string.
    EXPECT_EQ(row.first().text("jm"), MakeShortCode(QStringLiteral("保温水杯")));
}

TEST(ExchangeGoods, ModifyRewritesTheRowAndKeepsNumbersUnique) {
    TestDatabase t;
    ASSERT_TRUE(AddExchangeGoods(t.db(), {"G1", "雨伞", "5", "100"}));
    ASSERT_TRUE(AddExchangeGoods(t.db(), {"G2", "水杯", "5", "60"}));
    // G2 may not take G1's number. The last argument is the stock the editor was opened with,
    // which matches the stored 5 here.
    EXPECT_EQ(ModifyExchangeGoods(t.db(), QStringLiteral("G2"), {"G1", "水杯", "5", "60"}, QStringLiteral("5")).message(),
              QStringLiteral("商品编号重复请重新输入"));
    ASSERT_TRUE(ModifyExchangeGoods(t.db(), QStringLiteral("G2"), {"G3", "不锈钢水杯", "7", "65"}, QStringLiteral("5")));
    // joined separates columns with ':' and rows with '|'. Only G1 and G3 appear, so renaming G2
    // to G3 rewrote the row rather than adding one.
    EXPECT_EQ(t.joined(QStringLiteral("select id,spmc,sl,dhjf,jm from dhsp order by id")),
              QStringLiteral("G1:雨伞:5:100:") + MakeShortCode(QStringLiteral("雨伞")) +
                  QStringLiteral("|G3:不锈钢水杯:7:65:") + MakeShortCode(QStringLiteral("不锈钢水杯")));
    ASSERT_TRUE(DeleteExchangeGoods(t.db(), QStringLiteral("G1")));
    EXPECT_EQ(t.count(QStringLiteral("dhsp")), 1);
}

TEST(ExchangeGoods, DialogSavesAndReportsThroughSaved) {
    TestDatabase t;
    {
        // Without a goods value the dialog opens for a new row, and its stock and points fields
        // start at "0".
        TFrmDHSPSZ dialog(t.ctx(), nullptr);
        auto* id = dialog.findChild<QLineEdit*>(QStringLiteral("edtId"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("edtName"));
        auto* stock = dialog.findChild<QLineEdit*>(QStringLiteral("edtStock"));
        auto* points = dialog.findChild<QLineEdit*>(QStringLiteral("edtPoints"));
        ASSERT_TRUE(id && name && stock && points);
        EXPECT_EQ(stock->text(), QStringLiteral("0"));
        EXPECT_EQ(points->text(), QStringLiteral("0"));

        // Resets Saved so that only saves made below are counted.
        t.session().Saved = 0;
        id->setText(QStringLiteral("G9"));
        // The name is still empty, so the save shows the name error with caption 错误 and does not
        // touch Saved.
        dialog.save();
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("商品名称不能为空"));
        EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
        EXPECT_EQ(t.session().Saved, 0);

        name->setText(QStringLiteral("台灯"));
        stock->setText(QStringLiteral("3"));
        points->setText(QStringLiteral("200"));
        dialog.save();
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("输入成功！"));
        EXPECT_EQ(t.session().Saved, 1);
    }
    {
        const SqlRows rows = LoadExchangeGoods(t.db());
        // Reopens the dialog on the stored G9 row via ExchangeGoodsFromRow, so this save edits the
        // row instead of adding one.
        TFrmDHSPSZ dialog(t.ctx(), ExchangeGoodsFromRow(rows.first()), nullptr);
        auto* points = dialog.findChild<QLineEdit*>(QStringLiteral("edtPoints"));
        EXPECT_EQ(points->text(), QStringLiteral("200"));
        points->setText(QStringLiteral("180"));
        t.session().Saved = 0;
        t.prompter().clear();
        dialog.save();
        EXPECT_EQ(t.session().Saved, 1);
        // Unlike adding, a successful edit raises no prompt at all.
        EXPECT_TRUE(t.prompter().shown().isEmpty()) << "changing a row shows no notice";
        EXPECT_EQ(t.scalar(QStringLiteral("select dhjf from dhsp where id='G9'")).toDouble(), 180.0);
    }
}

TEST(ExchangeGoods, NumericFieldsTakeDigitsAndOnePoint) {
    TestDatabase t;
    TFrmDHSPSZ dialog(t.ctx(), nullptr);
    auto* points = dialog.findChild<QLineEdit*>(QStringLiteral("edtPoints"));
    // Cleared first because the field starts at "0".
    points->clear();
    // The second '.' and the letter are rejected as typed, leaving "1.5".
    QTest::keyClicks(points, QStringLiteral("1..5a"));
    EXPECT_EQ(points->text(), QStringLiteral("1.5"));
}
