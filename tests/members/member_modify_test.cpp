/*
 * Tests cover editing an existing member through LoadMemberForEdit and SaveMemberChanges, and
 * through the TFrmXGHY dialog built on them. Members are first added with AddMember, loaded into a
 * MemberForEdit, changed and saved. The tests then check the hyxx row, the card table that matches
 * the card kind, and the rows of other members. They also check validation order, the dialog's
 * locked fields and level fallback. A save must keep figures that another till changed after the
 * load, and it must refuse when both sides changed the same figure.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "members/TFrmXGHY.h"
#include "members/member_add_fixture.h"
#include "members/member_form.h"
#include "members/member_modify.h"

namespace {

// EXPECT instead of ASSERT lets a failed load still return a default MemberForEdit so the test
// goes on.
MemberForEdit load(TestDatabase& t, const QString& cardNo) {
    MemberForEdit m;
    EXPECT_TRUE(LoadMemberForEdit(t.db(), cardNo, m));
    return m;
}

// ASSERT in a void helper returns only from the helper, so the calling test keeps running after a
// failed add.
void addMember(TestDatabase& t, const NewMember& m) {
    ASSERT_TRUE(AddMember(t.db(), m, CashPayment(), QStringLiteral("admin"), TestMoment()));
}

}  // namespace

TEST(ModifyMember, LoadsWhatWasAdded) {
    TestDatabase t;
    AddTestSchemes(t);
    NewMember added = TestMember(CardKind::Count);
    added.details.sex = QStringLiteral("女");
    added.details.birthDate = QDate(1980, 7, 9);
    added.details.idType = QStringLiteral("学生证");
    added.details.mobile = QStringLiteral("138");
    added.details.idCardNo = QStringLiteral("ID9");
    added.card.hasExpiry = true;
    added.card.expiry = QDate(2026, 1, 31);
    added.card.autoUpgrade = true;
    added.card.remark = QStringLiteral("备注");
    addMember(t, added);

    // "1001" and the values not set above, such as password "123", points 7 and the join date,
    // come from TestMember; a count card under 十次卡 loads a balance of 10.
    const MemberForEdit m = load(t, QStringLiteral("1001"));
    EXPECT_EQ(m.kind, CardKind::Count);
    EXPECT_EQ(m.schemeName, QStringLiteral("十次卡"));
    EXPECT_EQ(m.balance, 10);
    EXPECT_EQ(m.card.password, QStringLiteral("123"));
    EXPECT_EQ(m.card.passwordAgain, QStringLiteral("123"));
    EXPECT_EQ(m.card.level, QStringLiteral("普通会员"));
    EXPECT_EQ(m.card.points, 7);
    EXPECT_TRUE(m.card.usable);
    EXPECT_TRUE(m.card.hasExpiry);
    EXPECT_EQ(m.card.expiry, QDate(2026, 1, 31));
    EXPECT_TRUE(m.card.autoUpgrade);
    EXPECT_EQ(m.card.remark, QStringLiteral("备注"));
    EXPECT_EQ(m.details.sex, QStringLiteral("女"));
    EXPECT_EQ(m.details.birthDate, QDate(1980, 7, 9));
    EXPECT_EQ(m.details.idType, QStringLiteral("学生证"));
    EXPECT_EQ(m.details.mobile, QStringLiteral("138"));
    EXPECT_EQ(m.details.joinDate, QDate(2024, 3, 1));
    EXPECT_EQ(m.details.idCardNo, QStringLiteral("ID9"));

    MemberForEdit missing;
    // An unknown card number gives an Invalid outcome, not a failure.
    EXPECT_EQ(LoadMemberForEdit(t.db(), QStringLiteral("nope"), missing).kind(), Outcome::Kind::Invalid);
}

// Each kind runs in its own database. Member "2" is a control that must stay unchanged.
TEST(ModifyMember, EachCardKindChangesOnlyItsCardRow) {
    for (CardKind kind : {CardKind::Discount, CardKind::StoredValue}) {
        TestDatabase t;
        AddTestSchemes(t);
        // Level 金卡 has id '02', so a discount card saved with that level gets kid '02'.
        t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('02','金卡',0.9,1000,99999)"));
        addMember(t, TestMember(kind, QStringLiteral("1")));
        addMember(t, TestMember(kind, QStringLiteral("2")));
        const QString cardTable =
            kind == CardKind::Discount ? QStringLiteral("hyzkk") : QStringLiteral("hyczk");
        // kzt||fdid is read before and after the save to show that member "2"'s card row is
        // untouched.
        const QString otherCard = QStringLiteral("select kzt||fdid from %1 where hykh='2'").arg(cardTable);
        const QString before = t.scalar(otherCard).toString();
        MemberForEdit m = load(t, QStringLiteral("1"));
        m.card.level = QStringLiteral("金卡");
        m.card.points = 50;
        m.card.usable = false;
        m.card.remark = QStringLiteral("it's");
        m.card.password = m.card.passwordAgain = QStringLiteral("999");
        m.details.name = QStringLiteral("O'Neil");
        ASSERT_TRUE(
            SaveMemberChanges(t.db(), m, QStringLiteral("op2"), QDateTime(QDate(2024, 5, 1), QTime(8, 0))));
        // Quotes in the name and remark are stored as typed. An unusable card is written as zxzt
        // 1, and gly takes the saving operator.
        EXPECT_EQ(t.joined(QStringLiteral("select hyxm,kmc,hyjf,zxzt,bzxx,gly from hyxx where hykh='1'"),
                           QStringLiteral("/")),
                  QStringLiteral("O'Neil/金卡/50/1/it's/op2"));
        if (kind == CardKind::Discount) {
            EXPECT_EQ(
                t.joined(QStringLiteral("select kid,kzt,jf,bz from hyzkk where hykh='1'"), QStringLiteral("/")),
                QStringLiteral("02/不可用/50/it's"));
            EXPECT_EQ(t.count(QStringLiteral("hyczk")), 0);
        } else {
            // A stored-value card keeps kid '01' and its 110 balance in dqje and knje, while the
            // new password goes to mm.
            EXPECT_EQ(t.joined(QStringLiteral("select kid,kzt,mm,dqje,bz from hyczk where hykh='1'"),
                               QStringLiteral("/")),
                      QStringLiteral("01/不可用/999/110/it's"));
            EXPECT_EQ(t.scalar(QStringLiteral("select knje from hyxx where hykh='1'")).toDouble(), 110);
            EXPECT_EQ(t.count(QStringLiteral("hyzkk")), 0);
        }
        EXPECT_EQ(t.count(QStringLiteral("hyxx"), QStringLiteral("hykh='2' and hyxm='张三' and zxzt='0'")),
                  1);
        EXPECT_EQ(t.scalar(otherCard).toString(), before);
    }
}

// A cleared mobile and an invalid QDate keep the stored values, and a member that never had a
// birth date keeps csrq null.
TEST(ModifyMember, EmptiedOptionalFieldsKeepTheStoredValues) {
    TestDatabase t;
    NewMember added = TestMember(CardKind::Discount);
    added.details.mobile = QStringLiteral("13800000000");
    added.details.birthDate = QDate(1990, 1, 2);
    addMember(t, added);
    addMember(t, TestMember(CardKind::Discount, QStringLiteral("2")));
    MemberForEdit m = load(t, QStringLiteral("1001"));
    m.details.mobile.clear();
    m.details.birthDate = QDate();
    ASSERT_TRUE(SaveMemberChanges(t.db(), m, QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(t.joined(QStringLiteral("select yddh,csrq from hyxx where hykh='1001'"), QStringLiteral("/")),
              QStringLiteral("13800000000/1990-01-02"));
    MemberForEdit other = load(t, QStringLiteral("2"));
    ASSERT_TRUE(SaveMemberChanges(t.db(), other, QStringLiteral("admin"), TestMoment()));
    EXPECT_TRUE(t.scalar(QStringLiteral("select csrq from hyxx where hykh='2'")).isNull());
}

// A name of one space counts as empty, and the name check comes before the password check; a
// refused save writes nothing, so hyxm stays '张三'.
TEST(ModifyMember, ValidationsInOrder) {
    TestDatabase t;
    AddTestSchemes(t);
    addMember(t, TestMember(CardKind::StoredValue));
    MemberForEdit m = load(t, QStringLiteral("1001"));
    m.details.name = QStringLiteral(" ");
    m.card.passwordAgain = QStringLiteral("x");
    EXPECT_EQ(SaveMemberChanges(t.db(), m, QStringLiteral("admin"), TestMoment()).message(),
              QStringLiteral("会员姓名不能为空！"));
    m.details.name = QStringLiteral("李");
    EXPECT_EQ(SaveMemberChanges(t.db(), m, QStringLiteral("admin"), TestMoment()).message(),
              QStringLiteral("密码不一致！"));
    EXPECT_EQ(t.count(QStringLiteral("hyxx"), QStringLiteral("hyxm='张三'")), 1);
}

// The card number, kind and scheme are locked, the amount field shows the balance of 110, and
// there is no introducer field.
TEST(ModifyMemberWindow, OpensOnTheMembersLevelOrTheFirstAndSaves) {
    TestDatabase t;
    AddTestSchemes(t);
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('02','金卡',0.9,1000,99999)"));
    NewMember added = TestMember(CardKind::StoredValue);
    added.card.level = QStringLiteral("金卡");
    addMember(t, added);

    {
        TFrmXGHY dialog(t.ctx(), QStringLiteral("1001"));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改会员"));
        EXPECT_EQ(t.session().EditedMemberLevel, QStringLiteral("金卡"));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("level"))->currentText(),
                  QStringLiteral("金卡"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("levelRate"))->text(), QStringLiteral("0.9折"));
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("cardNo"))->isReadOnly());
        EXPECT_FALSE(dialog.findChild<QComboBox*>(QStringLiteral("cardKind"))->isEnabled());
        QComboBox* scheme = dialog.findChild<QComboBox*>(QStringLiteral("scheme"));
        EXPECT_FALSE(scheme->isEnabled());
        EXPECT_EQ(scheme->count(), 1);
        EXPECT_EQ(scheme->currentText(), QStringLiteral("存100送10"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("amount"))->text(), QStringLiteral("110"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("introducer")), nullptr);
    }

    // With the stored level gone from the list, the level combo falls back to '普通会员', and saving
    // writes that level back.
    t.exec(QStringLiteral("update hyxx set kmc='已删除的级别'"));
    TFrmXGHY dialog(t.ctx(), QStringLiteral("1001"));
    dialog.show();
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("level"))->currentText(),
              QStringLiteral("普通会员"));
    dialog.findChild<QLineEdit*>(QStringLiteral("memberName"))->setText(QStringLiteral("张三丰"));
    // Reset so that exactly this one save is counted.
    t.session().Saved = 0;
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("正确"));
    EXPECT_EQ(t.session().Saved, 1);
    EXPECT_EQ(t.session().LastMemberCardNo, QStringLiteral("1001"));
    // xmjm is written from the new name: '张三丰' gives 'ZSF'.
    EXPECT_EQ(t.joined(QStringLiteral("select hyxm,kmc,xmjm from hyxx"), QStringLiteral("/")),
              QStringLiteral("张三丰/普通会员/ZSF"));
}

// Till A opens 修改会员 while till B recharges and earns points.
TEST(ModifyMember, ASaveKeepsWhatAnotherTillChangedMeanwhile) {
    TestDatabase t;
    addMember(t, TestMember(CardKind::Discount));
    t.exec(QStringLiteral("update hyxx set hyjf=10 where hykh='1001'"));
    t.exec(QStringLiteral("update hyzkk set jf=10 where hykh='1001'"));
    // The loaded copy holds points 10; the two updates after it play the other till raising points
    // to 20.
    const MemberForEdit shown = load(t, QStringLiteral("1001"));
    t.exec(QStringLiteral("update hyxx set hyjf=20 where hykh='1001'"));
    t.exec(QStringLiteral("update hyzkk set jf=20 where hykh='1001'"));

    // Only the mobile changed, so the save keeps the 20 written meanwhile instead of the 10 it
    // loaded.
    MemberForEdit phoneOnly = shown;
    phoneOnly.details.mobile = QStringLiteral("13900000000");
    ASSERT_TRUE(SaveMemberChanges(t.db(), phoneOnly, QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(t.joined(QStringLiteral("select yddh,hyjf from hyxx"), QStringLiteral("/")),
              QStringLiteral("13900000000/20"));
    EXPECT_EQ(t.scalar(QStringLiteral("select jf from hyzkk")).toDouble(), 20);

    // A figure the operator changed, changed meanwhile elsewhere too: nothing is written.
    MemberForEdit points = shown;
    // Points went from 10 to 15 here and from 10 to 20 elsewhere, so the whole save is refused,
    // including the mobile and usable changes.
    points.card.points = 15;
    points.card.usable = false;
    points.details.mobile = QStringLiteral("137");
    EXPECT_EQ(SaveMemberChanges(t.db(), points, QStringLiteral("admin"), TestMoment()).message(),
              QStringLiteral("会员积分已被其他操作修改，请重新打开后再修改！"));
    EXPECT_EQ(t.joined(QStringLiteral("select yddh,hyjf,zxzt from hyxx"), QStringLiteral("/")),
              QStringLiteral("13900000000/20/0"));

    // Changed only here: written to the member and its card.
    MemberForEdit state = load(t, QStringLiteral("1001"));
    state.card.usable = false;
    state.card.points = 25;
    ASSERT_TRUE(SaveMemberChanges(t.db(), state, QStringLiteral("admin"), TestMoment()));
    EXPECT_EQ(t.joined(QStringLiteral("select hyjf,zxzt from hyxx"), QStringLiteral("/")), QStringLiteral("25/1"));
    EXPECT_EQ(t.joined(QStringLiteral("select jf,kzt from hyzkk"), QStringLiteral("/")), QStringLiteral("25/不可用"));
}
