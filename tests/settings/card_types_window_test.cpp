/*
 * Exercises the card-types page TFrmHYKSZ through its level and scheme buttons and the dialogs
 * they open. The page hands each dialog to its showDialog hook, and each test's lambda plays the
 * user there: it types, presses Enter and saves or closes. Once the button click returns, the test
 * checks the page's grids, the rows in TestDatabase, the messages the prompter recorded and the
 * session's Saved value. The small helpers find named child widgets, click buttons and read a grid
 * column in display order.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "settings/TFrmHYKSZ.h"
#include "settings/TFrmJCKSZ.h"
#include "settings/TFrmZKKSZ.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// Records a non-fatal failure that names the widget when it is missing, but still returns the
// pointer, so the test keeps running and the missing name appears in the output.
template <typename T>
T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
}

void Click(QWidget& parent, const char* name) {
    QTest::mouseClick(Child<QPushButton>(parent, name), Qt::LeftButton);
}

// Walks the rows in the grid's current order and maps each one through sourceRow before reading,
// so the list follows the grid's sorting and filtering rather than the model's storage order.
QStringList Column(const DataGrid* grid, const QString& field) {
    QStringList values;
    for (int r = 0; r < grid->rowCount(); ++r)
        values << grid->displayText(grid->sourceRow(r), grid->columnIndex(field));
    return values;
}

}  // namespace

// The fresh database already holds one level, 普通会员 with rate 1, which is why the grid ends with
// two rows after one add.
TEST(CardTypesPage, AddsALevelTypedIntoItsDialog) {
    TestDatabase t;
    TFrmHYKSZ page(t.ctx(), nullptr);
    page.show();
    int shown = 0;
    // The lambda runs while the page is handling btnLevelAdd, so everything checked inside it sees
    // the dialog's live state; the page's follow-up (notice, reload) is checked after Click
    // returns.
    page.showDialog = [&](QDialog& d) {
        ++shown;
        // A reference dynamic_cast throws std::bad_cast on a different dialog class, so this line
        // also checks that btnLevelAdd opens a TFrmZKKSZ.
        auto& dialog = dynamic_cast<TFrmZKKSZ&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("折扣卡设置"));
        EXPECT_EQ(Child<QLineEdit>(d, "edtRate")->text(), QStringLiteral("1.00"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtId"), QStringLiteral("02"));
        QTest::keyClick(Child<QLineEdit>(d, "edtId"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "edtName")) << "Enter moves to the next field";
        Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("金卡"));
        QLineEdit* rate = Child<QLineEdit>(d, "edtRate");
        rate->clear();
        // The keys arrive one at a time through the rate field's input checks: 0, . and 8 are
        // kept, while the second point and the x are dropped, leaving 0.8.
        QTest::keyClicks(rate, QStringLiteral("0..8x"));  // a second point and letters are refused
        EXPECT_EQ(rate->text(), QStringLiteral("0.8"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtFrom"), QStringLiteral("100"));
        // Saving with the end of the range empty is refused and keeps the dialog open.
        Click(d, "btnSave");
        // A refused save reports its reason through the prompter with the error caption, and
        // result() staying 0 shows that the dialog was not accepted.
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("折扣区间不能为空"));
        EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
        EXPECT_EQ(d.result(), 0);
        QTest::keyClicks(Child<QLineEdit>(d, "edtTo"), QStringLiteral("500"));
        // Calling save() directly rather than clicking must still lead the page to show the
        // success notice, set Saved to 1 and reload the grid.
        dialog.save();
    };
    Click(page, "btnLevelAdd");
    // Still 1 even though the first save was refused, because the refusal keeps the same dialog
    // open and does not reopen it.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("输入成功！"));
    EXPECT_EQ(t.session().Saved, 1);
    EXPECT_EQ(Column(page.levelGrid(), QStringLiteral("kmc")),
              (QStringList{QStringLiteral("普通会员"), QStringLiteral("金卡")}));
    // The default level's stored rate 1 is shown as "1", not as the dialog's "1.00".
    EXPECT_EQ(Column(page.levelGrid(), QStringLiteral("zkl")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0.8")}));
}

// TFrmJCKSZ keeps one panel per scheme kind in the kindPanels stack; a new scheme starts on panel
// 0, and choosing CountCard switches it to panel 2.
TEST(CardTypesPage, SchemeDialogShowsThePanelOfItsKindAndAddsACountCard) {
    TestDatabase t;
    TFrmHYKSZ page(t.ctx(), nullptr);
    page.show();
    page.showDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TFrmJCKSZ&>(d);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("储值卡设置"));
        auto* panels = Child<QStackedWidget>(d, "kindPanels");
        EXPECT_EQ(panels->currentIndex(), 0);
        dialog.chooseKind(SchemeKind::CountCard);
        EXPECT_EQ(panels->currentIndex(), 2);
        QTest::keyClicks(Child<QLineEdit>(d, "edtId"), QStringLiteral("J1"));
        Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("十次卡"));
        // Enter from the kind goes to the first field of the panel shown.
        QTest::keyClick(Child<QComboBox>(d, "cmbKind"), Qt::Key_Return);
        QLineEdit* price = Child<QLineEdit>(d, "edtPackagePrice");
        EXPECT_EQ(d.focusWidget(), price);
        price->setText(QStringLiteral("200"));
        Child<QLineEdit>(d, "edtPackageUses")->setText(QStringLiteral("25"));
        Click(d, "btnSave");
    };
    Click(page, "btnSchemeAdd");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("输入成功！"));
    // The shuoming text is built from the two package fields, 200 and 25.
    EXPECT_EQ(Column(page.schemeGrid(), QStringLiteral("shuoming")),
              QStringList{QStringLiteral("交费 200元可消费 25次")});
}

// The stored scheme has yhzlid 1 and yhl '1.2'; the dialog shows that value as 120 and stores 150
// as 1.5, so the credit field works in hundredths of yhl.
TEST(CardTypesPage, ModifyShowsTheRowAndClosingStoresNothing) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid,yhl) values ('C1','存','存款优惠',1,'1.2')"));
    TFrmHYKSZ page(t.ctx(), nullptr);
    page.show();
    // Modify acts on the selected row; the table holds only this one scheme.
    page.schemeGrid()->selectRow(0);
    page.showDialog = [&](QDialog& d) {
        d.show();
        EXPECT_FALSE(Child<QComboBox>(d, "cmbKind")->isEnabled()) << "the kind of a stored scheme stays";
        EXPECT_EQ(Child<QLineEdit>(d, "edtCredit")->text(), QStringLiteral("120"));
        Child<QLineEdit>(d, "edtCredit")->setText(QStringLiteral("150"));
        Click(d, "btnClose");
    };
    Click(page, "btnSchemeModify");
    // Closing discards the 150 typed into the dialog, so yhl is still 1.2.
    EXPECT_EQ(t.scalar(QStringLiteral("select yhl from czk")).toString(), QStringLiteral("1.2"));

    // This lambda never shows the dialog; saving works on a hidden dialog too.
    page.showDialog = [&](QDialog& d) {
        Child<QLineEdit>(d, "edtCredit")->setText(QStringLiteral("150"));
        Click(d, "btnSave");
    };
    // Emitting activated runs the same modify path as btnSchemeModify.
    emit page.schemeGrid()->activated(0);  // a double click modifies too
    EXPECT_EQ(t.scalar(QStringLiteral("select yhl from czk")).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(Column(page.schemeGrid(), QStringLiteral("shuoming")),
              QStringList{QStringLiteral("交费100元实际存入卡中 150元")});
    // The prompter recorded nothing at all in this test, so neither closing nor saving a
    // modification produced a message.
    EXPECT_TRUE(t.prompter().shown().isEmpty()) << "modifying shows no success notice";
}

// Level 01 is the database's default level; both new members point at it through hyzkk, and level
// 02 has no members.
TEST(CardTypesPage, DeletingALevelInUseNamesTheMembers) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('02','金卡',0.8,0,10)"));
    t.exec(
        QStringLiteral("insert into hyxx (hykh,klx,kmc) values ('1','0','普通会员'), ('2','0','普通会员')"));
    t.exec(QStringLiteral("insert into hyzkk (hykh,kid) values ('1','01'), ('2','01')"));
    TFrmHYKSZ page(t.ctx(), nullptr);
    ASSERT_TRUE(page.levelGrid()->selectWhere(QStringLiteral("id"), QStringLiteral("01")));

    // The queued false answers the confirmation, so the delete of level 01 is cancelled after the
    // question names the two members counted in hyzkk.
    t.prompter().answer({false});
    page.deleteLevel();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("该折扣等级有2位会员正在使用，你确信要删除吗？"));
    EXPECT_EQ(t.count(QStringLiteral("zkk")), 2) << "Cancel keeps the level";

    // Level 02 has no members, so only the plain confirmation is asked; the true answer deletes
    // it, leaving one row in zkk and in the reloaded grid.
    ASSERT_TRUE(page.levelGrid()->selectWhere(QStringLiteral("id"), QStringLiteral("02")));
    t.prompter().answer({true});
    page.deleteLevel();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("你确信要删除吗？"));
    EXPECT_EQ(t.count(QStringLiteral("zkk")), 1);
    EXPECT_EQ(page.levelGrid()->rowCount(), 1);
}

// A permission value of "0" for hyksz makes each action show the refusal notice and open no
// dialog.
TEST(CardTypesPage, EveryActionIsRefusedWithoutTheCardTypesFlag) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid,yhl) values ('C1','存','存款优惠',1,'1.2')"));
    t.session().Permissions.insert(QStringLiteral("hyksz"), QStringLiteral("0"));
    TFrmHYKSZ page(t.ctx(), nullptr);
    page.levelGrid()->selectRow(0);
    page.schemeGrid()->selectRow(0);
    int opened = 0;
    page.showDialog = [&](QDialog&) { ++opened; };
    for (const char* b : {"btnLevelAdd", "btnLevelModify", "btnLevelDelete", "btnSchemeAdd",
                          "btnSchemeModify", "btnSchemeDelete"})
        Click(page, b);
    emit page.levelGrid()->activated(0);
    emit page.schemeGrid()->activated(0);
    EXPECT_EQ(opened, 0);
    // Six buttons and two activations give eight refusals, one notice each; the two tables keep
    // their one default level plus the inserted scheme.
    EXPECT_EQ(t.prompter().texts(), QStringList(8, QStringLiteral("对不起，您没有该权限！")));
    EXPECT_EQ(t.count(QStringLiteral("zkk")) + t.count(QStringLiteral("czk")), 2);

    // With the key absent the action goes ahead, so only an explicit "0" blocks.
    t.session().Permissions.remove(QStringLiteral("hyksz"));  // a missing flag allows
    Click(page, "btnLevelAdd");
    EXPECT_EQ(opened, 1);
}
