/*
 * Checks the member statistics queries against the five-member fixture: MemberList with its
 * joining period, card type, card level and card number filters, CardLevelNames,
 * AdvancedMemberQuery built from lists of MemberCondition together with the messages it refuses
 * with, and the per-group counts of MemberChartGroups. The helpers build filters for the joining
 * period and conditions that name a query field by its column, and cards runs a built query and
 * returns its card numbers in hykh order, so each case compares as a plain list.
 */
#include <gtest/gtest.h>

#include "core/data_module.h"
#include "member_fixture.h"
#include "reports/member_statistics.h"

namespace {

// Appends the ordering to the built SQL, so the run's SQL must end where an order by clause can
// follow.
QStringList cards(TestDatabase& t, const ReportRun& run) {
    QStringList found;
    for (const SqlRow row : t.db().OpenSQL(run.sql + QStringLiteral(" order by hykh"), run.params))
        found << row.text(QStringLiteral("hykh"));
    return found;
}

ReportFilters joined(const QString& cardType = kAllCardTypes, const QString& cardNo = {}) {
    ReportFilters f;
    f.cardType = cardType;
    f.cardNo = cardNo;
    f.start = kJoinStart;
    f.end = kJoinEnd;
    return f;
}

// Finds the field's position in MemberQueryFields; an unknown column records a failure and gives
// -1 instead of stopping the test.
int field(const char* column) {
    const QList<MemberQueryField>& fields = MemberQueryFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].column == QLatin1String(column)) return i;
    ADD_FAILURE() << column;
    return -1;
}

MemberCondition is(const char* column, const QString& value,
                   const QString& comparison = QStringLiteral("=")) {
    MemberCondition c;
    c.field = field(column);
    c.value = value;
    c.comparison = comparison;
    return c;
}

// Only the date bounds are set; value and comparison keep their defaults.
MemberCondition between(const char* column, const QDate& start, const QDate& end) {
    MemberCondition c;
    c.field = field(column);
    c.start = start;
    c.end = end;
    return c;
}

}  // namespace

// The joining period takes its bounds and the midnight after the end (a
// date-only day after the end compares equal to it); the drop-downs' "all"
// entries and a blank card number add nothing.
TEST(MemberList, ListsTheMembersOfItsFiltersAndPeriod) {
    // The period keeps 0002 (1 Nov), 0003 (10 Nov) and 0004 (11 Nov), not 0001 (31 Oct) or 0005
    // (12 Nov); the card number " 0003 " is trimmed, a blank one is ignored, and 0'3 simply
    // matches nothing.
    TestDatabase t;
    FillMemberFixture(t);
    const struct {
        const char* name;
        ReportRun run;
        QStringList expected;
    } cases[] = {
        {"period", MemberList(joined(), kAllCardNames), {"0002", "0003", "0004"}},
        {"card type", MemberList(joined(QStringLiteral("储值卡")), kAllCardNames), {"0002", "0003"}},
        {"card name", MemberList(joined(), QStringLiteral("金卡")), {"0002", "0003"}},
        {"type and name", MemberList(joined(QStringLiteral("折扣卡")), QStringLiteral("金卡")), {}},
        {"card number", MemberList(joined(kAllCardTypes, QStringLiteral(" 0003 ")), kAllCardNames), {"0003"}},
        {"blank card number",
         MemberList(joined(kAllCardTypes, QStringLiteral("  ")), kAllCardNames),
         {"0002", "0003", "0004"}},
        {"apostrophe", MemberList(joined(kAllCardTypes, QStringLiteral("0'3")), kAllCardNames), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(cards(t, c.run), c.expected) << c.name;

    // The subtitle names each filter, with 所有名称 standing for the card level's all entry.
    const ReportRun run = MemberList(joined(QStringLiteral("储值卡")), kAllCardNames);
    EXPECT_EQ(run.print.ReportTitle, QStringLiteral("会员情况统计表"));
    EXPECT_EQ(run.print.ReportSubtitle,
              QStringLiteral("会员卡类型：储值卡  会员卡名称：所有名称  加入时间：2026-11-01至2026-11-10"));
    // the print query reads the same members
    EXPECT_EQ(t.db().OpenSQL(PrintQueryText(run.print, run.print.printed), run.print.params).size(), 2);
}

// The zkk row was stored as 金卡 with a trailing space and comes back trimmed; 十次卡, held by member
// 0004, is not listed.
TEST(MemberList, CardNamesAreTheTrimmedLevels) {
    TestDatabase t;
    FillMemberFixture(t);
    EXPECT_EQ(CardLevelNames(t.db()), (QStringList{QStringLiteral("普通会员"), QStringLiteral("金卡")}));
}

// Every condition of the dialog, alone and together; values are bound, so
// typed quotes find what they say and nothing more.
TEST(AdvancedQuery, ListsTheMembersMeetingEveryCondition) {
    // In the first case 0002 with 150 points is the only stored-value member above 100; 0001 with
    // 120 and 0004 with 101 hold other card types, and 0003 holds one with 80.
    TestDatabase t;
    FillMemberFixture(t);
    // An empty value, which the balance case compares as 0: balances 250, 100 and 10 are above it,
    // the two zero balances are not.
    const QString nothing;
    const struct {
        const char* name;
        QList<MemberCondition> conditions;
        QStringList expected;
    } cases[] = {
        {"points > 100 on stored-value cards",
         {is("hyjf", QStringLiteral("100"), QStringLiteral(">")), is("klxmc", QStringLiteral("储值卡"))},
         {"0002"}},
        {"the same, given the other way round",
         {is("klxmc", QStringLiteral("储值卡")), is("hyjf", QStringLiteral("100"), QStringLiteral(">"))},
         {"0002"}},
        {"points = 100", {is("hyjf", QStringLiteral("100"))}, {"0005"}},
        {"consumption < 100", {is("hyje", QStringLiteral("100"), QStringLiteral("<"))}, {"0003", "0004"}},
        {"balance > blank (0)", {is("knje", nothing, QStringLiteral(">"))}, {"0002", "0003", "0004"}},
        {"joining period", {between("jrrq", kJoinStart, kJoinEnd)}, {"0002", "0003", "0004"}},
        {"one birth day", {between("csrq", QDate(1990, 5, 1), QDate(1990, 5, 1))}, {"0001", "0002"}},
        {"phone with a wildcard", {is("yddh", QStringLiteral(" 138% "))}, {"0001", "0002", "0004"}},
        {"phone without one matches whole", {is("yddh", QStringLiteral("138"))}, {}},
        {"not usable", {is("zxzt", QStringLiteral("不可用"))}, {"0003"}},
        {"usable", {is("zxzt", QStringLiteral("可用"))}, {"0001", "0002", "0004", "0005"}},
        {"name with an apostrophe", {is("hyxm", QStringLiteral("O'Brien"))}, {"0003"}},
        {"quotes stay a value", {is("hyxm", QStringLiteral("x' or '1'='1"))}, {}},
        {"sex and occupation",
         {is("xb", QStringLiteral("女")), is("dwzy", QStringLiteral("医生"))},
         {"0002"}},
        {"level", {is("kmc", QStringLiteral("金卡"))}, {"0002", "0003", "0005"}},
        {"address, e-mail, documents",
         {is("lxdz", QStringLiteral("北京路1号")), is("dzyj", QStringLiteral("li@example.cn")),
          is("zjlx", QStringLiteral("身份证")), is("zjhm", QStringLiteral("110101199005010011")),
          is("hykh", QStringLiteral("0001"))},
         {"0001"}},
    };
    // Each case must be accepted, with the refusal's message shown if not, before its members are
    // compared.
    for (const auto& c : cases) {
        const AdvancedQuery query = AdvancedMemberQuery(c.conditions);
        ASSERT_TRUE(query.outcome) << c.name << query.outcome.message();
        EXPECT_EQ(cards(t, query.run), c.expected) << c.name;
    }

    // The subtitle lists the conditions after 高级查询, and the print query finds the one member the
    // list finds.
    const AdvancedQuery query = AdvancedMemberQuery(
        {is("klxmc", QStringLiteral("储值卡")), is("hyjf", QStringLiteral("100"), QStringLiteral(">"))});
    EXPECT_EQ(query.run.print.ReportSubtitle, QStringLiteral("高级查询：卡类型：储值卡  会员积分>100"));
    EXPECT_EQ(t.db()
                  .OpenSQL(PrintQueryText(query.run.print, query.run.print.printed), query.run.print.params)
                  .size(),
              1);
}

TEST(AdvancedQuery, RefusesWhatItCannotUse) {
    const struct {
        const char* name;
        MemberCondition condition;
        const char* message;
    } cases[] = {
        {"points not a number", is("hyjf", QStringLiteral("abc")), "会员积分必须是0到10000之间的整数！"},
        {"points past 10000", is("hyjf", QStringLiteral("10001")), "会员积分必须是0到10000之间的整数！"},
        {"points not whole", is("hyjf", QStringLiteral("1.5")), "会员积分必须是0到10000之间的整数！"},
        {"amount not a number", is("hyje", QStringLiteral("1,5")), "累计消费必须是数字！"},
        {"comparison of its own", is("knje", QStringLiteral("1"), QStringLiteral(">=0 or 1")),
         "卡内余额的比较方式只能是 =、> 或 <！"},
        {"state of its own", is("zxzt", QStringLiteral("挂失")), "会员状态只能是可用或不可用！"},
        {"start after end", between("jrrq", kJoinEnd, kJoinStart), "加入日期：开始日期不能晚于结束日期！"},
        {"unreadable date", between("csrq", QDate(), kJoinEnd),
         "出生日期：开始日期不正确，请输入正确的日期！"},
    };
    // Each bad condition follows a valid name condition, so the refusal and its message come from
    // the second one: 10001 is past the range, 1.5 is not whole, 1,5 is not a number because of
    // its comma.
    for (const auto& c : cases) {
        const AdvancedQuery query = AdvancedMemberQuery({is("hyxm", QStringLiteral("李雷")), c.condition});
        EXPECT_FALSE(query.outcome) << c.name;
        EXPECT_EQ(query.outcome.message(), QString::fromUtf8(c.message)) << c.name;
    }
    MemberCondition unknown;
    // One past the last field index names no field and is refused.
    unknown.field = MemberQueryFields().size();
    EXPECT_FALSE(AdvancedMemberQuery({unknown}).outcome);
}

// One bar per group in order; members without a value make one group with
// an empty label, whether the value is missing or empty.
TEST(MemberChartGroups, CountEveryMemberPerGroup) {
    TestDatabase t;
    FillMemberFixture(t);
    // Renders each group as label:count; a failed read has already been reported and yields an
    // empty list.
    const auto groups = [&](MemberChartBy by) {
        QStringList found;
        const std::optional<QList<ChartGroup>> read = MemberChartGroups(t.db(), by);
        EXPECT_TRUE(read);
        for (const ChartGroup& g : read.value_or(QList<ChartGroup>{}))
            found << g.label + QStringLiteral(":%1").arg(g.count);
        return found;
    };
    // Card level: 金卡 is held by 0002, 0003 and 0005, while 0001 and 0004 hold the other two
    // levels, one each.
    EXPECT_EQ(
        groups(MemberChartBy::Level),
        (QStringList{QStringLiteral("十次卡:1"), QStringLiteral("普通会员:1"), QStringLiteral("金卡:3")}));
    // 0003's NULL and 0004's empty birth date make the one empty-label group of 2.
    EXPECT_EQ(
        groups(MemberChartBy::BirthDate),
        (QStringList{QStringLiteral(":2"), QStringLiteral("1985-12-31:1"), QStringLiteral("1990-05-01:2")}));
    EXPECT_EQ(
        groups(MemberChartBy::CardType),
        (QStringList{QStringLiteral("储值卡:2"), QStringLiteral("折扣卡:2"), QStringLiteral("计次卡:1")}));
    // Occupation: 0004's NULL is the empty group, and 教师 counts 0001, 0003 and 0005.
    EXPECT_EQ(groups(MemberChartBy::Occupation),
              (QStringList{QStringLiteral(":1"), QStringLiteral("医生:1"), QStringLiteral("教师:3")}));
}
