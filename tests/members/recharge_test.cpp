/*
 * Tests the recharge rules and the window that applies them. memberOf adds member 1001 under a
 * chosen scheme with a balance of 10 and no hyjf rows, then loads it as a RechargeCard. From there
 * RechargeCredited proposes a credit and PlanRecharge refuses bad input before any payment.
 * SaveRecharge then writes the balances and one hyjf record in a single step. record flattens that
 * row so the stored split of the money can be compared as one string.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "members/TFrmHYKCZ.h"
#include "members/member_add_fixture.h"
#include "members/recharge.h"

namespace {

// A member of the given scheme with a balance of 10.
// Adds the test schemes unless the test already did (to change one first).
RechargeCard memberOf(TestDatabase& t, const QString& scheme, CardKind kind = CardKind::StoredValue) {
    if (t.count(QStringLiteral("czk")) == 0) AddTestSchemes(t);
    NewMember m = TestMember(kind);
    m.scheme = scheme;
    m.amountText = QStringLiteral("0");
    EXPECT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
    // Both balances, knje in hyxx and dqje in hyczk, are set to 10, so each test can check a sum
    // from a known start.
    t.exec(QStringLiteral("update hyxx set knje=10"));
    t.exec(QStringLiteral("update hyczk set dqje=10"));
    // Any hyjf rows left by the add itself are cleared, so the counts below cover only the
    // recharge.
    t.exec(QStringLiteral("delete from hyjf"));
    RechargeCard card;
    // The member is read back under card 1001, the number the tests below rely on.
    EXPECT_TRUE(LoadRechargeCard(t.db(), QStringLiteral("1001"), card));
    return card;
}

Outcome recharge(TestDatabase& t, const RechargeCard& card, const QString& paid, const QString& credited,
                 const Payment& payment = CashPayment()) {
    return SaveRecharge(t.db(), card, {paid, credited, QStringLiteral("it's a gift")}, payment,
                        QStringLiteral("admin"), TestMoment());
}

QString record(TestDatabase& t) {
    // Columns in order: jfje, yhje, sjjf, xj, czk, xyk, djq.
    return t.joined(QStringLiteral("select jfje,yhje,sjjf,xj,czk,xyk,djq from hyjf"), QStringLiteral("/"));
}

}  // namespace

TEST(Recharge, DepositBonusCreditsTheFactor) {
    TestDatabase t;
    AddTestSchemes(t);
    // yhl is the factor of scheme 01, so 100 paid credits 100 × 1.2 = 120.
    t.exec(QStringLiteral("update czk set yhl='1.2' where id='01'"));
    const RechargeCard card = memberOf(t, QStringLiteral("存100送10"));
    EXPECT_EQ(card.kind, 1);
    EXPECT_EQ(card.description, QStringLiteral("交费100元实际存入卡中120元"));
    EXPECT_EQ(RechargeCredited(card, QStringLiteral("100")), 120);
    ASSERT_TRUE(recharge(t, card, QStringLiteral("100"), QStringLiteral("120")));
    // 10 + 120 = 130 in both balance columns.
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 130);
    EXPECT_EQ(t.scalar(QStringLiteral("select dqje from hyczk")).toDouble(), 130);
    // 100 paid, a 20 bonus (120 − 100), 120 credited, all 100 in cash, and nothing in the other
    // payment columns.
    EXPECT_EQ(record(t), QStringLiteral("100/20/120/100/0/0/0"));
    EXPECT_EQ(t.joined(QStringLiteral("select qtbz,czy,fdid from hyjf"), QStringLiteral("/")),
              QStringLiteral("it's a gift/admin/20240301102030456"));
}

TEST(Recharge, CountCardBuysWholePackages) {
    TestDatabase t;
    AddTestSchemes(t);
    // ljxf is the price of a package and zhje the uses it gives: each 50 paid buys 5 uses.
    t.exec(QStringLiteral("update czk set ljxf=50, zhje=5 where id='03'"));
    const RechargeCard card = memberOf(t, QStringLiteral("十次卡"), CardKind::Count);
    EXPECT_EQ(RechargeHint(card), QStringLiteral("提示：充值金额必须是50元的倍数"));
    struct Case {
        QString paid;
        std::optional<double> credited;
    };
    // 150 is 3 packages, or 15 uses. 120 is not a multiple of 50, 20 is below one package, 50.5
    // has cents, and 0 buys 0.
    for (const Case& c : {Case{"150", 15.0}, Case{"120", std::nullopt}, Case{"20", std::nullopt},
                          Case{"0", 0.0}, Case{"50.5", std::nullopt}})
        EXPECT_EQ(RechargeCredited(card, c.paid), c.credited) << c.paid.toStdString();
    ASSERT_TRUE(recharge(t, card, QStringLiteral("150"), QStringLiteral("15")));
    // 10 + 15 = 25; the record still keeps the 150 paid in jfje, sjjf and xj.
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 25);
    EXPECT_EQ(record(t), QStringLiteral("150/0/150/150/0/0/0"));
}

TEST(Recharge, TypedCreditAndCombinedPaymentAreRecorded) {
    TestDatabase t;
    const RechargeCard card = memberOf(t, QStringLiteral("消费返现"));
    // This scheme proposes the paid amount one to one, but the 85 typed as the credit is what is
    // stored: 10 + 85 = 95.
    EXPECT_EQ(RechargeCredited(card, QStringLiteral("80")), 80);
    ASSERT_TRUE(
        recharge(t, card, QStringLiteral("80"), QStringLiteral("85"), {QStringLiteral("5"), 30, 0, 0, 50}));
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 95);
    // The payment's 30 lands in xj and its 50 in djq.
    EXPECT_EQ(record(t), QStringLiteral("80/0/80/30/0/0/50"));
}

TEST(Recharge, DepositPointsAreAddedWhenOn) {
    struct Case {
        QString paid;
        double points;
    };
    // With one point per 20, 100 gives 100 / 20 = 5 points, and 15 gives none.
    for (const Case& c : {Case{"100", 5}, Case{"15", 0}}) {
        TestDatabase t;
        const RechargeCard card = memberOf(t, QStringLiteral("消费返现"));
        DepositPointsOn(t, 20);
        const double before = t.scalar(QStringLiteral("select hyjf from hyxx")).toDouble();
        ASSERT_TRUE(recharge(t, card, c.paid, c.paid));
        EXPECT_EQ(t.scalar(QStringLiteral("select hyjf from hyxx")).toDouble() - before, c.points)
            << c.paid.toStdString();
    }
}

TEST(Recharge, UnusableInputsAreRefusedBeforeThePayment) {
    struct Case {
        const char* name;
        QString scheme;
        std::function<void(TestDatabase&)> setUp;
        QString paid, credited, refusal;
    };
    const Case cases[] = {
        {"non-whole with deposit points", "消费返现", [](TestDatabase& t) { DepositPointsOn(t, 20); }, "15.5",
         "15.5", "会员储值时积分按整数金额计算，充值金额必须是整数！"},
        {"points rule of 0", "消费返现", [](TestDatabase& t) { DepositPointsOn(t, 0); }, "100", "100",
         "默认积分规则“消费0元积一分”无法用于储值积分，请先在积分设置中改为大于0的整数！"},
        {"count scheme of 0", "十次卡",
         [](TestDatabase& t) { t.exec(QStringLiteral("update czk set ljxf=0")); }, "100", "10",
         "计次模式“十次卡”的交费金额为0元，请先在卡类型设置中改为大于0的整数！"},
        {"deposit scheme without a factor", "存100送10",
         [](TestDatabase& t) { t.exec(QStringLiteral("update czk set yhl='' where id='01'")); }, "100", "100",
         "优惠方式“存100送10”的存款优惠率不是有效的数字，请先在卡类型设置中修改！"},
        {"blank credit", "消费返现", [](TestDatabase&) {}, "100", "", "实际充值不是有效的数字！"},
        // 实际充值 still shows the uses of the 100 typed before.
        {"count amount corrected to no whole package", "十次卡", [](TestDatabase&) {}, "120", "10",
         "充值金额：120必须是100的倍数"},
        {"count amount with cents", "十次卡", [](TestDatabase&) {}, "100.5", "10", "充值金额：100.5必须是100的倍数"},
        {"count amount below one package", "十次卡", [](TestDatabase&) {}, "50", "10", "充值金额：50必须大于100元"},
        {"blank amount", "消费返现", [](TestDatabase&) {}, "", "5", "请输入充值金额！"},
        // The sale refuses these; the recharge read "1e2" as 100.
        {"amount with an exponent", "消费返现", [](TestDatabase&) {}, "1e2", "100", "请输入充值金额！"},
        {"amount with a sign", "消费返现", [](TestDatabase&) {}, "+100", "100", "请输入充值金额！"},
        {"credit with an exponent", "消费返现", [](TestDatabase&) {}, "100", "1e2", "实际充值不是有效的数字！"},
    };
    for (const Case& c : cases) {
        TestDatabase t;
        RechargeCard card =
            memberOf(t, c.scheme, c.scheme == "十次卡" ? CardKind::Count : CardKind::StoredValue);
        c.setUp(t);
        // The card is loaded again after setUp, so a changed scheme or points setting is what
        // PlanRecharge sees.
        ASSERT_TRUE(LoadRechargeCard(t.db(), QStringLiteral("1001"), card));
        EXPECT_EQ(PlanRecharge(t.db(), card, {c.paid, c.credited, {}}).outcome.message(), c.refusal)
            << c.name;
        // Saving must refuse the same input on its own, without relying on PlanRecharge having
        // been called.
        EXPECT_FALSE(recharge(t, card, c.paid, c.credited)) << c.name;
        EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 10) << c.name;
        // No refused case may change the balance of 10 or leave a hyjf row.
        EXPECT_EQ(t.count(QStringLiteral("hyjf")), 0) << c.name;
    }
    TestDatabase t;
    RechargeCard zero = memberOf(t, QStringLiteral("十次卡"), CardKind::Count);
    zero.factor = 0;
    EXPECT_EQ(RechargeCredited(zero, QStringLiteral("100")), std::nullopt);  // no division by zero
}

TEST(Recharge, AFailedRecordUndoesTheBalance) {
    TestDatabase t;
    const RechargeCard card = memberOf(t, QStringLiteral("消费返现"));
    // The hyjf insert is made to fail, and the unchanged 10 in both balance columns shows the
    // balance update was undone with it.
    t.refuse(QStringLiteral("insert"), QStringLiteral("hyjf"), QStringLiteral("locked"));
    EXPECT_EQ(recharge(t, card, QStringLiteral("100"), QStringLiteral("100")).kind(), Outcome::Kind::DbError);
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 10);
    EXPECT_EQ(t.scalar(QStringLiteral("select dqje from hyczk")).toDouble(), 10);
}

TEST(RechargeWindow, RechargesThroughThePayment) {
    TestDatabase t;
    AddTestSchemes(t);
    t.exec(QStringLiteral("update czk set yhl='1.2' where id='01'"));
    memberOf(t, QStringLiteral("存100送10"));
    // Both passes share one database: the cancelled first pass must leave 10 and no record, so the
    // second pass reaches 130.
    for (bool confirmed : {false, true}) {
        t.session().Saved = 0;
        TFrmHYKCZ dialog(t.ctx(), QStringLiteral("1001"));
        QList<double> asked;
        // The payment step gets the amount paid, 100, and not the 120 credited.
        dialog.runPayment = [&](double amount) {
            asked << amount;
            t.session().PaymentOk = confirmed;
            t.session().PaymentMethod = QStringLiteral("1");
            return confirmed;
        };
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("会员卡充值"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("paidAmount")), QStringLiteral("100"));
        // Typing the paid amount fills in the credit from the scheme: 100 × 1.2 = 120.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("creditedAmount"))->text(),
                  QStringLiteral("120"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        EXPECT_EQ(asked, QList<double>{100});
        EXPECT_EQ(t.session().Saved, confirmed ? 1 : 0);
        // The window stays open when the payment is declined and closes after a saved recharge.
        EXPECT_EQ(dialog.isVisible(), !confirmed);
        EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), confirmed ? 130 : 10);
        EXPECT_EQ(t.count(QStringLiteral("hyjf")), confirmed ? 1 : 0);
    }
}

TEST(RechargeWindow, CountCardCaptionAndHint) {
    TestDatabase t;
    memberOf(t, QStringLiteral("十次卡"), CardKind::Count);
    TFrmHYKCZ dialog(t.ctx(), QStringLiteral("1001"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("hint"))->text(),
              QStringLiteral("提示：充值金额必须是100元的倍数"));
    QLineEdit* credited = dialog.findChild<QLineEdit*>(QStringLiteral("creditedAmount"));
    credited->setText(QStringLiteral("7"));
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("paidAmount")), QStringLiteral("120"));
    EXPECT_EQ(credited->text(), QStringLiteral("7"));  // 120 buys no whole package: left as it was
}

TEST(Recharge, SmallAmountsAddUpExactly) {
    TestDatabase t;
    const RechargeCard card = memberOf(t, QStringLiteral("消费返现"));
    // Both balances start at 0, so the sums below depend only on the recharges.
    t.exec(QStringLiteral("update hyxx set knje=0"));
    t.exec(QStringLiteral("update hyczk set dqje=0"));
    for (const char* amount : {"0.1", "0.2"})
        ASSERT_TRUE(recharge(t, card, QString::fromLatin1(amount), QString::fromLatin1(amount)));
    // In binary doubles 0.1 + 0.2 is not exactly 0.3, so this equality shows that the amounts are
    // added without that rounding error.
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 0.3);
    EXPECT_EQ(t.scalar(QStringLiteral("select dqje from hyczk")).toDouble(), 0.3);
    ASSERT_TRUE(recharge(t, card, QStringLiteral("0.3"), QStringLiteral("0.3")));
    // Read as text, the sum must be exactly "0.6", with no long binary tail.
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toString(), QStringLiteral("0.6"));
}

TEST(Recharge, AmountsOutOfRangeAreRefusedAndNothingIsStored) {
    TestDatabase t;
    const RechargeCard card = memberOf(t, QStringLiteral("消费返现"));
    const struct {
        const char* paid;
        const char* credited;
        const char* message;
    } cases[] = {
        {"100000000.5", "100000000.5", "充值金额必须是0到100000000之间的数字！"},
        {"100000001", "100000001", "充值金额必须是0到100000000之间的数字！"},
        {"100", "100000001", "实际充值必须是0到100000000之间的数字！"},
        // A sign or an exponent is no amount at all, as in every money field.
        {"100", "-1000", "实际充值不是有效的数字！"},
        {"1e308", "1e308", "请输入充值金额！"},
    };
    // All cases share one member, so the final check shows that none of them stored anything.
    for (const auto& c : cases) {
        const Outcome outcome = recharge(t, card, QString::fromLatin1(c.paid), QString::fromLatin1(c.credited));
        EXPECT_EQ(outcome.message(), QString::fromUtf8(c.message)) << c.paid << " " << c.credited;
    }
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 10);
    EXPECT_EQ(t.count(QStringLiteral("hyjf")), 0);
}

TEST(Recharge, UnreadablePointsSettingsAreReportedNotTakenAsDefaults) {
    TestDatabase t;
    const RechargeCard card = memberOf(t, QStringLiteral("消费返现"));
    DepositPointsOn(t, 20);
    // Without the jf table the points rule cannot be read, and the recharge must fail with
    // ReadError rather than go on without points.
    t.exec(QStringLiteral("drop table jf"));
    const Outcome outcome = recharge(t, card, QStringLiteral("100"), QStringLiteral("100"));
    EXPECT_EQ(outcome.kind(), Outcome::Kind::ReadError);
    EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx")).toDouble(), 10);
    EXPECT_EQ(t.count(QStringLiteral("hyjf")), 0);

    // An introducer's points are not silently skipped either: the new member is not stored.
    t.exec(QStringLiteral("drop table njfsz"));
    NewMember m = TestMember(CardKind::Discount);
    m.cardNo = QStringLiteral("1002");
    m.introducer = QStringLiteral("1001");
    // With njfsz gone the introducer's points cannot be worked out, so the add is refused and hyxx
    // keeps only member 1001.
    EXPECT_FALSE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), 1);
}
