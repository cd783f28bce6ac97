/*
 * Drives the exchange screens through their widgets: TFrmDHSP for one member, the TFrmXZDHSP
 * selection dialog it opens modally, and the exchange button on the TFrmHYXF consumption page.
 * Widgets are found by object name. ModalSteps runs a callback once the named modal dialog is
 * open, and the test prompter records every notice and supplies answers to confirmations. The
 * checks follow the displayed points, the record grid and the change panel, along with what the
 * page hands to its exchange opener.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "points/TFrmDHSP.h"
#include "points/TFrmXZDHSP.h"
#include "sales/TFrmHYXF.h"
#include "sales/sale_window_fixture.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

template <class T>
T* child(QWidget* window, const char* name) {
    // Records a failure naming the missing widget, but still returns nullptr to the caller.
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void click(QWidget* window, const char* button) {
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

}  // namespace

// The operator's road: pick a gift twice in the selection dialog, save, then
// change and take back an exchange in the window.
TEST(GiftExchangeWindows, ExchangeChangeAndReturnThroughTheWidgets) {
    TestDatabase t;
    t.exec(QStringLiteral(
        "insert into hyxx (hykh,hyxm,klx,kmc,hyjf,hyje) values ('123','张三','0','金卡',100,900)"));
    t.exec(QStringLiteral("insert into hyzkk (hykh,kid,kzt,jf) values ('123','02','可用',100)"));
    t.exec(
        QStringLiteral("insert into dhsp (id,spmc,dhjf,sl) values ('A1','雨伞',30,5), ('B1','水杯',50,1)"));
    t.session().CurrentOperator = QStringLiteral("店长");
    TFrmDHSP window(t.ctx(), {QStringLiteral("123"), QStringLiteral("张三"), QStringLiteral("金卡"),
                              QStringLiteral("900"), 4, 100});
    window.show();
    auto* points = child<QLineEdit>(&window, "memberPoints");
    EXPECT_EQ(points->text(), QStringLiteral("100分"));

    // Nothing selected: 修改商品 and 删除商品 do nothing.
    click(&window, "modifyButton");
    click(&window, "deleteButton");
    EXPECT_FALSE(window.changePanel()->isVisible());
    EXPECT_TRUE(t.prompter().shown().isEmpty());

    QStringList chosenFooter;
    // Pairs the dialog's class name with a callback that runs while that dialog is modal. done()
    // then reports whether the step ran.
    ModalSteps steps(
        {{QStringLiteral("TFrmXZDHSP"), [&](QWidget* dialog) {
              auto* goods = child<DataGrid>(dialog, "goodsGrid");
              // The search matches by number, so "A" finds A1 but not B1.
              QTest::keyClicks(child<QLineEdit>(dialog, "searchEdit"), QStringLiteral("A"));
              ASSERT_EQ(goods->rowCount(), 1) << "the number search finds A1 only";
              goods->selectRow(0);
              auto* quantity = child<QSpinBox>(dialog, "quantityBox");
              // 6 exceeds A1's stock of 5, so the line is refused.
              quantity->setValue(6);
              click(dialog, "addGoodsButton");
              EXPECT_EQ(t.prompter().lastText(), QStringLiteral("兑换数量大于库存数量，不能兑换！"));
              quantity->setValue(2);
              click(dialog, "addGoodsButton");
              // Two lines of 2 give footers of 4 pieces and 2×2×30 = 120 points. Saving is then
              // refused because 120 exceeds 100.
              click(dialog, "addGoodsButton");
              auto* chosen = child<DataGrid>(dialog, "chosenGrid");
              chosenFooter << chosen->footerText(1) << chosen->footerText(2);
              click(dialog, "saveButton");
              EXPECT_EQ(t.prompter().lastText(), QStringLiteral("兑换商品超出现有积分，不能兑换！"));
              EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("提示"));
              // Removing one line leaves 60 points, so saving succeeds and the member goes from
              // 100 to 40.
              click(dialog, "removeButton");
              EXPECT_EQ(chosen->rowCount(), 1);
              click(dialog, "saveButton");
          }}});
    click(&window, "addButton");
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(chosenFooter, (QStringList{QStringLiteral("4"), QStringLiteral("120")}));
    EXPECT_EQ(points->text(), QStringLiteral("40分"));
    DataGrid* records = window.recordsGrid();
    ASSERT_EQ(records->rowCount(), 1);
    EXPECT_EQ(records->value(0, QStringLiteral("spmc")).toString(), QStringLiteral("雨伞"));
    // The record carries the CurrentOperator set on the session above.
    EXPECT_EQ(t.scalar(QStringLiteral("select gly from dhspjl")).toString(), QStringLiteral("店长"));

    records->selectRow(0);
    click(&window, "modifyButton");
    ASSERT_TRUE(window.changePanel()->isVisible());
    EXPECT_EQ(child<QLineEdit>(&window, "changeOld")->text(), QStringLiteral("2"));
    // 3 pieces instead of 2 costs 30 more (40 to 10) and takes A1's stock from 3 to 2.
    child<QSpinBox>(&window, "changeNew")->setValue(3);
    click(&window, "changeOkButton");
    EXPECT_FALSE(window.changePanel()->isVisible());
    EXPECT_EQ(points->text(), QStringLiteral("10分"));
    EXPECT_EQ(t.scalar(QStringLiteral("select sl from dhsp where id='A1'")).toDouble(), 2.0);

    records->selectRow(0);
    // The first delete confirmation is answered no and the second yes.
    t.prompter().answer({false, true});
    click(&window, "deleteButton");
    EXPECT_EQ(records->rowCount(), 1) << "cancelled";
    click(&window, "deleteButton");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("你确信要删除吗？"));
    EXPECT_EQ(records->rowCount(), 0);
    // Deleting the 3-piece record returns 90 points (10 to 100) and 3 pieces (2 to 5).
    EXPECT_EQ(points->text(), QStringLiteral("100分"));
    EXPECT_EQ(t.scalar(QStringLiteral("select jf from hyzkk")).toDouble(), 100.0);
    EXPECT_EQ(t.scalar(QStringLiteral("select sl from dhsp where id='A1'")).toDouble(), 5.0);
}

// 兑换商品 on the consumption page: its checks, the member handed over, and
// the member read again afterwards.
TEST(GiftExchangeWindows, ThePageOpensTheExchangeForTheMemberShown) {
    TestDatabase t;
    SeedShop(t);
    QStringList opened;
    ConsumptionPageOpeners openers;
    // Records the member as handed over, then changes the stored points to 20 so the test can see
    // whether the page reads the member again afterwards.
    openers.exchange = [&](const ConsumptionMember& m, QWidget*) {
        opened << m.hykh + QLatin1Char(':') + m.hyjf;
        t.exec(QStringLiteral("update hyxx set hyjf=20 where hykh=?"), {m.hykh});
    };
    TFrmHYXF page(t.ctx(), nullptr, std::move(openers));
    page.show();
    const auto find = [&](const char* card) {
        page.searchEdit()->setText(QString::fromLatin1(card));
        QTest::keyClick(page.searchEdit(), Qt::Key_Return);
    };

    // With no member found, the page refuses before opening anything.
    click(&page, "exchangeButton");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("不能兑换商品，请选择会员"));
    find("400");
    click(&page, "exchangeButton");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("该卡会员不可用，兑换商品！"));
    find("123");
    // Permission "dhsp" set to "0" refuses the action, and the opener is never called in any of
    // these refusals.
    t.session().Permissions.insert(QStringLiteral("dhsp"), QStringLiteral("0"));
    click(&page, "exchangeButton");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，您没有该权限！"));
    EXPECT_TRUE(opened.isEmpty());

    t.session().Permissions.insert(QStringLiteral("dhsp"), QStringLiteral("1"));
    // The page still shows the older points, yet the opener receives 150, so the member is read
    // again before being handed over.
    t.exec(QStringLiteral("update hyxx set hyjf=150 where hykh='123'"));  // earned at another till
    click(&page, "exchangeButton");
    EXPECT_EQ(opened, QStringList{QStringLiteral("123:150")});
    // After the opener runs, the page shows the 20 it wrote.
    EXPECT_EQ(page.member()->hyjf, QStringLiteral("20"));
}
