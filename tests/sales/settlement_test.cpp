/*
 * Drives member sales end to end against a test database. PlanSale checks a request against the
 * entry and works out the payment split and any question for the operator. SettleSale then writes
 * the sale, its lines, stock, member and card figures and commissions, leaving nothing behind when
 * any step fails. DeleteSale, with PlanSaleDeletion for its question, reverses a stored sale.
 * Expected strings are rows read back through the fixture, so each lists the columns of its select
 * in order. Table-driven tests give every case its own card or clear the tables first, so no case
 * inherits another's figures.
 */
#include <cmath>
#include <tuple>

#include "sale_fixture.h"
#include "db/schema.h"
#include "sales/commission.h"

namespace {

// Card of most tests; loops that need several members number theirs 9001, 9002 and so on.
const QString kCard = QStringLiteral("8001");

// The credit part is left at its default; the combined-payment range test builds its own payments
// to set it.
Payment paidBy(const QString& method, double cash = 0, double card = 0) {
    Payment p;
    p.method = method;
    p.cash = cash;
    p.card = card;
    return p;
}

}  // namespace

class Settlement : public SaleFixture {
protected:
    // Three goods at stock 100. The tssp row gives the gift box 3001 a fixed 5 points a piece,
    // which is why its amount earns nothing by the rate in the tests below.
    void SetUp() override {
        SaleFixture::SetUp();
        addGoods(QStringLiteral("1001"), QStringLiteral("可乐"), 8.5, 100);
        addGoods(QStringLiteral("1002"), QStringLiteral("洗发水"), 25.5, 100);
        addGoods(QStringLiteral("3001"), QStringLiteral("积分礼盒"), 20, 100);
        t.exec(QStringLiteral("insert into tssp (spid,spmc,jf) values ('3001','积分礼盒',5)"));
    }

    // One line of goods 1002: 25.5, all of it earning points by amount.
    SaleEntry eligible25() {
        SaleEntry entry;
        addLine(entry, QStringLiteral("1002"), 1);
        return entry;
    }

    // Used with one column at a time, since text() returns a single value.
    QString member(const QString& columns, const QString& card = kCard) {
        return text(QStringLiteral("select %1 from hyxx where hykh=?").arg(columns), {card});
    }
};

TEST_F(Settlement, RecordsTheSaleItsLinesAndStockUnderTheDaysNumbers) {
    addDiscountMember(kCard);
    SaleEntry entry;
    addLine(entry, QStringLiteral("1001"), 2, QStringLiteral("0.9"));
    addLine(entry, QStringLiteral("1002"), 1, QStringLiteral("0.9"));
    const SaleResult first = settle(entry, kCard, QStringLiteral("38.25"), QStringLiteral("10"), std::nullopt, at(1));
    ASSERT_TRUE(first.outcome) << first.outcome.displayText();
    EXPECT_EQ(first.saleId, QStringLiteral("2024030110001"));
    EXPECT_EQ(first.discount, 4.25);  // 17 + 25.5 listed, 38.25 charged
    EXPECT_EQ(row(QStringLiteral("select hykh,xfje,dzhje,xfrq,czy,fdid,bz,xj,czk,xyk,djq,je from xfxx where id=?"),
                  {first.saleId}),
              QStringLiteral("8001/38.25/38.25/2024-03-01 10:20:30/admin/20240301102030456/it's paid/38.25/0/0/0/-"));
    EXPECT_EQ(row(QStringLiteral("select spid,dj,sl,dzl,zhje,hjje from xfsp where xfid=? and hykh=? order by spid"),
                  {first.saleId, kCard}),
              QStringLiteral("1001/8.5/2/0.9/7.65/15.3 1002/25.5/1/0.9/22.95/22.95"));
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='1001'")), 98);

    // A later sale the same day takes 10002, and the next day starts again at 10001. Three sales
    // of two pieces each leave 94 of 1001.
    EXPECT_EQ(settle(entry, kCard, QStringLiteral("1"), QStringLiteral("10"), std::nullopt, at(1, 11)).saleId,
              QStringLiteral("2024030110002"));
    EXPECT_EQ(settle(entry, kCard, QStringLiteral(" "), QStringLiteral("10"), std::nullopt, at(2)).saleId,
              QStringLiteral("2024030210001"));
    EXPECT_EQ(number(QStringLiteral("select xfje from xfxx where id='2024030210001'")), 0);  // blank amount
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='1001'")), 94);
}

TEST_F(Settlement, PointsFollowRateCarryOverAndSpecialGoods) {
    struct Case {
        const char* name;
        bool carryOver;
        int specialPieces;
        QString expected;  // sdjf, then hyjf/hyje/syje of the member, then jf/ljje of the card
    };
    const QList<Case> cases = {
        // syje 7 + 25.5 → 32: 3 points and 2 carried; the half yuan is lost.
        {"carry-over", true, 0, "3 103/65.5/2 103/65.5"},
        {"no carry-over", false, 0, "2 102/65.5/7 102/65.5"},
        // 5 points a piece, whatever the rate; the 40 of the gift box earns nothing by amount.
        {"special goods", false, 2, "12 112/65.5/7 112/65.5"},
    };
    // Each case gets its own card, and the option is set before the member is added.
    int n = 0;
    for (const Case& c : cases) {
        const QString card = QStringLiteral("900%1").arg(++n);
        // With lijf=1, syje 7 + 25.5 = 32.5 at rate 10 gives 3 points and 2 carried. With lijf=0,
        // 25.5 gives 2 points and syje stays 7. Adding 2 gift boxes brings 2 × 5 = 10 more, 12 in
        // all.
        setOptions(c.carryOver ? QStringLiteral("lijf=1") : QStringLiteral("lijf=0"));
        addDiscountMember(card, 100, 0);
        t.exec(QStringLiteral("update hyxx set syje=7 where hykh=?"), {card});
        SaleEntry entry = eligible25();
        if (c.specialPieces) addLine(entry, QStringLiteral("3001"), c.specialPieces);
        const SaleResult r = settle(entry, card, QStringLiteral("65.5"));
        ASSERT_TRUE(r.outcome) << c.name << r.outcome.displayText();
        EXPECT_EQ(QStringList({row(QStringLiteral("select sdjf from xfxx where hykh=?"), {card}),
                               row(QStringLiteral("select hyjf,hyje,syje from hyxx where hykh=?"), {card}),
                               row(QStringLiteral("select jf,ljje from hyzkk where hykh=?"), {card})})
                      .join(QLatin1Char(' ')),
                  c.expected)
            << c.name;
    }
}

// With jfje at 1000, the first sale takes ljje from 900 to 950 and earns nothing. The second
// reaches 1010 and earns 51 / 10 → 5 points on its whole eligible amount, not just the part past
// 1000; sdjf records 0 and then 5.
TEST_F(Settlement, DiscountCardEarnsOnlyPastTheThreshold) {
    t.exec(QStringLiteral("update jfje set jfje=1000"));
    addDiscountMember(kCard, 0, 900);
    SaleEntry entry;
    addLine(entry, QStringLiteral("1002"), 2);  // 51 earning by amount
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("50")).outcome);
    EXPECT_EQ(row(QStringLiteral("select hyjf,hyje from hyxx")), QStringLiteral("0/950"));
    EXPECT_EQ(row(QStringLiteral("select jf,ljje from hyzkk")), QStringLiteral("0/950"));
    // 1000 < 950 + 60: this sale earns on its whole eligible amount.
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("60"), QStringLiteral("10"), std::nullopt, at(1, 11)).outcome);
    EXPECT_EQ(row(QStringLiteral("select hyjf,hyje from hyxx")), QStringLiteral("5/1010"));
    EXPECT_EQ(row(QStringLiteral("select sdjf from xfxx order by id")), QStringLiteral("0 5"));
}

// With ifspxfjf=0 neither hyjf nor hyje moves, yet sdjf still records the 2 × 5 points of the gift
// boxes.
TEST_F(Settlement, GoodsPointsOffLeavesTheMemberButRecordsSpecialPoints) {
    setOptions(QStringLiteral("ifspxfjf=0"));
    addDiscountMember(kCard, 40, 300);
    SaleEntry entry = eligible25();
    addLine(entry, QStringLiteral("3001"), 2);
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("65.5")).outcome);
    EXPECT_EQ(row(QStringLiteral("select hyjf,hyje from hyxx")), QStringLiteral("40/300"));
    EXPECT_EQ(number(QStringLiteral("select sdjf from xfxx")), 10);
}

// Each case settles 120 on a card of the given balance. Without the dialog the card pays what it
// holds: at 100 it pays 100, 20 goes to cash, and a question is asked; at 150 it pays all 120 and
// 30 is left. Through the dialog the payment given is taken as it stands, and a card part in a
// combined payment raises the same question.
TEST_F(Settlement, StoredValueCardPaysWhatItHoldsTheRestInCash) {
    struct Case {
        const char* name;
        double balance;
        std::optional<Payment> payment;
        QString question;  // asked before anything is written, unless the dialog is shown
        QString expected;  // xj/czk/xyk/djq of the sale, then knje and dqje
    };
    const QList<Case> cases = {
        {"short balance", 100, std::nullopt, "储值卡付款：100元，现金付款：20元？", "20/100/0/0 0/0"},
        {"enough balance", 150, std::nullopt, "", "0/120/0/0 30/30"},
        {"cash through the dialog", 150, paidBy(PaymentMethods::Cash), "", "120/0/0/0 150/150"},
        {"card and cash through the dialog", 50, paidBy(PaymentMethods::Combined, 70, 50),
         "储值卡付款：50元，现金付款：70元？", "70/50/0/0 0/0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString card = QStringLiteral("900%1").arg(++n);
        addStoredMember(card, c.balance);
        // xssfct decides whether the plan shows the payment dialog, which the test checks through
        // showPayment.
        setOptions(c.payment ? QStringLiteral("xssfct=1") : QStringLiteral("xssfct=0"));
        SaleEntry entry = eligible25();
        const SaleRequest r = request(card, QStringLiteral("120"));
        const SalePlan plan = PlanSale(t.db(), r, entry);
        ASSERT_TRUE(plan.outcome) << c.name << plan.outcome.displayText();
        EXPECT_TRUE(plan.storedValue);
        EXPECT_EQ(plan.balance, c.balance);
        EXPECT_EQ(plan.showPayment, c.payment.has_value());
        EXPECT_EQ(plan.shortBalanceQuestion, c.question) << c.name;
        // The plan computed above is handed to SettleSale, as the sale entry does after its
        // question is answered.
        ASSERT_TRUE(SettleSale(t.db(), r, entry, plan, c.payment, QStringLiteral("admin"), at(1)).outcome) << c.name;
        EXPECT_EQ(row(QStringLiteral("select xj,czk,xyk,djq from xfxx where hykh=?"), {card}) + " " +
                      row(QStringLiteral("select a.knje,b.dqje from hyxx a join hyczk b on b.hykh=a.hykh"
                                         " where a.hykh=?"),
                          {card}),
                  c.expected)
            << c.name;
    }
}

// The plan saw 100 on the card; settlement reads it again, finds 80 and refuses with the new
// balance in the message.
TEST_F(Settlement, StoredValueChargeIsCheckedAgainstTheCardAtSettlement) {
    addStoredMember(kCard, 100);
    SaleEntry entry = eligible25();
    const SaleRequest r = request(kCard, QStringLiteral("120"));
    const SalePlan plan = PlanSale(t.db(), r, entry);
    // Another till spent from the card after the operator agreed to the split.
    t.exec(QStringLiteral("update hyxx set knje=80"));
    const SaleResult changed = SettleSale(t.db(), r, entry, plan, std::nullopt, QStringLiteral("admin"), at(1));
    EXPECT_EQ(changed.outcome.message(), QStringLiteral("卡内余额已变动，现为80元，请重新收费确定！"));
    // The payment dialog does not compare the card part with the balance.
    const SaleResult overdrawn =
        SettleSale(t.db(), r, entry, PlanSale(t.db(), r, entry), paidBy(PaymentMethods::StoredValue),
                   QStringLiteral("admin"), at(1));
    EXPECT_EQ(overdrawn.outcome.message(), QStringLiteral("储值卡付款120元超过卡内余额80元，不能消费！"));
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 0);
    EXPECT_EQ(number(QStringLiteral("select knje from hyxx")), 80);
}

TEST_F(Settlement, StoredValuePointsBonusAndRunningTotal) {
    // Scheme S2 (kind 2) gives a bonus of 10 for each 100 of zhlj.
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzlid,ljxf,zhje) values ('S2','消费转现金',2,100,10)"));
    addStoredMember(kCard, 200, QStringLiteral("S2"));
    addStoredMember(QStringLiteral("8002"), 200);
    t.exec(QStringLiteral("update hyczk set zhlj=80 where hykh=?"), {kCard});
    SaleEntry entry;
    addLine(entry, QStringLiteral("1001"), 1);
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("50"), QStringLiteral("10"), std::nullopt, at(1, 9)).outcome);
    // 80 + 50 = 130: one bonus of 10, 30 carried; the card is charged 50 after the bonus.
    EXPECT_EQ(row(QStringLiteral("select knje,hyjf,hyje from hyxx where hykh=?"), {kCard}), QStringLiteral("160/0/50"));
    EXPECT_EQ(row(QStringLiteral("select dqje,ljje,zhlj from hyczk where hykh=?"), {kCard}),
              QStringLiteral("160/50/30"));

    // The running total continues from the member's own latest sale, whoever sold last.
    ASSERT_TRUE(settle(entry, QStringLiteral("8002"), QStringLiteral("5"), QStringLiteral("10"), std::nullopt,
                       at(1, 10)).outcome);
    // je of the second sale is 50 + 20.5 = 70.5, taken from this member's own last sale and not
    // from 8002's sale in between.
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("20.5"), QStringLiteral("10"), std::nullopt, at(1, 11)).outcome);
    EXPECT_EQ(row(QStringLiteral("select je from xfxx where hykh=? order by id"), {kCard}), QStringLiteral("50 70.5"));

    // Stored-value members earn points at sales only when the shop says so.
    setOptions(QStringLiteral("cxjfsz='1'"));
    // At rate 1, only the sale under cxjfsz='0' adds anything: 8 points from 8.5, and its 30 takes
    // hyje from 70.5 to 100.5. The sale under '1' adds neither.
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("30"), QStringLiteral("1"), std::nullopt, at(1, 12)).outcome);
    setOptions(QStringLiteral("cxjfsz='0'"));
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("30"), QStringLiteral("1"), std::nullopt, at(1, 13)).outcome);
    EXPECT_EQ(row(QStringLiteral("select hyjf,hyje from hyxx where hykh=?"), {kCard}), QStringLiteral("8/100.5"));
}

TEST_F(Settlement, CardsFollowingTheirPointsChangeLevel) {
    // Three levels: 01 for 0–99, 02 for 100–499 and 03 for 500–999.
    t.exec(QStringLiteral("delete from zkk"));
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('01','普通',1,0,99),('02','银卡',0.9,100,499),"
                          "('03','金卡',0.8,500,999)"));
    // Discount card: to the level its points lie in, up and down.
    addDiscountMember(kCard, 0, 0, QStringLiteral("普通"), true, QStringLiteral("01"));
    SaleEntry entry;
    addLine(entry, QStringLiteral("1002"), 5);  // 127.5 → 127 points at 1 yuan a point
    // 5 × 25.5 = 127.5 at rate 1 gives 127 points, which lies in 02's range, so kmc and kid both
    // move to 02.
    ASSERT_TRUE(settle(entry, kCard, QStringLiteral("127.5"), QStringLiteral("1")).outcome);
    EXPECT_EQ(row(QStringLiteral("select a.kmc,b.kid,b.jf from hyxx a join hyzkk b on b.hykh=a.hykh")),
              QStringLiteral("银卡/02/127"));
    t.exec(QStringLiteral("update hyxx set hyjf=50"));  // spent on gifts
    // An empty sale of 0 is enough to apply the level again: 50 points fall back into 01.
    ASSERT_TRUE(settle(SaleEntry(), kCard, QStringLiteral("0"), QStringLiteral("1"), std::nullopt, at(1, 11)).outcome);
    EXPECT_EQ(row(QStringLiteral("select a.kmc,b.kid from hyxx a join hyzkk b on b.hykh=a.hykh")),
              QStringLiteral("普通/01"));

    // Stored-value card: only up, and only strictly past the start of a level.
    struct Case {
        double points;
        const char* level;
        const char* expected;
    };
    int n = 0;
    // 100 is the start of 02 and does not move the card. 120 moves it up. 50 on a 02 card does not
    // move it down. 600 jumps straight to 03.
    for (const Case& c : {Case{100, "普通", "普通"}, Case{120, "普通", "银卡"}, Case{50, "银卡", "银卡"},
                          Case{600, "银卡", "金卡"}}) {
        const QString card = QStringLiteral("900%1").arg(++n);
        addStoredMember(card, 0, QStringLiteral("S1"), c.points, QString::fromUtf8(c.level), true);
        ASSERT_TRUE(settle(SaleEntry(), card, QStringLiteral("0"), QStringLiteral("1"), std::nullopt,
                           at(1, 12)).outcome);
        EXPECT_EQ(member(QStringLiteral("kmc"), card), QString::fromUtf8(c.expected)) << c.points;
    }
    // A card that does not follow its points keeps its level.
    addDiscountMember(QStringLiteral("8100"), 600, 0, QStringLiteral("普通"), false);
    ASSERT_TRUE(settle(SaleEntry(), QStringLiteral("8100"), QStringLiteral("0"), QStringLiteral("1"), std::nullopt,
                       at(1, 13)).outcome);
    EXPECT_EQ(member(QStringLiteral("kmc"), QStringLiteral("8100")), QStringLiteral("普通"));
}

TEST_F(Settlement, PendingCommissionsAreBookedToTheSale) {
    addDiscountMember(kCard);
    // Every goods item pays commission kind 1 at 10, and two employees are added for the shares.
    t.exec(QStringLiteral("update sp set tclb=1,tcje=10"));
    t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (3,'小王'),(4,'小李')"));
    const QList<CommissionEmployee> staff = LoadCommissionEmployees(t.db());
    SaleEntry entry;
    const int hair = addLine(entry, QStringLiteral("1002"), 2, QStringLiteral("0.9"));
    const int drink = addLine(entry, QStringLiteral("1001"), 1);
    const int dropped = addLine(entry, QStringLiteral("1001"), 1);
    const CommissionShares shares = LoadCommissionShares(t.db(), QStringLiteral("1002"));
    // Employee 0 gets 6 and employee 1 gets 4 of the 1002 line, employee 1 gets 10 of the drink,
    // and employee 0 gets 1 of a line removed again. The expected rows show staff[0] as employee
    // 3. The amount 54.4 is 2 × 22.95 + 8.5; the removed line counts neither in the amount nor in
    // ygtc.
    for (const auto& [lineId, who, share] :
         {std::tuple{hair, 0, 6.0}, std::tuple{hair, 1, 4.0}, std::tuple{drink, 1, 10.0}, std::tuple{dropped, 0, 1.0}})
        entry.addCommission(MakeCommission(*entry.line(lineId), shares, staff[who], share, kCard, QDate(2024, 3, 1)));
    entry.removeLine(dropped);  // its share goes with it

    const SaleResult r = settle(entry, kCard, QStringLiteral("54.4"));
    ASSERT_TRUE(r.outcome) << r.outcome.displayText();
    // Each share becomes one ygtc row carrying the sale number, the member, the date and the
    // line's figures.
    EXPECT_EQ(row(QStringLiteral("select yg,tcje,rq,xsid,hykh,sl,xfje,tclb,spid from ygtc order by spid,yg")),
              QStringLiteral("4/10/2024-03-01/2024030110001/8001/1/8.5/1/1001 "
                             "3/6/2024-03-01/2024030110001/8001/2/22.95/1/1002 "
                             "4/4/2024-03-01/2024030110001/8001/2/22.95/1/1002"));
}

TEST_F(Settlement, RefusalsWriteNothing) {
    addDiscountMember(kCard);
    addDiscountMember(QStringLiteral("8002"));
    // 8002's card is disabled. 8003 is a hyxx row of kind 2 only. Scheme S0 has ljxf 0. 4001
    // carries 1.5 special points. sfyxxs=0 makes stock a limit, so 5001 with 5 in stock cannot
    // take two lines of 3, though each line alone fits. 6001 is priced past the amount range.
    t.exec(QStringLiteral("update hyzkk set kzt='不可用' where hykh='8002'"));
    t.exec(QStringLiteral("insert into hyxx (hykh,klx) values ('8003','2')"));
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzlid,ljxf,zhje) values ('S0','坏方案',2,0,10)"));
    addStoredMember(QStringLiteral("8004"), 100, QStringLiteral("S0"));
    addGoods(QStringLiteral("4001"), QStringLiteral("半积分"), 1, 100);
    t.exec(QStringLiteral("insert into tssp (spid,spmc,jf) values ('4001','半积分',1.5)"));
    setOptions(QStringLiteral("sfyxxs=0"));
    addGoods(QStringLiteral("5001"), QStringLiteral("限量"), 1, 5);

    addGoods(QStringLiteral("6001"), QStringLiteral("天价"), 1e308, 100);

    SaleEntry plain = eligible25();
    SaleEntry priceless;
    addLine(priceless, QStringLiteral("6001"), 1);
    SaleEntry halfPoints;
    addLine(halfPoints, QStringLiteral("4001"), 1);
    SaleEntry twoLinesOfThree;
    addLine(twoLinesOfThree, QStringLiteral("5001"), 3);
    addLine(twoLinesOfThree, QStringLiteral("5001"), 3);
    struct Case {
        QString card;
        QString amount;
        QString rate;
        const SaleEntry* entry;
        QString message;
    };
    // Amounts must read as plain numbers from 0 to 100000000, so "1e3" is refused; the rate must
    // be a whole number above 0 and not past 100000000. The whole entry's stock is checked, not
    // each line.
    const QList<Case> cases = {
        {"7777", "1", "10", &plain, "没有找到会员卡号为7777的会员！"},
        {"8002", "1", "10", &plain, "该卡会员不可用，不能消费！"},
        {"8003", "1", "10", &plain, "计次卡会员请使用计次消费，不能在此增加消费！"},
        {kCard, "abc", "10", &plain, "消费金额必须是0到100000000之间的数字！"},
        {kCard, "-1", "10", &plain, "消费金额必须是0到100000000之间的数字！"},
        {kCard, "1e3", "10", &plain, "消费金额必须是0到100000000之间的数字！"},
        {kCard, "100000000.01", "10", &plain, "消费金额必须是0到100000000之间的数字！"},
        {kCard, "1", "0", &plain, "积分比率：消费多少元积一分必须是大于0的整数！"},
        {kCard, "1", "2.5", &plain, "积分比率：消费多少元积一分必须是大于0的整数！"},
        {kCard, "1", "1e308", &plain, "积分比率必须是1到100000000之间的数字！"},
        {kCard, "1", "10", &priceless, "商品“天价”的消费金额必须是0到100000000之间的数字！"},
        {"8004", "1", "10", &plain, "优惠方式“坏方案”的累计消费金额为0元，请先在卡类型设置中改为大于0的整数！"},
        {kCard, "1", "10", &halfPoints, "特殊商品“半积分”的积分1.5不是整数，请先在积分设置中修改！"},
        {kCard, "6", "10", &twoLinesOfThree, "商品“限量”：消费数量大于库存数量，不能消费！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settle(*c.entry, c.card, c.amount, c.rate).outcome.message(), c.message) << c.message;
    // No refusal writes a row, and stock of 5001 stays at 5.
    EXPECT_EQ(t.count(QStringLiteral("xfxx")) + t.count(QStringLiteral("xfsp")), 0);
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='5001'")), 5);
}

TEST_F(Settlement, CombinedPaymentPartsOutOfRangeWriteNothing) {
    addDiscountMember(kCard);
    const SaleEntry entry = eligible25();
    auto combined = [](double cash, double credit) {
        Payment p;
        p.method = PaymentMethods::Combined;
        p.cash = cash;
        p.credit = credit;
        return p;
    };
    const struct {
        Payment payment;
        const char* message;
    } cases[] = {
        {combined(-1000, 1025.5), "现金付款必须是0到100000000之间的数字！"},
        {combined(25.5, 1e308), "信用卡付款必须是0到100000000之间的数字！"},
        {combined(std::nan(""), 25.5), "现金付款必须是0到100000000之间的数字！"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settle(entry, kCard, QStringLiteral("25.5"), QStringLiteral("10"), c.payment).outcome.message(),
                  QString::fromUtf8(c.message));
    EXPECT_EQ(t.count(QStringLiteral("xfxx")) + t.count(QStringLiteral("xfsp")), 0);
    EXPECT_EQ(member(QStringLiteral("hyje")), QStringLiteral("0"));
}

TEST_F(Settlement, TwoTillsOnOneFileNumberTheirSalesInTurn) {
    addDiscountMember(kCard);
    addDiscountMember(QStringLiteral("8002"));
    // A second connection to the same file acting as another till; it is closed at the end.
    const std::unique_ptr<TDataModule5> till = t.connectAgain();
    TDataModule5& otherTill = *till;
    // Both tills planned before either settled; each numbers its sale inside its own transaction.
    SaleEntry entry = eligible25();
    const SaleRequest here = request(kCard, QStringLiteral("25.5"));
    const SaleRequest there = request(QStringLiteral("8002"), QStringLiteral("25.5"));
    const SalePlan herePlan = PlanSale(t.db(), here, entry);
    const SalePlan therePlan = PlanSale(otherTill, there, entry);
    // The other till settles first and gets 10001, even though both planned before either settled.
    // The number is taken at settlement, not at planning.
    EXPECT_EQ(SettleSale(otherTill, there, entry, therePlan, std::nullopt, QStringLiteral("b"), at(1)).saleId,
              QStringLiteral("2024030110001"));
    EXPECT_EQ(SettleSale(t.db(), here, entry, herePlan, std::nullopt, QStringLiteral("a"), at(1)).saleId,
              QStringLiteral("2024030110002"));
    EXPECT_EQ(row(QStringLiteral("select id,hykh,czy from xfxx order by id")),
              QStringLiteral("2024030110001/8002/b 2024030110002/8001/a"));
    otherTill.close();
}

TEST_F(Settlement, StockIsCheckedAgainInsideTheSettlement) {
    // sfyxxs=0 makes stock a limit. The plan passed with 100 in stock, but settlement reads the 2
    // left and refuses 3 pieces without writing.
    setOptions(QStringLiteral("sfyxxs=0"));
    addDiscountMember(kCard);
    SaleEntry entry;
    addLine(entry, QStringLiteral("1001"), 3);
    const SaleRequest r = request(kCard, QStringLiteral("25.5"));
    const SalePlan plan = PlanSale(t.db(), r, entry);
    ASSERT_TRUE(plan.outcome);
    t.exec(QStringLiteral("update sp set sl=2 where id='1001'"));  // sold at another till meanwhile
    EXPECT_FALSE(SettleSale(t.db(), r, entry, plan, std::nullopt, QStringLiteral("admin"), at(1)).outcome);
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 0);
}

TEST_F(Settlement, FailureHalfwayLeavesNoTrace) {
    addStoredMember(kCard, 200);
    t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (3,'小王')"));
    // Inserts into ygtc fail, so the sale breaks on its commission, after the sale row, lines,
    // stock and card would have been written.
    t.refuse(QStringLiteral("insert"), QStringLiteral("ygtc"), QStringLiteral("commission refused"));
    SaleEntry entry;
    const int lineId = addLine(entry, QStringLiteral("1001"), 2);
    entry.addCommission(MakeCommission(*entry.line(lineId), CommissionShares(1, 10),
                                       LoadCommissionEmployees(t.db()).first(), 5, kCard, QDate(2024, 3, 1)));
    const QString before = row(QStringLiteral("select knje,hyjf,hyje from hyxx")) + row(QStringLiteral("select * from hyczk"));

    // The failure comes back as a database error with the refusal's text. It leaves no sale
    // number, no rows, the figures read before, stock at 100, and no open transaction. The entry
    // keeps its line, so once ygtc inserts are allowed again the same entry settles.
    const SaleResult r = settle(entry, kCard, QStringLiteral("17"), QStringLiteral("1"));
    EXPECT_EQ(r.outcome.kind(), Outcome::Kind::DbError);
    EXPECT_TRUE(r.outcome.displayText().startsWith(QStringLiteral("数据库操作失败："))) << r.outcome.displayText();
    EXPECT_TRUE(r.outcome.message().contains(QStringLiteral("commission refused")));
    EXPECT_TRUE(r.saleId.isEmpty());
    EXPECT_EQ(t.count(QStringLiteral("xfxx")) + t.count(QStringLiteral("xfsp")) + t.count(QStringLiteral("ygtc")), 0);
    EXPECT_EQ(row(QStringLiteral("select knje,hyjf,hyje from hyxx")) + row(QStringLiteral("select * from hyczk")), before);
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='1001'")), 100);
    EXPECT_EQ(t.db().transactionDepth(), 0);
    EXPECT_EQ(entry.lineCount(), 1);  // the entry stays open with its lines

    t.allow(QStringLiteral("insert"), QStringLiteral("ygtc"));
    EXPECT_TRUE(settle(entry, kCard, QStringLiteral("17"), QStringLiteral("1")).outcome);
    EXPECT_EQ(t.count(QStringLiteral("ygtc")), 1);
}

TEST_F(Settlement, DeletingASaleReversesIt) {
    t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (3,'小王')"));
    // Stored card of 60 with hyjf 5, hyje 500 and ljje 500. Four pieces of 1002 are 102, earning
    // 10 points. The sale of 100 takes 40 in cash and 60 from the card.
    addStoredMember(kCard, 60);
    t.exec(QStringLiteral("update hyxx set hyjf=5,hyje=500"));
    t.exec(QStringLiteral("update hyczk set ljje=500"));
    SaleEntry entry;
    const int lineId = addLine(entry, QStringLiteral("1002"), 4);  // 102 earns 10 points
    entry.addCommission(MakeCommission(*entry.line(lineId), CommissionShares(1, 10),
                                       LoadCommissionEmployees(t.db()).first(), 5, kCard, QDate(2024, 3, 1)));
    const SaleResult sale =
        settle(entry, kCard, QStringLiteral("100"), QStringLiteral("10"), paidBy(PaymentMethods::Combined, 40, 60));
    ASSERT_TRUE(sale.outcome) << sale.outcome.displayText();
    // A second sale of 0 still earns 2 points from its 25.5: hyjf 5 + 10 + 2 = 17, hyje 500 + 100
    // = 600, knje 0.
    const SaleResult other = settle(eligible25(), kCard, QStringLiteral("0"), QStringLiteral("10"), std::nullopt, at(2));
    ASSERT_TRUE(other.outcome);
    EXPECT_EQ(row(QStringLiteral("select knje,hyjf,hyje from hyxx")), QStringLiteral("0/17/600"));

    // Deletion takes off only this sale's 10 points and 100. The card gets back 60, stock of 1002
    // goes from 95 to 99, and the sale's lines and commission go with it.
    ASSERT_TRUE(DeleteSale(t.db(), sale.saleId));
    // Only the 60 the card paid goes back on it; the 40 in cash was never on the card.
    EXPECT_EQ(row(QStringLiteral("select knje,hyjf,hyje from hyxx")), QStringLiteral("60/7/500"));
    EXPECT_EQ(row(QStringLiteral("select dqje,ljje from hyczk")), QStringLiteral("60/500"));
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='1002'")), 99);  // the other sale's piece stays sold
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 1);
    EXPECT_EQ(t.count(QStringLiteral("xfsp"), QStringLiteral("xfid=?"), {sale.saleId}), 0);
    EXPECT_EQ(t.count(QStringLiteral("ygtc")), 0);
    // A second deletion of the same number finds no sale.
    EXPECT_EQ(DeleteSale(t.db(), sale.saleId).message(), QStringLiteral("没有找到流水单号为%1的消费！").arg(sale.saleId));

    addDiscountMember(QStringLiteral("8002"), 0, 0);
    // Deletion refuses while the member's card is disabled. Once enabled again, every figure of
    // 8002 returns to 0.
    const SaleResult discount = settle(eligible25(), QStringLiteral("8002"), QStringLiteral("25.5"), QStringLiteral("5"),
                                       std::nullopt, at(3));
    t.exec(QStringLiteral("update hyzkk set kzt='不可用' where hykh='8002'"));
    EXPECT_EQ(DeleteSale(t.db(), discount.saleId).message(), QStringLiteral("该卡会员不可用，不能删除消费！"));
    t.exec(QStringLiteral("update hyzkk set kzt='可用' where hykh='8002'"));
    ASSERT_TRUE(DeleteSale(t.db(), discount.saleId));
    EXPECT_EQ(row(QStringLiteral("select a.hyjf,a.hyje,b.jf,b.ljje from hyxx a join hyzkk b on b.hykh=a.hykh"
                                 " where a.hykh='8002'")),
              QStringLiteral("0/0/0/0"));

}

// Member and card figures before a sale come back exactly after its deletion,
// whatever the sale did or left alone. What is compared: the member's points,
// accumulated amount, balance, carry and level, and both card rows.
TEST_F(Settlement, DeletingASaleGivesBackExactlyWhatItDid) {
    // Level 01 covers 0–99 and 02 covers 100–499. S2 pays 5 for each 100.
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzlid,ljxf,zhje) values ('S2','消费转现金',2,100,5)"));
    t.exec(QStringLiteral("delete from zkk"));
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('01','普通',1,0,99),('02','银卡',0.9,100,499)"));
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QString amount;
        QString rate;
        QString afterSale;  // hyjf/hyje/knje/syje/kmc once sold, to show the sale did something
    };
    // Every sale: two gift boxes (10 special points, 40) and 25.5 earning by amount.
    const QList<Case> cases = {
        // 500 − 120 + 5 bonus: the bonus and the running total go with the sale.
        {"consumption into cash", [&] { addStoredMember(kCard, 500, QStringLiteral("S2")); }, "120", "10",
         "12/120/385/0/普通会员"},
        {"goods points off",
         [&] {
             addDiscountMember(kCard, 30, 200);
             setOptions(QStringLiteral("ifspxfjf=0"));
         },
         "65.5", "10", "30/200/-/0/普通会员"},
        {"below the threshold",
         [&] {
             addDiscountMember(kCard, 30, 200);
             t.exec(QStringLiteral("update jfje set jfje=1000"));
         },
         "65.5", "10", "30/265.5/-/0/普通会员"},
        {"stored value earning at recharge",
         [&] {
             addStoredMember(kCard, 100);
             setOptions(QStringLiteral("cxjfsz='1'"));
         },
         "65.5", "10", "0/0/34.5/0/普通会员"},
        {"carry-over",
         [&] {
             addDiscountMember(kCard);
             t.exec(QStringLiteral("update hyxx set syje=7"));
             setOptions(QStringLiteral("lijf=1"));
         },
         "65.5", "10", "13/65.5/-/2/普通会员"},
        {"level moved up",
         [&] { addDiscountMember(kCard, 80, 0, QStringLiteral("普通"), true, QStringLiteral("01")); }, "65.5", "1",
         "115/65.5/-/0/银卡"},
    };
    // Left joins keep one row whichever card table the member uses; the missing side reads as "-".
    const QString figures = QStringLiteral(
        "select a.hyjf,a.hyje,a.knje,a.syje,a.kmc,b.jf,b.ljje,b.kid,c.dqje,c.ljje,c.zhlj from hyxx a"
        " left join hyzkk b on b.hykh=a.hykh left join hyczk c on c.hykh=a.hykh where a.hykh=?");
    for (const Case& c : cases) {
        // Every case clears the members and sales and resets the three options and jfje before its
        // own setUp, so no case inherits another's figures.
        for (const char* table : {"hyxx", "hyzkk", "hyczk", "xfxx", "xfsp", "xfbd"})
            t.exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        setOptions(QStringLiteral("ifspxfjf=1,cxjfsz='0',lijf=0"));
        t.exec(QStringLiteral("update jfje set jfje=0"));
        c.setUp();
        SaleEntry entry = eligible25();
        addLine(entry, QStringLiteral("3001"), 2);
        const QString before = row(figures, {kCard});
        const SaleResult sale = settle(entry, kCard, c.amount, c.rate);
        ASSERT_TRUE(sale.outcome) << c.name << sale.outcome.displayText();
        EXPECT_EQ(row(QStringLiteral("select hyjf,hyje,knje,syje,kmc from hyxx where hykh=?"), {kCard}), c.afterSale)
            << c.name;
        ASSERT_TRUE(DeleteSale(t.db(), sale.saleId)) << c.name;
        // Deleting restores every figure read before the sale and leaves no xfbd row.
        EXPECT_EQ(row(figures, {kCard}), before) << c.name;
        EXPECT_EQ(t.count(QStringLiteral("xfbd")), 0) << c.name;
    }
}

// Points the sale earned were spent on gifts: the deletion says how far the
// points fall and goes ahead only for those figures; a card balance is never
// taken below zero.
TEST_F(Settlement, DeletingASaleWhoseEarningsWereSpent) {
    addDiscountMember(kCard);
    SaleEntry entry;
    // 102 at rate 10 earns 10 points; 7 are then spent, leaving 3.
    addLine(entry, QStringLiteral("1002"), 4);  // 102: 10 points
    const SaleResult sale = settle(entry, kCard, QStringLiteral("102"));
    ASSERT_TRUE(sale.outcome);
    // 7 points exchanged for a gift.
    t.exec(QStringLiteral("update hyxx set hyjf=3"));
    t.exec(QStringLiteral("update hyzkk set jf=3"));
    const QString question = QStringLiteral("该消费所得的10分已被使用，删除后会员积分将由3分变为-7分。是否仍然删除？");
    // Deletion states the fall from 3 to −7 and refuses until it is given that same question as
    // confirmation.
    EXPECT_EQ(PlanSaleDeletion(t.db(), sale.saleId).question, question);
    EXPECT_EQ(DeleteSale(t.db(), sale.saleId).message(),
              QStringLiteral("该消费所得的10分已被使用，删除后会员积分将由3分变为-7分，请确认后再删除！"));
    // Another gift at another till after the question.
    t.exec(QStringLiteral("update hyxx set hyjf=2"));
    t.exec(QStringLiteral("update hyzkk set jf=2"));
    // A confirmation of 3 → −7 no longer matches once hyjf is 2, so it is refused and the sale and
    // its line stay. A fresh question, with hyjf 2, lets it go to −8.
    EXPECT_FALSE(DeleteSale(t.db(), sale.saleId, question));
    EXPECT_EQ(t.count(QStringLiteral("xfxx")) + t.count(QStringLiteral("xfsp")), 2);
    ASSERT_TRUE(DeleteSale(t.db(), sale.saleId, PlanSaleDeletion(t.db(), sale.saleId).question));
    EXPECT_EQ(row(QStringLiteral("select a.hyjf,a.hyje,b.jf,b.ljje from hyxx a join hyzkk b on b.hykh=a.hykh")),
              QStringLiteral("-8/0/-8/0"));

    // Paid in cash, the sale still earned a bonus of 10 on the card; the card spent it since.
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzlid,ljxf,zhje) values ('S2','消费转现金',2,100,10)"));
    // A cash sale of 102 still gives card 8002 a bonus of 10. With the card down to 4, taking the
    // 10 back would leave −6, so both the plan and the deletion refuse, and the card keeps 4.
    addStoredMember(QStringLiteral("8002"), 0, QStringLiteral("S2"));
    const SaleResult bonus = settle(entry, QStringLiteral("8002"), QStringLiteral("102"), QStringLiteral("10"),
                                    paidBy(PaymentMethods::Cash));
    ASSERT_TRUE(bonus.outcome);
    t.exec(QStringLiteral("update hyxx set knje=4 where hykh='8002'"));
    const QString refusal =
        QStringLiteral("删除该消费要扣回它所得的消费返现，卡内余额将由4元变为-6元，不能删除！请先充值。");
    EXPECT_EQ(PlanSaleDeletion(t.db(), bonus.saleId).outcome.message(), refusal);
    EXPECT_EQ(DeleteSale(t.db(), bonus.saleId).message(), refusal);
    EXPECT_EQ(number(QStringLiteral("select knje from hyxx where hykh='8002'")), 4);
}

// Sales stored before sales kept what they did are reversed by their row as
// before, except where that would hand out a bonus it cannot know of.
TEST_F(Settlement, SalesWithoutARecordAreReversedByTheirRow) {
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzlid,ljxf,zhje) values ('S2','消费转现金',2,100,10)"));
    addDiscountMember(kCard, 5, 500);
    addStoredMember(QStringLiteral("8002"), 100, QStringLiteral("S1"), 5);
    addStoredMember(QStringLiteral("8003"), 100, QStringLiteral("S2"), 5);
    t.exec(QStringLiteral("update hyxx set hyje=50 where hykh in ('8002','8003')"));
    // Sale rows written directly, with no record of what they did. 8001 loses its 5 points and 50.
    // 8002 gets back its 30 from the card, 100 → 130. 8003's scheme pays a bonus the row cannot
    // show, so its deletion is refused and its figures stay.
    t.exec(QStringLiteral("insert into xfxx (id,hykh,xfje,sdjf,xj,czk) values"
                          " ('2023010110001','8001',50,5,50,0),('2023010110002','8002',50,5,20,30),"
                          " ('2023010110003','8003',50,5,0,50)"));
    ASSERT_TRUE(DeleteSale(t.db(), QStringLiteral("2023010110001")));
    ASSERT_TRUE(DeleteSale(t.db(), QStringLiteral("2023010110002")));
    EXPECT_EQ(DeleteSale(t.db(), QStringLiteral("2023010110003")).message(),
              QStringLiteral("流水单号为2023010110003的消费没有记录当时所得的消费返现，删除后无法准确退回卡内金额，"
                             "不能删除！"));
    EXPECT_EQ(row(QStringLiteral("select hykh,hyjf,hyje,knje from hyxx order by hykh")),
              QStringLiteral("8001/0/450/- 8002/0/0/130 8003/5/50/100"));
    EXPECT_EQ(row(QStringLiteral("select id from xfxx")), QStringLiteral("2023010110003"));
}

TEST_F(Settlement, DeletedSalesKeepTheirNumbers) {
    addDiscountMember(kCard);
    const SaleResult first = settle(eligible25(), kCard, QStringLiteral("25.5"));
    const SaleResult last = settle(eligible25(), kCard, QStringLiteral("25.5"));
    // With both sales deleted, the third still takes 10003.
    ASSERT_TRUE(DeleteSale(t.db(), last.saleId));
    ASSERT_TRUE(DeleteSale(t.db(), first.saleId));
    // A printed receipt of the deleted sale never shares its number with a new one.
    EXPECT_EQ(settle(eligible25(), kCard, QStringLiteral("25.5")).saleId, QStringLiteral("2024030110003"));
}

// The settlement refuses a payment that does not pay the amount to the cent
// or takes from the card more than it holds, whoever hands it over.
TEST_F(Settlement, PaymentMustPayTheAmountFromWhatTheCardHolds) {
    addDiscountMember(kCard);
    addStoredMember(QStringLiteral("8002"), 100);
    // Five payments, each checked against the amount and the card whatever the method.
    const auto combined = [](double cash, double card) { return paidBy(PaymentMethods::Combined, cash, card); };
    const Payment byCard = paidBy(PaymentMethods::StoredValue);
    const struct {
        QString card;
        QString amount;
        Payment payment;
        const char* message;  // empty: stored
    } cases[] = {
        {kCard, "8.5", combined(0, 0), "付款合计0元与消费金额8.5元不符，不能消费！"},
        {"8002", "8.5", combined(0, 1000), "付款合计1000元与消费金额8.5元不符，不能消费！"},
        {"8002", "120", combined(10, 110), "储值卡付款110元超过卡内余额100元，不能消费！"},
        {kCard, "8.5", byCard, "折扣卡会员不能用储值卡付款！"},
        {"8002", "0.3", combined(0.1, 0.2), ""},
    };
    // The dialog is shown here, so the payments given are used as they stand. Sums are compared to
    // the cent: 0.1 + 0.2 pays 0.3. Only that last case is stored, with 0.2 taken from 100, and
    // the discount member has no knje.
    setOptions(QStringLiteral("xssfct=1"));
    for (const auto& c : cases)
        EXPECT_EQ(settle(eligible25(), c.card, c.amount, QStringLiteral("10"), c.payment).outcome.message(),
                  QString::fromUtf8(c.message))
            << c.message;
    EXPECT_EQ(row(QStringLiteral("select xj,czk from xfxx")), QStringLiteral("0.1/0.2"));
    EXPECT_EQ(row(QStringLiteral("select knje from hyxx order by hykh")), QStringLiteral("- 99.8"));
}

// Only "0" earns a stored-value member points at sales: blank or missing (a
// file adopted from the old program) earns at neither sale nor recharge.
TEST_F(Settlement, StoredValuePointsAtSalesOnlyWhenTheShopSaysSo) {
    const struct {
        QVariant setting;
        double points;
    } cases[] = {{QStringLiteral("0"), 2}, {QStringLiteral("1"), 0}, {QStringLiteral(""), 0}, {QVariant(), 0}};
    int n = 0;
    for (const auto& c : cases) {
        const QString card = QStringLiteral("900%1").arg(++n);
        addStoredMember(card, 100);
        t.exec(QStringLiteral("update njfsz set cxjfsz=?"), {c.setting});
        ASSERT_TRUE(settle(eligible25(), card, QStringLiteral("25.5")).outcome);
        EXPECT_EQ(number(QStringLiteral("select hyjf from hyxx where hykh=?"), {card}), c.points) << n;
    }
}

TEST(SaleNumbers, UpgradeMakesThemUniqueUnlessTheFileHoldsOneTwice) {
    // Skipped on a server, since it works on an SQLite file's user_version.
    if (onServer()) GTEST_SKIP() << "upgrades an SQLite file of an older layout; a server database starts at the current one";
    for (const bool twice : {false, true}) {
        TestDatabase t;
        // A plain index on id stands in for a unique one, and the file is marked as layout 4.
        t.exec(QStringLiteral("drop index xfxx_id"));
        t.exec(QStringLiteral("create index xfxx_id on xfxx (id)"));
        t.exec(QStringLiteral("insert into xfxx (id,hykh) values ('2024030110001','8001')"));
        if (twice) t.exec(QStringLiteral("insert into xfxx (id,hykh) values ('2024030110001','8002')"));
        t.exec(QStringLiteral("pragma user_version=4"));
        // The upgrade succeeds either way and reaches kSchemaVersion. With one row per id, a
        // second insert of that id is refused afterwards. With the id held twice, the insert still
        // succeeds.
        ASSERT_TRUE(UpgradeSchema(t.db())) << twice;
        EXPECT_EQ(t.scalar(QStringLiteral("pragma user_version")).toInt(), kSchemaVersion);
        EXPECT_EQ(t.db().RunSQL(QStringLiteral("insert into xfxx (id,hykh) values ('2024030110001','8003')")), twice)
            << twice;
    }
}
