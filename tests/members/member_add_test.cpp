/*
 * Tests member creation against a fresh TestDatabase per case. It covers which rows each card kind
 * writes, how amounts, bonuses and points come out, which refusals PlanNewMember gives before any
 * write and in what order, and how duplicates, failing writes and two concurrent tills behave.
 * Most tests seed schemes with AddTestSchemes and build the member with TestMember. They then read
 * single cells back through the number and text helpers.
 */
#include <gtest/gtest.h>

#include <thread>

#include "members/member_add_fixture.h"

namespace {

double number(TestDatabase& t, const char* sql) {
    return t.scalar(QString::fromUtf8(sql)).toDouble();
}
// The first row's cells joined by '/'.
QString text(TestDatabase& t, const char* sql) {
    // Cells are separated by '/' and rows by a newline. section keeps only the text before the
    // first newline, so only the first row is compared.
    return t.joined(QString::fromUtf8(sql), QStringLiteral("/"), QStringLiteral("\n")).section(QLatin1Char('\n'), 0, 0);
}

}  // namespace

// Each kind gets its own database, so counts start from zero. A discount card writes hyzkk only.
// Stored-value and count cards write hyczk and one hyjf row, and only they need payment.
TEST(AddMember, EachCardKindWritesItsRows) {
    struct Case {
        CardKind kind;
        int hyzkk, hyczk, hyjf;
        QString klx, klxmc;
    };
    const Case cases[] = {{CardKind::Discount, 1, 0, 0, "0", "折扣卡"},
                          {CardKind::StoredValue, 0, 1, 1, "1", "储值卡"},
                          {CardKind::Count, 0, 1, 1, "2", "计次卡"}};
    for (const Case& c : cases) {
        TestDatabase t;
        AddTestSchemes(t);
        const NewMember m = TestMember(c.kind);
        EXPECT_EQ(PlanNewMember(t.db(), m).needsPayment, c.kind != CardKind::Discount);
        ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
        EXPECT_EQ(t.count(QStringLiteral("hyxx")), 1);
        EXPECT_EQ(t.count(QStringLiteral("tx")), 1);
        EXPECT_EQ(t.count(QStringLiteral("hyzkk")), c.hyzkk) << c.klxmc;
        EXPECT_EQ(t.count(QStringLiteral("hyczk")), c.hyczk) << c.klxmc;
        EXPECT_EQ(t.count(QStringLiteral("hyjf")), c.hyjf) << c.klxmc;
        EXPECT_EQ(text(t, "select klx,klxmc,kmc,zxzt,gly from hyxx"),
                  c.klx + "/" + c.klxmc + "/普通会员/0/admin");
        EXPECT_EQ(text(t, "select xmjm from hyxx"), QStringLiteral("ZS"));
        // fdid is TestMoment written digit by digit: 2024-03-01 10:20:30.456 gives
        // 20240301102030456.
        EXPECT_EQ(text(t, "select fdid from hyxx"), QStringLiteral("20240301102030456"));
    }
}

// No schemes are seeded, and a discount card needs none. The expiry, the auto-upgrade flag and the
// unusable state all land in hyzkk, and knje stays NULL.
TEST(AddMember, DiscountCardRowCarriesLevelStateAndExpiry) {
    TestDatabase t;
    NewMember m = TestMember(CardKind::Discount);
    m.card.usable = false;
    m.card.autoUpgrade = true;
    m.card.hasExpiry = true;
    m.card.expiry = QDate(2025, 12, 31);
    ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(text(t, "select kid,kzt,khrq,jf,zdsj,jzzt,jzrq from hyzkk"),
              QStringLiteral("01/不可用/2024-03-01/7/1/1/2025-12-31"));
    EXPECT_EQ(text(t, "select zxzt from hyxx"), QStringLiteral("1"));
    EXPECT_TRUE(t.scalar(QStringLiteral("select knje from hyxx")).isNull());
}

// Scheme 01 has yhl 1.1, so the typed 100 becomes 100 × 1.1 = 110 on the card. hyjf records 100
// paid in cash, 110 credited and the difference of 10 as yhje.
TEST(AddMember, DepositBonusCreditsAmountTimesFactor) {
    TestDatabase t;
    AddTestSchemes(t);
    ASSERT_TRUE(AddMember(t.db(), TestMember(CardKind::StoredValue), CashPayment(), QStringLiteral("admin"),
                          TestMoment()));
    EXPECT_EQ(number(t, "select knje from hyxx"), 110);
    EXPECT_EQ(number(t, "select dqje from hyczk"), 110);
    EXPECT_EQ(text(t, "select kid,mm from hyczk"), QStringLiteral("01/123"));
    EXPECT_EQ(number(t, "select yhje from hyjf"), 10);
    EXPECT_EQ(number(t, "select sjjf from hyjf"), 110);
    EXPECT_EQ(number(t, "select jfje from hyjf"), 100);
    EXPECT_EQ(number(t, "select xj from hyjf"), 100);
    EXPECT_EQ(text(t, "select qtbz,czy,jfrq from hyjf"),
              QStringLiteral("会员开户交费/admin/2024-03-01 10:20:30"));
}

// Scheme 02 is no deposit bonus, so an amount of 0 is stored unchanged and no payment is needed.
TEST(AddMember, OtherStoredValueSchemeCreditsTheAmount) {
    TestDatabase t;
    AddTestSchemes(t);
    NewMember m = TestMember(CardKind::StoredValue);
    m.scheme = QStringLiteral("消费返现");
    m.amountText = QStringLiteral("0");
    EXPECT_FALSE(PlanNewMember(t.db(), m).needsPayment);
    ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(number(t, "select knje from hyxx"), 0);
    EXPECT_EQ(number(t, "select jfje+yhje+sjjf+xj from hyjf"), 0);
}

// Scheme 03 has ljxf 100 and zhje 10, so each whole 100 buys 10 uses and 300 gives 30. Refused
// amounts fail in planning, and AddMember then writes nothing. sjjf keeps the paid amount, not the
// number of uses.
TEST(AddMember, CountCardAmountsBuyWholePackages) {
    struct Case {
        QString amount;
        QString refusal;  // empty: accepted
        double uses;
    };
    const Case cases[] = {{"300", "", 30},
                          {"0", "", 0},
                          {"50", "储值金额：50必须大于100元", 0},
                          {"150", "储值金额：150必须是100的倍数", 0},
                          {"100.5", "储值金额：100.5必须是100的倍数", 0}};
    for (const Case& c : cases) {
        TestDatabase t;
        AddTestSchemes(t);
        NewMember m = TestMember(CardKind::Count);
        m.amountText = c.amount;
        const NewMemberPlan plan = PlanNewMember(t.db(), m);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(plan.outcome.message(), c.refusal);
            EXPECT_EQ(plan.caption, QStringLiteral("提示"));
            EXPECT_FALSE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
            EXPECT_EQ(t.count(QStringLiteral("hyxx")), 0);
            continue;
        }
        ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment())) << c.amount;
        EXPECT_EQ(number(t, "select knje from hyxx"), c.uses);
        EXPECT_EQ(number(t, "select dqje from hyczk"), c.uses);
        EXPECT_EQ(number(t, "select sjjf from hyjf"), c.amount.toDouble());
        EXPECT_EQ(number(t, "select yhje from hyjf"), 0);
    }
}

// At 10 yuan per point, 95 earns 9 (rounded down). 5 earns nothing, so the typed 7 stays. A count
// card earns on its 300 paid, giving 30, and a discount card pays nothing. Stored-value cases use
// scheme 02 so that no bonus factor changes the amount.
TEST(AddMember, DepositPointsReplaceTheTypedPoints) {
    struct Case {
        CardKind kind;
        QString amount;
        double points;
    };
    const Case cases[] = {{CardKind::StoredValue, "95", 9},
                          {CardKind::StoredValue, "5", 7},  // earns nothing: the typed 7 stays
                          {CardKind::Count, "300", 30},
                          {CardKind::Discount, "", 7}};
    for (const Case& c : cases) {
        TestDatabase t;
        AddTestSchemes(t);
        DepositPointsOn(t, 10);
        NewMember m = TestMember(c.kind);
        m.amountText = c.amount;
        if (c.kind == CardKind::StoredValue) m.scheme = QStringLiteral("消费返现");
        ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment())) << c.amount;
        EXPECT_EQ(number(t, "select hyjf from hyxx"), c.points) << c.amount;
    }
}

// Each case breaks one setting that the save would need after payment has been taken. Planning
// must return the given message, and AddMember must leave no hyxx row.
TEST(AddMember, RulesThatWouldFailAfterThePaymentAreRefusedBeforeIt) {
    struct Case {
        const char* name;
        std::function<void(TestDatabase&, NewMember&)> setUp;
        QString refusal;
    };
    const Case cases[] = {
        {"non-whole amount with deposit points",
         [](TestDatabase& t, NewMember& m) {
             DepositPointsOn(t, 10);
             m.amountText = QStringLiteral("95.5");
         },
         "会员储值时积分按整数金额计算，储值金额必须是整数！"},
        {"points rule of 0 yuan", [](TestDatabase& t, NewMember&) { DepositPointsOn(t, 0); },
         "默认积分规则“消费0元积一分”无法用于储值积分，请先在积分设置中改为大于0的整数！"},
        {"count scheme of 0 yuan",
         [](TestDatabase& t, NewMember& m) {
             t.exec(QStringLiteral("update czk set ljxf=0 where id='03'"));
             m.kind = CardKind::Count;
             m.scheme = QStringLiteral("十次卡");
         },
         "计次模式“十次卡”的交费金额为0元，请先在卡类型设置中改为大于0的整数！"},
        {"deposit scheme without a factor",
         [](TestDatabase& t, NewMember&) { t.exec(QStringLiteral("update czk set yhl='x' where id='01'")); },
         "优惠方式“存100送10”的存款优惠率不是有效的数字，请先在卡类型设置中修改！"},
        {"no discount level", [](TestDatabase& t, NewMember&) { t.exec(QStringLiteral("delete from zkk")); },
         "还没有设置会员卡的级别，请先在卡类型设置中添加级别！"},
        {"no scheme of the kind",
         [](TestDatabase& t, NewMember& m) {
             // Only count schemes remain and the choice is cleared, so a stored-value member has
             // no scheme to take.
             t.exec(QStringLiteral("delete from czk where yhzlid<>3"));
             m.scheme.clear();
         },
         "请选择优惠方式！"},
    };
    for (const Case& c : cases) {
        TestDatabase t;
        AddTestSchemes(t);
        NewMember m = TestMember(CardKind::StoredValue);
        c.setUp(t, m);
        EXPECT_EQ(PlanNewMember(t.db(), m).outcome.message(), c.refusal) << c.name;
        EXPECT_FALSE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment())) << c.name;
        EXPECT_EQ(t.count(QStringLiteral("hyxx")), 0) << c.name;
    }
}

// Card 9 already exists. The cases pin the order of checks: blank card number, blank name,
// password mismatch, then duplicate card. The duplicate check ignores passwords for a discount
// card and trims " 9 ". Each refusal has the 错误 caption.
TEST(AddMember, ValidationsRunInOrder) {
    TestDatabase t;
    AddTestSchemes(t);
    ASSERT_TRUE(AddMember(t.db(), TestMember(CardKind::Discount, QStringLiteral("9")), CashPayment(),
                          QStringLiteral("admin"), TestMoment()));
    struct Case {
        QString cardNo, name, password, again;
        CardKind kind;
        QString message;
    };
    const Case cases[] = {
        {" ", "", "1", "2", CardKind::StoredValue, "会员卡号不能为空！"},
        {"9", " ", "1", "2", CardKind::StoredValue, "会员姓名不能为空！"},
        {"9", "王五", "1", "2", CardKind::StoredValue, "密码不一致！"},
        {"9", "王五", "1", "2", CardKind::Discount, "会员卡号重复！"},  // passwords do not matter here
        {" 9 ", "王五", "1", "1", CardKind::Count, "会员卡号重复！"},
    };
    for (const Case& c : cases) {
        NewMember m = TestMember(c.kind, c.cardNo);
        m.details.name = c.name;
        m.card.password = c.password;
        m.card.passwordAgain = c.again;
        const NewMemberPlan plan = PlanNewMember(t.db(), m);
        EXPECT_EQ(plan.outcome.message(), c.message);
        EXPECT_EQ(plan.caption, QStringLiteral("错误"));
    }
}

TEST(AddMember, CombinedPaymentIsRecordedPartByPart) {
    TestDatabase t;
    AddTestSchemes(t);
    // The numbers 30, 0, 70, 0 come back in that order as xj, czk, xyk, djq, making up the 100 the
    // count card costs.
    const Payment combined{QStringLiteral("5"), 30, 0, 70, 0};
    ASSERT_TRUE(
        AddMember(t.db(), TestMember(CardKind::Count), combined, QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(text(t, "select xj,czk,xyk,djq from hyjf"),
              QStringLiteral("30/0/70/0"));
}

// A valid birth date gives txsj as month and day (0709). An invalid one gives 0000 and a NULL
// csrq. With srtx zt set to '0', the reminder lead drops from 3 days to 0.
TEST(AddMember, BirthdayReminderRow) {
    struct Case {
        QDate birth;
        QString txsj;
    };
    for (const Case& c : {Case{QDate(1980, 7, 9), "0709"}, Case{QDate(), "0000"}}) {
        TestDatabase t;
        NewMember m = TestMember(CardKind::Discount);
        m.details.birthDate = c.birth;
        ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
        EXPECT_EQ(
            text(t,
                 "select hykh,txlx,txlxmc,txfs,txfsmc,txsj,txnr,"
                 "lxzt,ztmc,lrrq,txsjmc from tx"),
            "1001/0/生日提醒/5/生日提醒/" + c.txsj + "/生日提醒/0/未联系/2024-03-01/生日前3天");
        EXPECT_EQ(t.scalar(QStringLiteral("select csrq from hyxx")).toString(),
                  c.birth.isValid() ? QStringLiteral("1980-07-09") : QString());
    }
    TestDatabase t;
    t.exec(QStringLiteral("update srtx set zt='0'"));
    ASSERT_TRUE(AddMember(t.db(), TestMember(CardKind::Discount), CashPayment(), QStringLiteral("admin"),
                          TestMoment()));
    EXPECT_EQ(text(t, "select txsjmc from tx"), QStringLiteral("生日前0天"));
}

// The introducer's points apply only once qyjsrjf is 1. jsrjf 5 is added to both point totals of
// card 500, so 7 + 5 = 12. The introducer is trimmed and stored as fid. An unknown one is not
// refused and earns nothing, so the sum is 12 + 7 + 7.
TEST(AddMember, IntroducerEarnsPointsWhenEnabled) {
    TestDatabase t;
    AddTestSchemes(t);
    ASSERT_TRUE(AddMember(t.db(), TestMember(CardKind::Discount, QStringLiteral("500")), CashPayment(),
                          QStringLiteral("admin"), TestMoment()));
    t.exec(QStringLiteral("update njfsz set qyjsrjf=1, jsrjf=5"));
    NewMember m = TestMember(CardKind::StoredValue, QStringLiteral("501"));
    m.introducer = QStringLiteral(" 500 ");
    ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(number(t, "select hyjf from hyxx where hykh='500'"), 12);
    EXPECT_EQ(number(t, "select jf from hyzkk where hykh='500'"), 12);
    EXPECT_EQ(text(t, "select fid from hyxx where hykh='501'"), QStringLiteral("500"));

    NewMember stranger = TestMember(CardKind::Discount, QStringLiteral("502"));
    stranger.introducer = QStringLiteral("nobody");
    ASSERT_TRUE(AddMember(t.db(), stranger, CashPayment(), QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(number(t, "select sum(hyjf) from hyxx"), 12 + 7 + 7);
}

// Quotes are kept as typed. The mobile number is trimmed, an empty landline is stored as NULL, and
// the photo bytes come back unchanged.
TEST(AddMember, TypedTextsAndThePhotoAreStoredAsTyped) {
    TestDatabase t;
    NewMember m = TestMember(CardKind::Discount);
    m.details.name = QStringLiteral("O'Brien");
    m.card.remark = QStringLiteral("it's 'quoted'");
    m.details.mobile = QStringLiteral(" 13800000000 ");
    m.details.photo = QByteArray("\xff\xd8\xff\xe0 jpeg bytes");
    ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(text(t, "select hyxm from hyxx"), QStringLiteral("O'Brien"));
    EXPECT_EQ(text(t, "select bzxx from hyxx"), QStringLiteral("it's 'quoted'"));
    EXPECT_EQ(text(t, "select bz from hyzkk"), QStringLiteral("it's 'quoted'"));
    EXPECT_EQ(text(t, "select yddh from hyxx"), QStringLiteral("13800000000"));
    EXPECT_TRUE(t.scalar(QStringLiteral("select gddh from hyxx")).isNull());
    EXPECT_EQ(t.scalar(QStringLiteral("select photo from hyxx")).toByteArray(), m.details.photo);
}

// Inserts into tx are made to fail. No row remains in any of the four tables, and the error
// message carries the database's text.
TEST(AddMember, AFailingWriteLeavesNoPartOfTheMember) {
    TestDatabase t;
    AddTestSchemes(t);
    t.refuse(QStringLiteral("insert"), QStringLiteral("tx"), QStringLiteral("disk full"));
    const Outcome saved = AddMember(t.db(), TestMember(CardKind::StoredValue), CashPayment(),
                                    QStringLiteral("admin"), TestMoment());
    EXPECT_EQ(saved.kind(), Outcome::Kind::DbError);
    EXPECT_TRUE(saved.message().contains(QStringLiteral("disk full")));
    for (const char* table : {"hyxx", "hyczk", "hyjf", "tx"})
        EXPECT_EQ(t.count(QString::fromLatin1(table)), 0);
}

// Scheme 01 pays 100 and credits 110, scheme 02 turns 100 spent into 5, and scheme 03 gives 10
// uses per 100. Two schemes suit stored-value cards and one suits count cards.
TEST(AddMember, SchemeDescriptions) {
    TestDatabase t;
    AddTestSchemes(t);
    const QList<SchemeOption> schemes = LoadSchemes(t.db());
    ASSERT_EQ(schemes.size(), 3);
    EXPECT_EQ(SchemeDescription(schemes[0]), QStringLiteral("交费100元实际存入卡中110元"));
    EXPECT_EQ(SchemeDescription(schemes[1]), QStringLiteral("消费100元转换现金5元"));
    EXPECT_EQ(SchemeDescription(schemes[2]), QStringLiteral("交费100元可消费10次"));
    EXPECT_EQ(SchemesFor(schemes, CardKind::StoredValue).size(), 2);
    EXPECT_EQ(SchemesFor(schemes, CardKind::Count).size(), 1);
    EXPECT_EQ(LevelRateText(0.98), QStringLiteral("0.98折"));
}

// Levels and schemes are offered in the order they were written, not by number.
TEST(AddMember, LevelsAndSchemesKeepTheOrderTheyWereWrittenIn) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('09','金卡',0.8,0,0), ('05','银卡',0.9,0,0)"));
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid) values ('20','乙','计次卡',3), ('10','甲','计次卡',3)"));
    QStringList levels, schemes;
    for (const LevelOption& level : LoadLevels(t.db())) levels << level.id;
    for (const SchemeOption& scheme : LoadSchemes(t.db())) schemes << scheme.id;
    // Level 01 exists before the inserts. After it, 09 before 05 and 20 before 10 show that
    // insertion order wins over id order.
    EXPECT_EQ(levels, (QStringList{"01", "09", "05"}));
    EXPECT_EQ(schemes, (QStringList{"20", "10"}));
}

// Two tills adding the same card numbers at once: each card is stored once,
// and the till that lost learns it as the operator's message.
TEST(AddMember, TwoTillsAddingTheSameCardsGetTheDuplicateMessage) {
    // Two threads, each on its own connection, add cards 5000 to 5024. Each card must be stored
    // once with one tx row. Every losing attempt must return the duplicate message, so the two
    // lists together hold exactly 25 entries, whichever till wins each card. Each thread writes
    // only its own list.
    TestDatabase t;
    constexpr int kCards = 25;
    QStringList messages[2];
    auto till = [&t, &messages](int index) {
        const std::unique_ptr<TDataModule5> db = t.connectAgain();
        if (!db->isOpen()) return;
        for (int i = 0; i < kCards; ++i) {
            const Outcome outcome = AddMember(*db, TestMember(CardKind::Discount, QString::number(5000 + i)),
                                              CashPayment(), QStringLiteral("till"), TestMoment());
            if (!outcome) messages[index] << outcome.displayText();
        }
        db->close();
    };
    std::thread a(till, 0), b(till, 1);
    a.join();
    b.join();
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), kCards);
    EXPECT_EQ(t.count(QStringLiteral("tx")), kCards);
    EXPECT_EQ(messages[0].size() + messages[1].size(), kCards);
    for (const QStringList& lost : messages)
        for (const QString& message : lost) EXPECT_EQ(message, QStringLiteral("会员卡号重复！"));
}

// One member is reused with only the amount changed. The first two amounts lie just above the
// upper bound, and 1e308 gets its own message instead of the range message.
TEST(AddMember, OpeningAmountsOutOfRangeAreRefused) {
    TestDatabase t;
    AddTestSchemes(t);
    NewMember m = TestMember(CardKind::StoredValue);
    const struct {
        const char* amount;
        const char* message;
    } cases[] = {{"100000000.5", "储值金额必须是0到100000000之间的数字！"},
                 {"100000001", "储值金额必须是0到100000000之间的数字！"},
                 // Read as every money field reads it: an exponent is no amount.
                 {"1e308", "储值金额不是有效的金额！"}};
    for (const auto& c : cases) {
        m.amountText = QString::fromLatin1(c.amount);
        EXPECT_EQ(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()).message(),
                  QString::fromUtf8(c.message))
            << c.amount;
    }
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), 0);
}
