/*
 * Tests the functions for reminder settings, sale options, the SMS account and data clearing, and
 * the TFrmQTSZ page that loads and saves them. These settings live in the single-row tables srtx,
 * mrtx, njfsz and sms_pz, which the save functions create when absent. Saving the birthday lead
 * time also rewrites the text of the birthday reminders in tx. ClearData removes the chosen kinds
 * of data as one unit, and its date ranges take in the whole end day. Page tests answer
 * confirmations through the prompter.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSpinBox>

#include "core/shop_settings.h"
#include "settings/TFrmQTSZ.h"
#include "settings/other_settings.h"
#include "support/test_db.h"
#include "widgets/date_field.h"

namespace {

// Adds two rows with a birthday text and one with another text, so renaming can be seen touching
// only the birthday rows.
void addBirthdayReminders(TestDatabase& t) {
    t.exec(QStringLiteral("insert into tx (hykh,txfs,txsjmc) values ('8001',5,'生日前7天')"));
    t.exec(QStringLiteral("insert into tx (hykh,txfs,txsjmc) values ('8002',5,'生日前7天')"));
    t.exec(QStringLiteral("insert into tx (hykh,txfs,txsjmc) values ('8003',1,'每天')"));
}

// Joins the texts in id order, separated by "|" as the expectations show.
QString reminderTexts(TestDatabase& t) {
    return t.joined(QStringLiteral("select txsjmc from tx order by id"));
}

}  // namespace

// Each case uses a fresh database. A lead time of 3 gives "生日前3天", and 0 gives "生日当天". Switching
// the reminder off leaves the texts as inserted.
TEST(OtherSettings, BirthdayLeadTimeRenamesBirthdayReminders) {
    const struct {
        const char* name;
        ReminderSettings settings;
        const char* zt;
        int days;
        const char* texts;
    } cases[] = {
        {"three days", {true, 3, true}, "1", 3, "生日前3天|生日前3天|每天"},
        {"on the day", {true, 0, false}, "1", 0, "生日当天|生日当天|每天"},
        {"off leaves the texts", {false, 9, false}, "0", 0, "生日前7天|生日前7天|每天"},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        addBirthdayReminders(t);
        ASSERT_TRUE(SaveReminderSettings(t.db(), c.settings)) << c.name;
        EXPECT_EQ(t.scalar(QStringLiteral("select zt from srtx")).toString(), QString::fromUtf8(c.zt))
            << c.name;
        // When the reminder is off, the stored lead time is 0 whatever was given, here 9.
        EXPECT_EQ(t.scalar(QStringLiteral("select srtx from srtx")).toInt(), c.days) << c.name;
        // mrtx follows the third field, dailyWindow.
        EXPECT_EQ(t.scalar(QStringLiteral("select mrtx from mrtx")).toInt(), c.settings.dailyWindow ? 1 : 0)
            << c.name;
        EXPECT_EQ(reminderTexts(t), QString::fromUtf8(c.texts)) << c.name;
        // Saving never adds a second srtx row.
        EXPECT_EQ(t.count(QStringLiteral("srtx")), 1);
    }
}

TEST(OtherSettings, SingleRowSettingsAreCreatedWhenMissing) {
    TestDatabase t;
    for (const char* table : {"srtx", "mrtx", "sms_pz", "njfsz"})
        t.exec(QStringLiteral("delete from %1").arg(table));
    // With the rows gone, loading falls back to defaults: birthday reminder off and all four sale
    // options on.
    EXPECT_FALSE(LoadReminderSettings(t.db()).birthdayOn);
    const SaleOptions defaults = LoadSaleOptions(t.db());
    EXPECT_TRUE(defaults.showPayment && defaults.carryRemainder && defaults.sellWithoutStock &&
                defaults.changeAmount);

    ASSERT_TRUE(SaveReminderSettings(t.db(), {true, 2, true}));
    ASSERT_TRUE(SaveSaleOptions(t.db(), {true, false, false, true}));
    // The user and password are stored trimmed, but the quote inside the password is kept.
    ASSERT_TRUE(SaveSmsAccount(
        t.db(), {QStringLiteral(" shop "), QStringLiteral("pa'ss "), QStringLiteral("01"), QString()}));
    // Each save creates exactly one row in its table.
    for (const char* table : {"srtx", "mrtx", "sms_pz", "njfsz"})
        EXPECT_EQ(t.count(QLatin1String(table)), 1) << table;

    const SaleOptions o = LoadSaleOptions(t.db());
    EXPECT_TRUE(o.showPayment);
    EXPECT_FALSE(o.carryRemainder);
    EXPECT_FALSE(o.sellWithoutStock);
    EXPECT_TRUE(o.changeAmount);
    const SmsAccount a = LoadSmsAccount(t.db());
    EXPECT_EQ(a.user, QStringLiteral("shop"));
    EXPECT_EQ(a.password, QStringLiteral("pa'ss"));
    EXPECT_EQ(a.businessCode, QStringLiteral("01"));
    const ReminderSettings r = LoadReminderSettings(t.db());
    EXPECT_TRUE(r.birthdayOn && r.dailyWindow);
    EXPECT_EQ(r.birthdayDays, 2);
}

TEST(OtherSettings, SaleOptionsLeaveThePointsSettingsAlone) {
    TestDatabase t;
    t.exec(QStringLiteral("update njfsz set cxjfsz='1',ifspxfjf=1,qyjsrjf=1,jsrjf=5"));
    ASSERT_TRUE(SaveSaleOptions(t.db(), {false, false, false, false}));
    // SaveSaleOptions writes only the last four columns. "11150000" reads as cxjfsz 1, ifspxfjf 1,
    // qyjsrjf 1 and jsrjf 5, all kept from the update above, followed by four zeros.
    EXPECT_EQ(t.joined(QStringLiteral("select cxjfsz,ifspxfjf,qyjsrjf,jsrjf,xssfct,lijf,sfyxxs,yxxgxfje from njfsz"), {}),
              QStringLiteral("11150000"));
}

namespace {

// Two members with cards of both kinds, sales around the end of May and
// exchanges, so that each clearing option shows what it removes and keeps.
void addClearingFixture(TestDatabase& t) {
    // Member 8001 has 120 points and 8002 has 40, so the total checked later is 160. 8002's knje
    // and dqje of 250 show what clearing points keeps.
    t.exec(QStringLiteral("insert into hyxx (hykh,klx,hyjf,hyje,knje) values ('8001','0',120,900,0)"));
    t.exec(QStringLiteral("insert into hyxx (hykh,klx,hyjf,hyje,knje) values ('8002','1',40,300,250)"));
    t.exec(QStringLiteral("insert into hyzkk (hykh,jf,ljje) values ('8001',120,900)"));
    t.exec(QStringLiteral("insert into hyczk (hykh,dqje,ljje,zhlj) values ('8002',250,300,20)"));
    // The six sales straddle the May bounds: the last second of April, the first and last seconds
    // of May, 1 June with no time, 1 June at midnight, and 1 June in the morning.
    const char* sales[][2] = {{"S0430", "2026-04-30 23:59:59"},  {"S0501", "2026-05-01 00:00:00"},
                              {"S0531", "2026-05-31 23:59:59"},  {"S0601", "2026-06-01"},
                              {"S0601M", "2026-06-01 00:00:00"}, {"S0601L", "2026-06-01 09:15:00"}};
    // Each sale gets two xfsp lines, giving twelve in all.
    for (const auto& s : sales) {
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje) values (?,'8001',?,10)"),
               {QString::fromUtf8(s[0]), QString::fromUtf8(s[1])});
        t.exec(QStringLiteral("insert into xfsp (xfid,hykh,spid,sl) values (?,'8001','1001',1)"),
               {QString::fromUtf8(s[0])});
        t.exec(QStringLiteral("insert into xfsp (xfid,hykh,spid,sl) values (?,'8001','1002',2)"),
               {QString::fromUtf8(s[0])});
    }
    // One exchange falls inside May and one in June.
    t.exec(
        QStringLiteral("insert into dhspjl (hykh,spbh,dhrq,sl,dhjf) values ('8001','G1','2026-05-10',1,50)"));
    t.exec(
        QStringLiteral("insert into dhspjl (hykh,spbh,dhrq,sl,dhjf) values ('8001','G1','2026-06-02',1,50)"));
    // Adds one row each to sp and dhsp, so clearing shows as a count of 0.
    t.exec(QStringLiteral("insert into sp (id,spmc) values ('1001','可乐')"));
    t.exec(QStringLiteral("insert into dhsp (id,spmc) values ('G1','雨伞')"));
}

QString remaining(TestDatabase& t, const QString& sql) {
    return t.scalar(sql).toString();
}

}  // namespace

TEST(OtherSettings, ClearingAMayRangeTakesTheWholeEndDayAndTheLinesWithIt) {
    TestDatabase t;
    addClearingFixture(t);
    ClearOptions o;
    o.sales = true;
    o.salesFrom = QDate(2026, 5, 1);
    o.salesTo = QDate(2026, 5, 31);
    // Four sales and their eight lines go, leaving S0430 and S0601L with four lines.
    ASSERT_TRUE(ClearData(t.db(), o));
    // The end bound is the midnight after 31 May, inclusive: sales dated 1 June
    // without a time of day, or at that midnight, go too.
    EXPECT_EQ(t.joined(QStringLiteral("select id from xfxx order by id"), {}, QStringLiteral(",")),
              QStringLiteral("S0430,S0601L"));
    EXPECT_EQ(t.joined(QStringLiteral("select distinct xfid from xfsp order by xfid"), {}, QStringLiteral(",")),
              QStringLiteral("S0430,S0601L"));
    EXPECT_EQ(t.count(QStringLiteral("xfsp")), 4);
    // Exchanges, goods and points are untouched because their options are off.
    EXPECT_EQ(t.count(QStringLiteral("dhspjl")), 2);
    EXPECT_EQ(t.count(QStringLiteral("sp")), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("select sum(hyjf) from hyxx")).toDouble(), 160.0);
}

TEST(OtherSettings, ClearingPointsKeepsCardBalances) {
    TestDatabase t;
    addClearingFixture(t);
    ClearOptions o;
    o.points = true;
    o.goods = true;
    o.exchangeGoods = true;
    o.exchanges = true;
    o.exchangesFrom = QDate(2026, 5, 1);
    o.exchangesTo = QDate(2026, 5, 31);
    ASSERT_TRUE(ClearData(t.db(), o));
    // Points and hyje drop to 0 for both members, while 8002's knje of 250 stays. Columns are
    // joined with ":" and rows with "|".
    EXPECT_EQ(t.joined(QStringLiteral("select hykh,hyjf,hyje,knje from hyxx order by hykh")),
              QStringLiteral("8001:0:0:0|8002:0:0:250"));
    EXPECT_EQ(t.joined(QStringLiteral("select jf,ljje from hyzkk")), QStringLiteral("0:0"));
    // hyczk keeps dqje at 250 but loses ljje.
    EXPECT_EQ(t.joined(QStringLiteral("select dqje,ljje from hyczk")), QStringLiteral("250:0"));
    EXPECT_EQ(t.count(QStringLiteral("sp")), 0);
    EXPECT_EQ(t.count(QStringLiteral("dhsp")), 0);
    // Only the May exchange is removed.
    EXPECT_EQ(remaining(t, QStringLiteral("select dhrq from dhspjl")), QStringLiteral("2026-06-02"));
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 6) << "sales are cleared only when asked";
}

TEST(OtherSettings, ClearingIsAllOrNothing) {
    TestDatabase t;
    addClearingFixture(t);
    // Dropping dhspjl makes the exchange step fail.
    t.exec(QStringLiteral("drop table dhspjl"));  // the last step fails
    ClearOptions o;
    o.goods = true;
    o.points = true;
    o.exchanges = true;
    o.exchangesFrom = o.exchangesTo = QDate(2026, 5, 10);
    const Outcome outcome = ClearData(t.db(), o);
    // The failure is reported as DbError, and the goods row and the 160 points remain, so no
    // step's effect survives.
    EXPECT_EQ(outcome.kind(), Outcome::Kind::DbError);
    EXPECT_EQ(t.count(QStringLiteral("sp")), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("select sum(hyjf) from hyxx")).toDouble(), 160.0);
}

TEST(OtherSettingsPage, LoadsSavesAndAsksBeforeClearing) {
    TestDatabase t;
    addClearingFixture(t);
    addBirthdayReminders(t);
    TFrmQTSZ page(t.ctx(), nullptr);
    auto* birthdayOn = page.findChild<QCheckBox*>(QStringLiteral("chkBirthdayOn"));
    auto* days = page.findChild<QSpinBox*>(QStringLiteral("spnBirthdayDays"));
    auto* carry = page.findChild<QCheckBox*>(QStringLiteral("chkCarryRemainder"));
    auto* clearGoods = page.findChild<QCheckBox*>(QStringLiteral("chkClearGoods"));
    auto* clearSales = page.findChild<QCheckBox*>(QStringLiteral("chkClearSales"));
    auto* salesFrom = page.findChild<DateField*>(QStringLiteral("dateSalesFrom"));
    ASSERT_TRUE(birthdayOn && days && carry && clearGoods && clearSales && salesFrom);
    // The controls start from the settings stored in a fresh TestDatabase.
    EXPECT_TRUE(birthdayOn->isChecked());
    EXPECT_EQ(days->value(), 3);
    EXPECT_FALSE(carry->isChecked());

    days->setValue(0);
    // Saving a lead time of 0 shows 修改成功 under 正确 and renames both birthday rows.
    page.saveReminders();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("修改成功"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("正确"));
    EXPECT_EQ(reminderTexts(t), QStringLiteral("生日当天|生日当天|每天"));

    carry->setChecked(true);
    page.saveSaleOptions();
    // chkCarryRemainder is stored in njfsz.lijf.
    EXPECT_EQ(t.scalar(QStringLiteral("select lijf from njfsz")).toInt(), 1);

    // The sales start date is enabled only while chkClearSales is ticked.
    EXPECT_FALSE(salesFrom->isEnabled());
    clearSales->setChecked(true);
    EXPECT_TRUE(salesFrom->isEnabled());
    clearSales->setChecked(false);

    clearGoods->setChecked(true);
    // A "no" answer clears nothing. A "yes" answer clears only the goods, so all six sales stay.
    t.prompter().answer({false});
    page.clearData();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("是否确定要清除您选中的？"));
    EXPECT_EQ(t.count(QStringLiteral("sp")), 1);
    t.prompter().answer({true});
    page.clearData();
    EXPECT_EQ(t.count(QStringLiteral("sp")), 0);
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 6);
}
