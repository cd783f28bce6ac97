/*
 * Tests the category (lb) and goods (sp) functions: the order of their checks, the short code (jm)
 * stored beside each name, how category names are resolved, the filters of LoadGoods, goods left
 * without a category, and the stock check that stops a save from overwriting a concurrent stock
 * change. Each case starts from the two categories AddCategories creates and reads results back
 * with TestDatabase queries.
 */
#include <gtest/gtest.h>

#include "settings/goods.h"
#include "support/test_db.h"

namespace {

QStringList Ids(const SqlRows& rows) {
    QStringList ids;
    for (const SqlRow row : rows) ids << row.text(QStringLiteral("id"));
    return ids;
}

// A fatal gtest assertion inside a void helper only returns from the helper, so a failure here
// does not stop the calling test by itself.
void AddCategories(TestDatabase& t) {
    ASSERT_TRUE(AddCategory(t.db(), {"1", "饮料", "1"}));
    ASSERT_TRUE(AddCategory(t.db(), {"2", "服务项目", "0.8"}));
}

// Builds goods that pass every check; only the id, the name derived from it and the category vary.
GoodsItem Item(const QString& id, const QString& category = QStringLiteral("饮料")) {
    GoodsItem item;
    item.category = category;
    item.id = id;
    item.spmc = QStringLiteral("可乐") + id;
    item.dw = QStringLiteral("瓶");
    item.dj = QStringLiteral("3.5");
    item.jhdj = QStringLiteral("2");
    item.sl = QStringLiteral("10");
    item.tcje = QStringLiteral("5");
    return item;
}

}  // namespace

// Each case gets a fresh database holding categories 1 and 2. The duplicate id "1" is reported
// even though its name and discount are empty, and a blank id counts as empty.
TEST(GoodsCategories, ChecksRunInOrder) {
    const struct {
        GoodsCategory category;
        const char* message;
    } cases[] = {
        {{"1", "", ""}, "商品类别编号重复请重新输入"},
        {{" ", "茶", "1"}, "商品类别编号不能为空"},
        {{"3", " ", "1"}, "类别名称不能为空"},
        {{"3", "茶", ""}, "类别折扣率不能为空"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        AddCategories(t);
        const Outcome outcome = AddCategory(t.db(), c.category);
        EXPECT_EQ(outcome.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(t.count(QStringLiteral("lb")), 2);
    }
}

// jm is derived from the name: 服务项目 gives FWXM. The update changes only the id (2 to 20) and the
// discount, so the name and jm stay.
TEST(GoodsCategories, StoredWithShortCodeAndOnlyNumberAndDiscountChange) {
    TestDatabase t;
    AddCategories(t);
    EXPECT_EQ(t.joined(QStringLiteral("select lbmc,lbzk,jm from lb where id='2'"), QStringLiteral("|")),
              QStringLiteral("服务项目|0.8|FWXM"));
    ASSERT_TRUE(UpdateCategory(t.db(), QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("0.9")));
    EXPECT_EQ(t.joined(QStringLiteral("select lbmc,lbzk,jm from lb where id='20'"), QStringLiteral("|")),
              QStringLiteral("服务项目|0.9|FWXM"));

    // Names come in stored order, and idByName already maps to the new id 20.
    const CategoryChoices choices = LoadCategoryChoices(t.db());
    EXPECT_EQ(choices.names, (QStringList{QStringLiteral("饮料"), QStringLiteral("服务项目")}));
    EXPECT_EQ(choices.idByName.value(QStringLiteral("服务项目")), QStringLiteral("20"));
}

// Each case changes one field of a valid item 9 and expects one specific message.
TEST(Goods, ChecksRunInOrder) {
    auto with = [](auto change) {
        GoodsItem item = Item(QStringLiteral("9"));
        change(item);
        return item;
    };
    const struct {
        GoodsItem item;
        const char* message;
    } cases[] = {
        // The duplicate check comes before any empty-field message.
        {with([](GoodsItem& i) {
             // Even an otherwise empty item reports the duplicate id 100 first.
             i = GoodsItem{};
             i.id = QStringLiteral("100");
         }),
         "商品编号重复请重新输入"},
        {with([](GoodsItem& i) { i.category = QStringLiteral(" "); }), "所属类别不能为空"},
        {with([](GoodsItem& i) { i.id.clear(); }), "商品编号不能为空"},
        {with([](GoodsItem& i) { i.spmc.clear(); }), "商品名称不能为空"},
        {with([](GoodsItem& i) { i.dj.clear(); }), "预设单价不能为空"},
        {with([](GoodsItem& i) { i.jhdj.clear(); }), "进货单价不能为空"},
        {with([](GoodsItem& i) { i.sl.clear(); }), "商品数量不能为空"},
        {with([](GoodsItem& i) { i.dj = QStringLiteral("1e308"); }), "预设单价必须是0到100000000之间的数字！"},
        {with([](GoodsItem& i) { i.jhdj = QStringLiteral("-1000"); }), "进货单价必须是0到100000000之间的数字！"},
        {with([](GoodsItem& i) { i.sl = QStringLiteral("NaN"); }), "商品数量必须是-100000000到100000000之间的数字！"},
        {with([](GoodsItem& i) {
             // The commission amount is range-checked here, with tclb set to Amount.
             i.tclb = CommissionKind::Amount;
             i.tcje = QStringLiteral("abc");
         }),
         "提成金额必须是0到100000000之间的数字！"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        AddCategories(t);
        // Item 100 is stored first so that the duplicate case has something to clash with; every
        // other refusal then leaves the count at 1.
        ASSERT_TRUE(AddGoods(t.db(), Item(QStringLiteral("100"))));
        EXPECT_EQ(AddGoods(t.db(), c.item).message(), QString::fromUtf8(c.message));
        EXPECT_EQ(t.count(QStringLiteral("sp")), 1);
    }
}

// The name keeps its blanks (" 足疗 ") while jm is ZL, lbid 2 is looked up from the category name,
// dzl is stored as 0 and Amount as tclb 2.
TEST(Goods, AddModifyAndList) {
    TestDatabase t;
    AddCategories(t);
    GoodsItem massage = Item(QStringLiteral("12"), QStringLiteral("服务项目"));
    massage.spmc = QStringLiteral(" 足疗 ");
    massage.tclb = CommissionKind::Amount;
    ASSERT_TRUE(AddGoods(t.db(), massage));
    EXPECT_EQ(t.joined(QStringLiteral("select spmc,jm,lbid,dj,jhdj,sl,dzl,tcje,tclb from sp"), QStringLiteral("|")),
              QStringLiteral(" 足疗 |ZL|2|3.5|2|10|0|5|2"));

    // These ids test the prefix filter: "12" matches 12, 120 and 12A but not 312, and "1%" returns
    // only itself, so % is matched literally rather than as a LIKE wildcard.
    for (const char* id : {"120", "12A", "312", "1%"})
        ASSERT_TRUE(AddGoods(t.db(), Item(QString::fromLatin1(id))));
    // A category text that names no category is refused before anything is stored.
    EXPECT_EQ(AddGoods(t.db(), Item(QStringLiteral("13"), QStringLiteral("不存在"))).message(),
              QStringLiteral("没有名为“不存在”的商品类别，请从列表中选择所属类别！"));
    // Twelve and the four ids above; the unknown category stored nothing.
    EXPECT_EQ(t.count(QStringLiteral("sp")), 5);

    EXPECT_EQ(LoadGoods(t.db()).size(), 5);
    EXPECT_EQ(Ids(LoadGoods(t.db(), {}, QStringLiteral("12"))),
              (QStringList{QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("12A")}));
    EXPECT_EQ(Ids(LoadGoods(t.db(), {}, QStringLiteral("1%"))), QStringList{QStringLiteral("1%")});
    EXPECT_EQ(Ids(LoadGoods(t.db(), QStringLiteral("服务项目"))), QStringList{QStringLiteral("12")});
    // LoadGoods joins in the category name as lbmc.
    EXPECT_EQ(LoadGoods(t.db()).first().text(QStringLiteral("lbmc")).isEmpty(), false);

    // The update ignores the changed name, moves the item to 饮料 (lbid 1), and stores Percentage as
    // tclb 1; passing changed.sl as the expected stock matches the stored 10.
    GoodsItem changed = Item(QStringLiteral("12"), QStringLiteral("饮料"));
    changed.spmc = QStringLiteral("ignored");
    changed.dj = QStringLiteral("88");
    changed.tclb = CommissionKind::Percentage;
    changed.tcje = QStringLiteral("10");
    ASSERT_TRUE(UpdateGoods(t.db(), QStringLiteral("12"), changed, changed.sl));
    EXPECT_EQ(t.joined(QStringLiteral("select spmc,lbid,dj,tcje,tclb from sp where id='12'"), QStringLiteral("|")),
              QStringLiteral(" 足疗 |1|88|10|1"));
    // A category text that names no category is refused and changes nothing.
    changed.lbid = QStringLiteral("1");
    changed.category = QStringLiteral("不存在");
    changed.dj = QStringLiteral("99");
    EXPECT_FALSE(UpdateGoods(t.db(), QStringLiteral("12"), changed, changed.sl));
    EXPECT_EQ(t.joined(QStringLiteral("select lbid,dj from sp where id='12'"), QStringLiteral("|")),
              QStringLiteral("1|88"));
    // So is a change of goods that are no longer there.
    changed.category = QStringLiteral("饮料");
    EXPECT_EQ(UpdateGoods(t.db(), QStringLiteral("gone"), changed, changed.sl).message(),
              QStringLiteral("没有找到要修改的记录，修改没有保存！"));

    // Deleting a category leaves its goods, listed without a category, so
    // they can still be corrected or deleted.
    ASSERT_TRUE(DeleteCategory(t.db(), QStringLiteral("1")));
    EXPECT_EQ(t.count(QStringLiteral("sp")), 5);
    const SqlRows orphans = LoadGoods(t.db());
    EXPECT_EQ(orphans.size(), 5);
    EXPECT_TRUE(orphans.first().text(QStringLiteral("lbmc")).isEmpty());
    EXPECT_EQ(Ids(LoadGoods(t.db(), {}, QStringLiteral("31"))), QStringList{QStringLiteral("312")});
    ASSERT_TRUE(DeleteGoods(t.db(), QStringLiteral("12")));
    EXPECT_EQ(t.count(QStringLiteral("sp")), 4);
}

// Two categories are now named 饮料 (1 and 5); an lbid that belongs to a category with the given
// name is kept, so tea stays in 5.
TEST(Goods, StayInTheirCategoryWhenTwoShareAName) {
    TestDatabase t;
    AddCategories(t);
    ASSERT_TRUE(AddCategory(t.db(), {"5", "饮料", "1"}));
    t.exec(QStringLiteral("insert into sp (id,spmc,lbid,dj,jhdj,sl) values ('77','茶','5',1,1,1)"));
    GoodsItem tea = Item(QStringLiteral("77"), QStringLiteral("饮料"));
    tea.lbid = QStringLiteral("5");
    ASSERT_TRUE(UpdateGoods(t.db(), QStringLiteral("77"), tea, tea.sl));
    EXPECT_EQ(t.scalar(QStringLiteral("select lbid from sp where id='77'")).toString(), QStringLiteral("5"));
    // The filter by name lists every goods item of that name's categories.
    ASSERT_TRUE(AddGoods(t.db(), Item(QStringLiteral("10"))));
    // Filtering by 饮料 lists goods from both categories of that name: 77 in category 5 and 10 in
    // category 1.
    EXPECT_EQ(Ids(LoadGoods(t.db(), QStringLiteral("饮料"))).size(), 2);
    // Choosing another category moves it.
    tea.category = QStringLiteral("服务项目");
    // Naming a different category replaces lbid, moving tea to 2.
    ASSERT_TRUE(UpdateGoods(t.db(), QStringLiteral("77"), tea, tea.sl));
    EXPECT_EQ(t.scalar(QStringLiteral("select lbid from sp where id='77'")).toString(), QStringLiteral("2"));
}

// The id and name are stored trimmed, and jm from 茶 is C; the goods id " 71 " is stored as 71.
TEST(GoodsCategories, NumbersAreStoredTrimmedAndOlderBlanksStillMatch) {
    TestDatabase t;
    ASSERT_TRUE(AddCategory(t.db(), {" 7 ", " 茶 ", "1"}));
    EXPECT_EQ(t.joined(QStringLiteral("select id,lbmc,jm from lb"), QStringLiteral("|")),
              QStringLiteral("7|茶|C"));
    ASSERT_TRUE(AddGoods(t.db(), Item(QStringLiteral(" 71 "), QStringLiteral("茶"))));
    EXPECT_EQ(Ids(LoadGoods(t.db(), QStringLiteral("茶"))), QStringList{QStringLiteral("71")});

    // A category stored with blanks by an older version joins and can be changed.
    t.exec(QStringLiteral("insert into lb (id,lbmc,lbzk) values (' 8','果 ',1)"));
    t.exec(QStringLiteral("insert into sp (id,spmc,lbid) values ('81','橙','8 ')"));
    EXPECT_EQ(Ids(LoadGoods(t.db(), QStringLiteral("果"))), QStringList{QStringLiteral("81")});
    ASSERT_TRUE(UpdateCategory(t.db(), QStringLiteral("8"), QStringLiteral(" 9"), QStringLiteral("0.5")));
    EXPECT_EQ(t.joined(QStringLiteral("select id,lbzk from lb where lbmc='果 '"), QStringLiteral("|")),
              QStringLiteral("9|0.5"));
    EXPECT_EQ(t.scalar(QStringLiteral("select lbid from sp where id='81'")).toString(), QStringLiteral("9"));
    // Category 8 no longer exists, so nothing is found and nothing is saved.
    EXPECT_EQ(UpdateCategory(t.db(), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("1")).message(),
              QStringLiteral("没有找到要修改的记录，修改没有保存！"));
}

// A sale on another till lowers the stock while 修改商品 is open.
TEST(Goods, ASaveKeepsTheStockAnotherTillChangedMeanwhile) {
    // Stock starts at 10 and the other till's sale takes it to 7.
    TestDatabase t;
    AddCategories(t);
    GoodsItem item = Item(QStringLiteral("77"));
    item.sl = QStringLiteral("10");
    ASSERT_TRUE(AddGoods(t.db(), item));
    t.exec(QStringLiteral("update sp set sl=sl-3 where id='77'"));

    GoodsItem price = item;
    price.dj = QStringLiteral("99");
    // The expected stock is 10 and the new sl is also 10, so the quantity was not edited: dj
    // becomes 99 and the concurrent 7 is kept.
    ASSERT_TRUE(UpdateGoods(t.db(), QStringLiteral("77"), price, item.sl));
    EXPECT_EQ(t.joined(QStringLiteral("select dj,sl from sp where id='77'"), QStringLiteral("/")),
              QStringLiteral("99/7"));

    GoodsItem stock = item;
    stock.sl = QStringLiteral("20");
    stock.dj = QStringLiteral("1");
    // Here sl is edited to 20 but the expected 10 no longer matches the stored 7, so the whole
    // save is refused and dj stays 99.
    EXPECT_EQ(UpdateGoods(t.db(), QStringLiteral("77"), stock, item.sl).message(),
              QStringLiteral("商品数量已被其他操作修改，请重新打开后再修改！"));
    EXPECT_EQ(t.joined(QStringLiteral("select dj,sl from sp where id='77'"), QStringLiteral("/")),
              QStringLiteral("99/7"));
    stock.sl = QStringLiteral("20");
    // With the expected stock 7 matching the stored value, the new quantity 20 is saved.
    ASSERT_TRUE(UpdateGoods(t.db(), QStringLiteral("77"), stock, QStringLiteral("7")));
    EXPECT_EQ(t.scalar(QStringLiteral("select sl from sp where id='77'")).toDouble(), 20);
}
