/*
 * Tests the member lookup, delete and recharge-permission functions directly against a
 * TestDatabase, with no page or dialog involved. The search cases feed text to SearchMembers and
 * compare the set of hykh values returned. The plan test checks that StartsWith conditions reach
 * the hyxx indexes. The remaining tests cover the bounds from PrefixUpperBound and the
 * all-or-nothing behaviour of DeleteMember. They also cover which cards RechargeAllowed accepts.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "members/member_ops.h"
#include "members/member_page_fixture.h"
#include "support/test_db.h"

namespace {

QSet<QString> CardsOf(const SqlRows& rows) {
    // A failed query is reported with its error text, and the helper still returns an empty set,
    // so the comparison that follows fails as well.
    EXPECT_TRUE(rows.ok()) << rows.error();
    QSet<QString> cards;
    for (const SqlRow row : rows) cards.insert(row.text(QStringLiteral("hykh")));
    return cards;
}

QSet<QString> Set(std::initializer_list<const char*> cards) {
    QSet<QString> set;
    for (const char* c : cards) set.insert(QString::fromUtf8(c));
    return set;
}

void SeedSearchMembers(TestDatabase& t) {
    // Eighteen members: digit cards that prefix one another, names holding %, _, a backslash or a
    // quote, and ASCII letters in mixed case after a Chinese character.
    const MemberSeed members[] = {
        {"123", "张三"},  {"1234", "张四"}, {"9123", "李张"}, {"12", "12a先生"}, {"500", "50%折"},
        {"501", "500元"}, {"600", "Tom"},   {"601", "tomas"}, {"602", "TOMMY"},  {"603", "O'Neil"},
        {"604", "a_b"},   {"605", "axb"},   {"606", "a\\b"},  {"607", "ab"},     {"-12", "负号"},
        {"608", "张A"},   {"609", "张a1"},  {"610", "张b"},
    };
    for (const MemberSeed& m : members) AddMember(t, m);
}

}  // namespace

TEST(MemberSearch, CardPrefixForWholeNumbersNamePrefixOtherwiseTakenLiterally) {
    TestDatabase t;
    SeedSearchMembers(t);
    const struct {
        const char* text;
        QSet<QString> cards;
    } cases[] = {
        {"123", Set({"123", "1234"})},  // card prefix, not "9123"
        {" 123 ", Set({"123", "1234"})},
        {"12", Set({"12", "123", "1234"})},
        {"-12", Set({"-12"})},
        {"张", Set({"123", "1234", "608", "609", "610"})},  // surname, not "李张"
        {"12a", Set({"12"})},                               // not a number: names
        {"50%", Set({"500"})},                              // % is no wildcard
        {"a_", Set({"604"})},                               // _ is no wildcard
        {"a\\", Set({"606"})},
        {"O'", Set({"603"})},
        {"tom", Set({"600", "601", "602"})},  // ASCII letters in either case, as LIKE
        {"张a", Set({"608", "609"})},
        {"nobody", Set({})},
    };
    for (const auto& c : cases) {
        // The expected sets are unordered, so only which members match is checked, not the order
        // the search returns them in.
        EXPECT_EQ(CardsOf(SearchMembers(t.db(), QString::fromUtf8(c.text))), c.cards) << c.text;
    }
    // 18 is the size of the seeded array, so blank text after trimming must return every member,
    // just as " 123 " above is trimmed to "123".
    EXPECT_EQ(SearchMembers(t.db(), QStringLiteral("  ")).size(), 18) << "empty text lists everyone";
}

TEST(MemberSearch, PrefixConditionsUseTheIndexes) {
    if (onServer()) GTEST_SKIP() << "reads SQLite's query plans";
    TestDatabase t;
    // "50%" is among the prefixes, so a wildcard character in the text must still leave the
    // condition able to use the index.
    for (const char* prefix : {"123", "张", "tom", "张a", "50%"}) {
        for (const char* column : {"hykh", "hyxm"}) {
            const PrefixCondition c = StartsWith(QLatin1String(column), QString::fromUtf8(prefix));
            // The condition's SQL fragment is appended to the query and its parameters are bound
            // separately, so the plan reflects the real search condition.
            const SqlRows plan = t.db().OpenSQL(
                QStringLiteral("explain query plan select * from hyxx where ") + c.sql, c.params);
            ASSERT_TRUE(plan.ok()) << plan.error();
            QString details;
            for (const SqlRow row : plan) details += row.text(QStringLiteral("detail")) + QLatin1Char('\n');
            // The index name is built from the column, e.g. hyxx_hykh or hyxx_hyxm, and every
            // prefix must use it for both columns.
            EXPECT_TRUE(details.contains(QStringLiteral("USING INDEX hyxx_%1").arg(QLatin1String(column))))
                << prefix << " " << column << ":\n"
                << details;
            // In SQLite's plan output a bare "SCAN hyxx" means a full table scan, which must not
            // appear next to the index search.
            EXPECT_FALSE(details.contains(QStringLiteral("SCAN hyxx"))) << details;
        }
    }
}

TEST(MemberSearch, UpperBoundOfAPrefix) {
    // The last code point is raised by one: "123" becomes "124".
    EXPECT_EQ(PrefixUpperBound(QStringLiteral("123")), QStringLiteral("124"));
    EXPECT_EQ(PrefixUpperBound(QStringLiteral("张")), QString(QChar(0x5F21)));
    // U+D7FF is followed by the surrogate range U+D800 to U+DFFF, so the next valid code point is
    // U+E000.
    EXPECT_EQ(PrefixUpperBound(QString(QChar(0xD7FF))), QString(QChar(0xE000)));
    const QString last = QString::fromUcs4(U"a\U0010FFFF");
    // The highest code point cannot be raised, so it is dropped and the character before it is
    // raised instead: "a" becomes "b".
    EXPECT_EQ(PrefixUpperBound(last), QStringLiteral("b"));
    // A prefix made only of the highest code point has no bound, and the result is an empty
    // QString.
    EXPECT_EQ(PrefixUpperBound(QString::fromUcs4(U"\U0010FFFF")), QString());
}

TEST(MemberDelete, RemovesExactlyTheMembersRowsInOneGo) {
    TestDatabase t;
    AddMember(t, {"A1", "甲", "储值卡", "pw", 100});
    AddMember(t, {"B1", "乙"});
    // A10 gets no history rows, so after the delete its hyxx and hyzkk rows show that matching is
    // exact and not by prefix.
    AddMember(t, {"A10", "丙"});  // its card number starts with A1
    // Each statement binds the card once; the subselect names it c so the same value fills both
    // the id and hykh columns.
    const QStringList history = {
        "insert into hyjf (hykh,jfje) values (?,100)",
        // Each member's own sale: sale numbers are unique.
        "insert into xfxx (id,hykh,xfje) select '2026010110001'||c,c,20 from (select cast(? as text) as c) m",
        "insert into xfsp (xfid,hykh,spid) select '2026010110001'||c,c,'01' from (select cast(? as text) as c) m",
        "insert into tx (hykh,txlx) values (?,'0')",
        "insert into ygtc (yg,hykh,xfje) values (1,?,20)",
        "insert into dhspjl (hykh,spbh) values (?,'01')",
    };
    for (const char* card : {"A1", "B1"}) {
        for (const QString& sql : history) t.exec(sql, {QString::fromUtf8(card)});
    }
    t.exec(QStringLiteral(
        "insert into hyczk (hykh,kid,kzt) values ('A1','1','可用')"));  // a stray second card row

    ASSERT_TRUE(DeleteMember(t.db(), QStringLiteral("A1")));

    // Both hyczk rows of A1, the fixture's and the stray one, must be gone, as well as every
    // history row.
    for (const char* table : {"hyxx", "hyzkk", "hyczk", "hyjf", "xfsp", "xfxx", "tx"}) {
        EXPECT_EQ(t.count(QLatin1String(table), QStringLiteral("hykh='A1'")), 0) << table;
    }
    EXPECT_EQ(t.count(QStringLiteral("ygtc"), QStringLiteral("hykh='A1'")), 1) << "commissions stay";
    EXPECT_EQ(t.count(QStringLiteral("dhspjl"), QStringLiteral("hykh='A1'")), 1) << "exchanges stay";
    const struct {
        const char* table;
        int rows;
    } others[] = {{"hyxx", 2}, {"hyzkk", 2}, {"hyjf", 1}, {"xfxx", 1}, {"xfsp", 1}, {"tx", 1}};
    for (const auto& o : others) EXPECT_EQ(t.count(QLatin1String(o.table)), o.rows) << o.table;
}

TEST(MemberDelete, AFailedStatementLeavesEverything) {
    TestDatabase t;
    AddMember(t, {"A1", "甲", "储值卡", "pw", 100});
    t.exec(QStringLiteral("insert into hyjf (hykh,jfje) values ('A1',100)"));
    // A trigger makes the reminder delete fail after the cards and payments went.
    t.refuse(QStringLiteral("delete"), QStringLiteral("tx"), QStringLiteral("kept"));
    t.exec(QStringLiteral("insert into tx (hykh,txlx) values ('A1','0')"));

    // The trigger fires only on delete, so the tx row was inserted above without trouble.
    const Outcome outcome = DeleteMember(t.db(), QStringLiteral("A1"));
    EXPECT_EQ(outcome.kind(), Outcome::Kind::DbError);
    EXPECT_TRUE(outcome.message().contains(QStringLiteral("kept"))) << outcome.message();
    // The unchanged counts show that the deletes from hyczk and hyjf made before the failure were
    // rolled back, not just stopped.
    EXPECT_EQ(t.count(QStringLiteral("hyczk")), 1);
    EXPECT_EQ(t.count(QStringLiteral("hyjf")), 1);
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), 1);
}

TEST(MemberRecharge, OnlyUsableStoredValueAndCountCards) {
    TestDatabase t;
    AddMember(t, {"D", "折", "折扣卡"});
    AddMember(t, {"S", "储", "储值卡", "", 10});
    AddMember(t, {"C", "次", "计次卡", "", 3});
    AddMember(t, {"L", "失", "储值卡", "", 10});
    // The padded ' 1 ' must still be read as the unusable state, so zxzt is compared after
    // trimming.
    t.exec(QStringLiteral("update hyxx set zxzt=' 1 ' where hykh='L'"));
    const struct {
        const char* card;
        const char* refusal;  // empty: allowed
    } cases[] = {
        {"D", "该会员卡是折扣卡，不能充值！"},
        {"L", "该会员卡处于不可用状态，不能充值！"},
        {"S", ""},
        {"C", ""},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RechargeAllowed(t.db(), QString::fromUtf8(c.card));
        EXPECT_EQ(outcome.message(), QString::fromUtf8(c.refusal)) << c.card;
        // An empty refusal text marks a case that must pass.
        EXPECT_EQ(outcome.isOk(), *c.refusal == 0) << c.card;
    }
}
