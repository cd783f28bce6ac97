/*
 * Checks the points settings: validation of the rate text, saving the settings page as points
 * rules plus switches, the rates dialog's add, modify and delete keeping a single default, and
 * both pages driven through their widgets. pageWith builds settings with only rate and threshold
 * set. rules renders the stored rules as text, with a trailing star marking the default. A fresh
 * TestDatabase holds one rule of 1 marked default, a threshold of 0 and cxjfsz of "0".
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "points/TFrmJFSZ.h"
#include "points/TFrmXFJF.h"
#include "core/shop_settings.h"
#include "support/test_db.h"

namespace {

// The threshold defaults to "0" so a caller that only cares about the rate passes a valid one.
PointsSettings pageWith(const QString& rate, const QString& threshold = QStringLiteral("0")) {
    PointsSettings s;
    s.rate = rate;
    s.threshold = threshold;
    return s;
}

QStringList rules(TestDatabase& t) {
    QStringList out;
    for (const SqlRow r : LoadPointsRules(t.db()))
        out << QString::number(r.number(QStringLiteral("jf"))) + (r.flag(QStringLiteral("mr")) ? "*" : "");
    return out;
}

}  // namespace

TEST(PointsRules, RateMustBeAPositiveWholeNumber) {
    const struct {
        const char* text;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"", "积分不能为空"},
        {"  ", "积分不能为空"},
        {"0", "消费多少元积一分必须是大于0的整数"},
        {"0.5", "消费多少元积一分必须是大于0的整数"},
        {"1.5", "消费多少元积一分必须是大于0的整数"},
        {"-3", "消费多少元积一分必须是大于0的整数"},
        {".", "消费多少元积一分必须是大于0的整数"},
        {"1", nullptr},
        {" 20 ", nullptr},
        {"20.0", nullptr},
    };
    for (const auto& c : cases) {
        const auto message = CheckRate(QString::fromUtf8(c.text));
        if (c.message)
            EXPECT_EQ(message.value_or(QString()), QString::fromUtf8(c.message)) << c.text;
        else
            EXPECT_FALSE(message) << c.text;
    }
}

TEST(PointsRules, ANewRateBecomesTheOnlyDefaultAndTheOldOneStays) {
    TestDatabase t;
    const PointsSettings loaded = LoadPointsSettings(t.db());
    EXPECT_EQ(loaded.rate, QStringLiteral("1"));
    // The loaded settings are passed in for comparison. A changed rate adds a new default rule and
    // keeps the old one unmarked, giving "20*" then "1".
    ASSERT_TRUE(SavePointsSettings(t.db(), pageWith(QStringLiteral("20")), loaded));
    EXPECT_EQ(rules(t), (QStringList{"20*", "1"}));

    // Saved again unchanged: no further rule.
    const PointsSettings again = LoadPointsSettings(t.db());
    EXPECT_EQ(again.rate, QStringLiteral("20"));
    // Saving the rate that was loaded adds no row, so the count stays at two.
    ASSERT_TRUE(SavePointsSettings(t.db(), pageWith(QStringLiteral("20")), again));
    EXPECT_EQ(t.count(QStringLiteral("jf")), 2);
}

TEST(PointsRules, PageSaveWritesThresholdAndSwitchesInOneGo) {
    TestDatabase t;
    PointsSettings in = pageWith(QStringLiteral("1"), QStringLiteral("500"));
    in.storedValueMode = 1;
    in.introducerPoints = true;
    in.introducerPointsValue = 15;
    // The rate is unchanged at 1, so no rule is added, while the threshold and all three switches
    // are written in one save.
    ASSERT_TRUE(SavePointsSettings(t.db(), in, LoadPointsSettings(t.db())));
    const PointsSettings out = LoadPointsSettings(t.db());
    EXPECT_EQ(out.threshold, QStringLiteral("500"));
    EXPECT_EQ(out.storedValueMode, 1);
    EXPECT_TRUE(out.introducerPoints);
    EXPECT_EQ(out.introducerPointsValue, 15);
    EXPECT_EQ(t.count(QStringLiteral("jf")), 1);
}

TEST(PointsRules, RefusedPageSaveStoresNothing) {
    TestDatabase t;
    const PointsSettings loaded = LoadPointsSettings(t.db());
    PointsSettings in = pageWith(QStringLiteral("0"), QStringLiteral("300"));
    in.storedValueMode = 1;
    // The zero rate is refused before anything is written, even though storedValueMode was also
    // changed.
    const Outcome o = SavePointsSettings(t.db(), in, loaded);
    EXPECT_EQ(o.message(), QStringLiteral("消费多少元积一分必须是大于0的整数"));
    in.rate = QStringLiteral("1");
    // Once the rate passes, the threshold is checked and refused with its own message.
    in.threshold = QStringLiteral("abc");
    EXPECT_EQ(SavePointsSettings(t.db(), in, loaded).message(),
              QStringLiteral("累计消费金额必须是不小于0的数字"));
    // Neither refused save touched the rules, the threshold in jfje or cxjfsz in njfsz.
    EXPECT_EQ(rules(t), QStringList{"1*"});
    EXPECT_EQ(t.scalar(QStringLiteral("select jfje from jfje")).toDouble(), 0.0);
    EXPECT_EQ(t.scalar(QStringLiteral("select cxjfsz from njfsz")).toString(), QStringLiteral("0"));
}

TEST(PointsRules, SwitchingGoodsPointsOffKeepsRateAndThreshold) {
    TestDatabase t;
    // With goods points off, the rate and threshold are neither checked nor stored, so "0" passes.
    PointsSettings in = pageWith(QStringLiteral("0"), QStringLiteral("999"));  // ignored while off
    in.goodsPoints = false;
    in.introducerPoints = true;
    ASSERT_TRUE(SavePointsSettings(t.db(), in, LoadPointsSettings(t.db())));
    EXPECT_EQ(rules(t), QStringList{"1*"});
    EXPECT_EQ(t.scalar(QStringLiteral("select jfje from jfje")).toDouble(), 0.0);
    // The two columns are joined with no separator, so "00" means each of them holds 0.
    EXPECT_EQ(t.joined(QStringLiteral("select ifspxfjf,qyjsrjf from njfsz"), {}), QStringLiteral("00"));
}

TEST(PointsRules, RatesDialogKeepsOneDefault) {
    TestDatabase t;
    // The seeded default rule, kept to be unmarked and then deleted later.
    const qint64 first = t.scalar(QStringLiteral("select id from jf")).toLongLong();
    const struct {
        const char* rate;
        bool isDefault;
        const char* message;
    } adds[] = {
        {"5", true, "已经存在默认积分，请先修改"},  // the default check comes first
        {"", true, "已经存在默认积分，请先修改"},
        {"", false, "积分不能为空"},
        {"2.5", false, "消费多少元积一分必须是大于0的整数"},
        {"5", false, nullptr},
    };
    // The default check comes before rate validation, so even an empty rate marked default gets
    // the default message. Only the last add stores a row.
    for (const auto& a : adds) {
        const Outcome o = AddPointsRule(t.db(), QString::fromUtf8(a.rate), a.isDefault);
        EXPECT_EQ(o.message(), a.message ? QString::fromUtf8(a.message) : QString()) << a.rate;
    }
    EXPECT_EQ(rules(t), (QStringList{"1*", "5"}));

    const qint64 second = t.scalar(QStringLiteral("select id from jf where jf=5")).toLongLong();
    // A second rule cannot become default while another one is. The old default must be unmarked
    // first, which the next two calls do.
    EXPECT_EQ(ModifyPointsRule(t.db(), second, QStringLiteral("5"), true).message(),
              QStringLiteral("已经存在默认积分，请先修改"));
    ASSERT_TRUE(ModifyPointsRule(t.db(), first, QStringLiteral("1"), false));
    ASSERT_TRUE(ModifyPointsRule(t.db(), second, QStringLiteral("8"), true));
    EXPECT_EQ(rules(t), (QStringList{"8*", "1"}));
    // Deleting the former default leaves only the rule of 8, still marked.
    ASSERT_TRUE(DeletePointsRule(t.db(), first));
    EXPECT_EQ(rules(t), QStringList{"8*"});
}

TEST(PointsSettingsPage, ShowsStoredValuesAndRefusesABadRate) {
    TestDatabase t;
    t.exec(QStringLiteral("update jfje set jfje=250"));
    t.exec(QStringLiteral("update njfsz set ifspxfjf=0"));
    // The page must show the stored threshold of 250 and goods points off, with the rate edit
    // disabled while that switch is off.
    TFrmJFSZ page(t.ctx(), nullptr);
    auto* rate = page.findChild<QLineEdit*>(QStringLiteral("edtRate"));
    auto* threshold = page.findChild<QLineEdit*>(QStringLiteral("edtThreshold"));
    auto* goodsPoints = page.findChild<QCheckBox*>(QStringLiteral("chkGoodsPoints"));
    ASSERT_TRUE(rate && threshold && goodsPoints);
    EXPECT_EQ(rate->text(), QStringLiteral("1"));
    EXPECT_EQ(threshold->text(), QStringLiteral("250"));
    EXPECT_FALSE(goodsPoints->isChecked());
    EXPECT_FALSE(rate->isEnabled());

    goodsPoints->setChecked(true);
    EXPECT_TRUE(rate->isEnabled());
    rate->setText(QStringLiteral("0"));
    page.save();
    // A refused save reports under the error caption and adds no rule.
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(t.count(QStringLiteral("jf")), 1);

    rate->setText(QStringLiteral("10"));
    page.save();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("修改成功"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("正确"));
    // A valid new rate becomes the only default, and the old rule of 1 is kept.
    EXPECT_EQ(rules(t), (QStringList{"10*", "1"}));
}

TEST(PointsSettingsPage, RatesDialogAddsThroughItsGroup) {
    TestDatabase t;
    TFrmXFJF dialog(t.ctx(), nullptr);
    auto* rate = dialog.findChild<QLineEdit*>(QStringLiteral("edtAddRate"));
    auto* isDefault = dialog.findChild<QCheckBox*>(QStringLiteral("chkAddDefault"));
    ASSERT_TRUE(rate && isDefault);
    // startAdd comes before the fields are filled. saveAdd runs the same checks as AddPointsRule,
    // so a second default is refused.
    dialog.startAdd();
    rate->setText(QStringLiteral("30"));
    isDefault->setChecked(true);
    dialog.saveAdd();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("已经存在默认积分，请先修改"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    isDefault->setChecked(false);
    dialog.saveAdd();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("输入成功！"));
    EXPECT_EQ(rules(t), (QStringList{"1*", "30"}));
}
