/*
 * Tests the settings rules for discount levels (table zkk) and stored-value card schemes (table
 * czk). Each test builds a fresh TestDatabase, calls the add, update, delete or count functions,
 * and checks the Outcome's kind and message and the rows left in the tables. A fresh database
 * already holds one discount level, numbered "01": every refused add leaves zkk at one row, and
 * "01" counts as a duplicate. Refusal cases run in a fixed order, so each case is built to fail at
 * exactly one check.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings/card_types.h"
#include "support/test_db.h"

namespace {

// Writes the member row in hyxx, then the card row in cardTable that links the card number hykh to
// the level or scheme number kid; the table name is pasted into the SQL, so only the fixed names
// hyzkk and hyczk are passed.
void AddMemberOnLevel(TestDatabase& t, const QString& hykh, const QString& klx, const QString& kmc,
                      const QString& cardTable, const QString& kid) {
    t.exec(QStringLiteral("insert into hyxx (hykh,klx,kmc) values (?,?,?)"), {hykh, klx, kmc});
    t.exec(QStringLiteral("insert into ") + cardTable + QStringLiteral(" (hykh,kid) values (?,?)"),
           {hykh, kid});
}

}  // namespace

// Each case gets its own database, so the duplicate is always the built-in level "01"; " 01 " is
// refused as a duplicate too, which shows the number is trimmed before the check.
TEST(DiscountLevels, ChecksRunInOrderAndStopAtTheFirst) {
    const struct {
        DiscountLevel level;
        const char* message;
    } cases[] = {
        // The duplicate check comes first, even with the other fields empty.
        {{"01", "", "", "", ""}, "会员卡编号重复请重新输入"},
        {{" 01 ", "金卡", "0.9", "0", "10"}, "会员卡编号重复请重新输入"},
        {{"  ", "金卡", "0.9", "0", "10"}, "编号不能为空"},
        {{"02", " ", "0.9", "0", "10"}, "等级名称不能为空"},
        {{"02", "金卡", "0.9", "", "10"}, "折扣区间不能为空"},
        {{"02", "金卡", "0.9", "0", " "}, "折扣区间不能为空"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        const Outcome outcome = AddDiscountLevel(t.db(), c.level);
        EXPECT_EQ(outcome.kind(), Outcome::Kind::Invalid) << c.message;
        EXPECT_EQ(outcome.message(), QString::fromUtf8(c.message));
        // One row left means the refused add wrote nothing.
        EXPECT_EQ(t.count(QStringLiteral("zkk")), 1) << c.message;
    }
}

TEST(DiscountLevels, AddUpdateAndDelete) {
    TestDatabase t;
    // The apostrophe in the name must come back unchanged in the stored row.
    ASSERT_TRUE(AddDiscountLevel(t.db(), {"02", "金卡's", "0.8", "100", "500"}));
    EXPECT_EQ(
        t.joined(QStringLiteral("select kmc,zkl,sx,xx from zkk where id='02'"), QStringLiteral("|")),
        QStringLiteral("金卡's|0.8|100|500"));

    // Giving a new number moves the level: no row is left under "02".
    ASSERT_TRUE(UpdateDiscountLevel(t.db(), QStringLiteral("02"), {"03", "银卡", "0.9", "0", "99"}));
    EXPECT_EQ(t.count(QStringLiteral("zkk"), QStringLiteral("id='02'")), 0);
    EXPECT_EQ(t.joined(QStringLiteral("select kmc,zkl from zkk where id='03'"), QStringLiteral("|")),
              QStringLiteral("银卡|0.9"));

    // After the delete, only the database's own level "01" remains.
    ASSERT_TRUE(DeleteDiscountLevel(t.db(), QStringLiteral("03")));
    EXPECT_EQ(t.count(QStringLiteral("zkk")), 1);
}

TEST(DiscountLevels, MembersOnALevelAreCountedByNumberOrName) {
    TestDatabase t;
    ASSERT_TRUE(AddDiscountLevel(t.db(), {"02", "金卡", "0.8", "0", "10"}));
    AddMemberOnLevel(t, "1", "0", "普通会员", "hyzkk", "01");
    AddMemberOnLevel(t, "2", "0", "普通会员", "hyzkk", "01");
    AddMemberOnLevel(t, "3", "0", "金卡", "hyzkk", "02");
    // A stored-value member whose scheme happens to share the level's name.
    AddMemberOnLevel(t, "4", "1", "普通会员", "hyczk", "X");
    EXPECT_EQ(MembersUsingLevel(t.db(), QStringLiteral("01")), 2);
    EXPECT_EQ(MembersUsingLevel(t.db(), QStringLiteral("02")), 1);
    EXPECT_EQ(MembersUsingLevel(t.db(), QStringLiteral("99")), 0);
}

// Scheme "C1" is inserted first so it can act as the duplicate. An empty number or name is
// reported before the duplicate check. A deposit needs a credit above zero. Cash-back and count
// cards need a whole number above zero in ljxf, so "0", "99.5", "0.5" and "." are all refused.
TEST(CardSchemes, ChecksRunInOrderAndRefuseValuesThatCannotBeDividedBy) {
    using K = SchemeKind;
    const struct {
        CardScheme scheme;
        const char* message;
    } cases[] = {
        // Empty fields before the duplicate check.
        {{"", "", K::Deposit, "120", "", ""}, "编号不能为空"},
        {{"C1", " ", K::Deposit, "120", "", ""}, "优惠名称不能为空"},
        {{"C1", "x", K::Deposit, "120", "", ""}, "会员卡编号重复请重新输入"},
        {{"C2", "x", K::Deposit, "0", "", ""}, "实际存入金额必须大于0"},
        {{"C2", "x", K::Deposit, "", "", ""}, "实际存入金额必须大于0"},
        {{"C2", "x", K::CashBack, "", "0", "10"}, "累计消费金额必须是大于0的整数"},
        {{"C2", "x", K::CashBack, "", "99.5", "10"}, "累计消费金额必须是大于0的整数"},
        {{"C2", "x", K::CountCard, "", "0", "10"}, "交费金额必须是大于0的整数"},
        {{"C2", "x", K::CountCard, "", "0.5", "10"}, "交费金额必须是大于0的整数"},
        {{"C2", "x", K::CountCard, "", ".", "10"}, "交费金额必须是大于0的整数"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        t.exec(
            QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid,yhl) values ('C1','老','存款优惠',1,'1')"));
        const Outcome outcome = AddCardScheme(t.db(), c.scheme);
        EXPECT_EQ(outcome.kind(), Outcome::Kind::Invalid) << c.message;
        EXPECT_EQ(outcome.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(t.count(QStringLiteral("czk")), 1) << c.message;
    }
}

// A deposit's credit is stored as the amount per 100 paid: credit 120 becomes yhl 1.2, and 100
// becomes 1. Each kind stores its name in yhzl and its number 1, 2 or 3 in yhzlid, and leaves the
// other kinds' columns empty.
TEST(CardSchemes, StoredValuesAndTheirDescriptions) {
    using K = SchemeKind;
    const struct {
        CardScheme scheme;
        const char* stored;  // yhzl|yhzlid|yhl|ljxf|zhje
        const char* description;
    } cases[] = {
        {{"A", "存120", K::Deposit, "120", "", ""}, "存款优惠|1|1.2||", "交费100元实际存入卡中 120元"},
        {{"B", "存100", K::Deposit, "100", "", ""}, "存款优惠|1|1||", "交费100元实际存入卡中 100元"},
        {{"C", "转现", K::CashBack, "", "1000", "12.5"},
         "消费金额转现金|2||1000|12.5",
         "累计消费 1000元转换现金 12.5元"},
        {{"D", "十次", K::CountCard, "", "200", "25"}, "计次卡|3||200|25", "交费 200元可消费 25次"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        ASSERT_TRUE(AddCardScheme(t.db(), c.scheme)) << c.description;
        EXPECT_EQ(t.joined(QStringLiteral("select yhzl,yhzlid,yhl,ljxf,zhje from czk"), QStringLiteral("|")),
                  QString::fromUtf8(c.stored));
        const SqlRows rows = LoadCardSchemes(t.db());
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().text(QStringLiteral("shuoming")), QString::fromUtf8(c.description));
        // The dialog shows the stored scheme as it was typed.
        const CardScheme back = SchemeFromRow(rows.first());
        EXPECT_EQ(int(back.kind), int(c.scheme.kind));
        if (c.scheme.kind == K::Deposit)
            EXPECT_EQ(back.credit, c.scheme.credit);
        else
            EXPECT_EQ(back.ljxf + QLatin1Char('|') + back.zhje,
                      c.scheme.ljxf + QLatin1Char('|') + c.scheme.zhje);
    }
}

// An unknown kind gives an empty description. The kind text is trimmed before matching. For a
// deposit, yhl 1.15 is shown as 115 yuan per 100 paid.
TEST(CardSchemes, DescriptionOfAnUnknownKindIsEmptyAndKindsAreTrimmed) {
    EXPECT_EQ(SchemeDescription(QStringLiteral("其他"), QStringLiteral("1.2"), 1, 1), QString());
    EXPECT_EQ(SchemeDescription(QStringLiteral(" 计次卡 "), {}, 50, 5),
              QStringLiteral("交费 50元可消费 5次"));
    EXPECT_EQ(SchemeDescription(QStringLiteral("存款优惠"), QStringLiteral("1.15"), {}, {}),
              QStringLiteral("交费100元实际存入卡中 115元"));
}

TEST(CardSchemes, UpdateKeepsTheKindAndChecksTheValues) {
    TestDatabase t;
    ASSERT_TRUE(AddCardScheme(t.db(), {"D", "十次", SchemeKind::CountCard, "", "200", "25"}));
    const Outcome refused =
        UpdateCardScheme(t.db(), QStringLiteral("D"), {"D", "十次", SchemeKind::CountCard, "", "0", "25"});
    // The refused update must leave the stored ljxf at 200.
    EXPECT_EQ(refused.message(), QStringLiteral("交费金额必须是大于0的整数"));
    EXPECT_EQ(t.scalar(QStringLiteral("select ljxf from czk")).toDouble(), 200);

    ASSERT_TRUE(UpdateCardScheme(t.db(), QStringLiteral("D"),
                                 {"D2", "二十次", SchemeKind::CountCard, "", "300", "20"}));
    EXPECT_EQ(
        t.joined(QStringLiteral("select id,kmc,yhzl,ljxf,zhje from czk"), QStringLiteral("|")),
        QStringLiteral("D2|二十次|计次卡|300|20"));

    ASSERT_TRUE(AddCardScheme(t.db(), {"A", "存", SchemeKind::Deposit, "110", "", ""}));
    ASSERT_TRUE(
        UpdateCardScheme(t.db(), QStringLiteral("A"), {"A", "存", SchemeKind::Deposit, "150", "", ""}));
    // A deposit credit of 150 is stored as yhl 1.5, the same per-100 rule that add uses.
    EXPECT_EQ(t.scalar(QStringLiteral("select yhl from czk where id='A'")).toString(), QStringLiteral("1.5"));
}

TEST(CardSchemes, NumbersAreStoredTrimmedAndAnUpdateOfNothingIsRefused) {
    TestDatabase t;
    ASSERT_TRUE(AddCardScheme(t.db(), {" 01 ", " 十次 ", SchemeKind::CountCard, "", "100", "10"}));
    ASSERT_TRUE(AddDiscountLevel(t.db(), {" 09 ", " 金卡 ", "0.8", "0", "100"}));
    EXPECT_EQ(t.joined(QStringLiteral("select id,kmc from czk"), QStringLiteral("|")), QStringLiteral("01|十次"));
    EXPECT_EQ(t.joined(QStringLiteral("select id,kmc from zkk where id='09'"), QStringLiteral("|")),
              QStringLiteral("09|金卡"));

    // A scheme an older version stored with blanks is found by its trimmed
    // number, and its cards follow a new number.
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid,ljxf,zhje) values ('02 ','五次','计次卡',3,50,5)"));
    AddMemberOnLevel(t, "1", "2", "五次", "hyczk", "02 ");
    // Row 1 is the second scheme loaded, the old "02 " row after "01".
    const CardScheme five = SchemeFromRow(LoadCardSchemes(t.db()).row(1));
    ASSERT_TRUE(UpdateCardScheme(t.db(), five.id, {"03", "五次", SchemeKind::CountCard, "", "60", "5"}));
    EXPECT_EQ(t.scalar(QStringLiteral("select ljxf from czk where id='03'")).toDouble(), 60);
    // Renumbering the scheme also moves its member's card row in hyczk to the new number "03".
    EXPECT_EQ(t.scalar(QStringLiteral("select kid from hyczk where hykh='1'")).toString(), QStringLiteral("03"));

    const struct {
        const char* what;
        // The two updates share one check in the loop below; "02" no longer exists after the
        // renumbering, and "77" never did.
        std::function<Outcome()> update;
    } gone[] = {
        {"scheme", [&] { return UpdateCardScheme(t.db(), "02", {"02", "x", SchemeKind::CountCard, "", "5", "1"}); }},
        {"level", [&] { return UpdateDiscountLevel(t.db(), "77", {"77", "x", "1", "0", "1"}); }},
    };
    for (const auto& g : gone)
        EXPECT_EQ(g.update().message(), QStringLiteral("没有找到要修改的记录，修改没有保存！")) << g.what;
    // Neither refused update added a row; czk still holds "01" and "03".
    EXPECT_EQ(t.count(QStringLiteral("czk")), 2);
}

TEST(CardSchemes, MembersOnASchemeAreCounted) {
    TestDatabase t;
    ASSERT_TRUE(AddCardScheme(t.db(), {"A", "存", SchemeKind::Deposit, "110", "", ""}));
    AddMemberOnLevel(t, "1", "1", "存", "hyczk", "A");
    AddMemberOnLevel(t, "2", "2", "其他", "hyczk", "A");
    AddMemberOnLevel(t, "3", "0", "存", "hyzkk", "01");  // a discount card with a level of the same name
    // Counting goes by the scheme number in hyczk alone. Member 2 counts although its kmc differs,
    // while the hyzkk card of member 3 does not count, even though its level has the same name.
    EXPECT_EQ(MembersUsingScheme(t.db(), QStringLiteral("A")), 2);
    // The delete succeeds while two members still use the scheme.
    ASSERT_TRUE(DeleteCardScheme(t.db(), QStringLiteral("A")));
    EXPECT_EQ(t.count(QStringLiteral("czk")), 0);
}
