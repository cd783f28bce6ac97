/*
 * Drives the goods page TFrmSPSZ: the category and goods dialogs, the category and id-prefix
 * filters, stock movements through TFrmSPJTH, and modifying goods. As on the other pages, each
 * dialog reaches the test's showDialog lambda; the results are checked in the page's grids and in
 * the lb, sp and spjh rows.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "settings/TFrmPMCSZ_ADD.h"
#include "settings/TFrmSPJTH.h"
#include "settings/TFrmSPLBSZ.h"
#include "settings/TFrmSPSZ.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

template <typename T>
T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
}

void Click(QWidget& parent, const char* name) {
    QTest::mouseClick(Child<QPushButton>(parent, name), Qt::LeftButton);
}

// Reads the id of each row in the grid's current order through sourceRow.
QStringList Ids(const DataGrid* grid) {
    QStringList ids;
    for (int r = 0; r < grid->rowCount(); ++r)
        ids << grid->value(grid->sourceRow(r), QStringLiteral("id")).toString();
    return ids;
}

// Inserts a goods row directly with bound values, with dj 10, jhdj 6, dzl 0, tcje 5 and tclb 2
// fixed.
void AddGoodsRow(TestDatabase& t, const QString& id, const QString& lbid, double sl) {
    t.exec(
        QStringLiteral("insert into sp (id,spmc,lbid,dj,jhdj,sl,dzl,tcje,tclb) values (?,?,?,10,6,?,0,5,2)"),
        {id, QStringLiteral("商品") + id, lbid, sl});
}

}  // namespace

TEST(GoodsPage, AddsACategoryAndAGoodsItemThroughTheDialogs) {
    TestDatabase t;
    TFrmSPSZ page(t.ctx(), nullptr);
    page.show();
    page.showDialog = [&](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品类别设置"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtId"), QStringLiteral("1"));
        Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("饮料"));
        Click(d, "btnSave");
    };
    Click(page, "btnCategoryAdd");
    EXPECT_EQ(Ids(page.categoryGrid()), QStringList{QStringLiteral("1")});
    // The discount field was left alone and is stored as 1; jm for 饮料 is YL, and the empty
    // separator gives "1YL".
    EXPECT_EQ(t.joined(QStringLiteral("select lbzk,jm from lb"), {}), QStringLiteral("1YL"));

    page.showDialog = [&](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品设置"));
        // A category made a moment ago is offered at once.
        auto* category = Child<QComboBox>(d, "cmbCategory");
        // The category added through the first dialog is already the first entry in the goods
        // dialog's list.
        EXPECT_EQ(category->findText(QStringLiteral("饮料")), 0);
        category->setCurrentText(QStringLiteral("饮料"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtId"), QStringLiteral("A01"));
        QTest::keyClick(Child<QLineEdit>(d, "edtId"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "edtName"));
        Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("可乐"));
        Child<QLineEdit>(d, "edtUnit")->setText(QStringLiteral("瓶"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtPrice"), QStringLiteral("3.5"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtCost"), QStringLiteral("2"));
        Click(d, "btnSave");
        // Saving without a quantity is refused and the dialog stays open for the next steps.
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("商品数量不能为空"));
        QTest::keyClicks(Child<QLineEdit>(d, "edtQuantity"), QStringLiteral("24"));
        // Choosing an amount commission relabels the field and hides the percent label.
        QTest::mouseClick(Child<QRadioButton>(d, "rbAmount"), Qt::LeftButton);
        EXPECT_EQ(Child<QLabel>(d, "lblCommission")->text(), QStringLiteral("提成金额："));
        EXPECT_FALSE(Child<QLabel>(d, "lblPercent")->isVisible());
        QTest::keyClicks(Child<QLineEdit>(d, "edtCommission"), QStringLiteral("0.5"));
        Click(d, "btnSave");
    };
    Click(page, "btnGoodsAdd");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("输入成功！"));
    EXPECT_EQ(Ids(page.goodsGrid()), QStringList{QStringLiteral("A01")});
    // tclb 2 is stored for an amount commission, matching the radio button chosen.
    EXPECT_EQ(
        t.joined(QStringLiteral("select jm,lbid,sl,tcje,tclb from sp"), QStringLiteral("|")),
        QStringLiteral("KL|1|24|0.5|2"));
}

TEST(GoodsPage, FiltersByCategoryAndByNumberPrefix) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into lb (id,lbmc,lbzk) values ('1','饮料',1), ('2','服务',1)"));
    for (const char* id : {"12", "120", "12A", "312"})
        AddGoodsRow(t, QString::fromLatin1(id), QStringLiteral("1"), 1);
    AddGoodsRow(t, QStringLiteral("S1"), QStringLiteral("2"), 1);
    TFrmSPSZ page(t.ctx(), nullptr);
    EXPECT_EQ(page.goodsGrid()->rowCount(), 5);
    // The filter's first entry stands for all categories.
    EXPECT_EQ(page.categoryFilter()->itemText(0), QStringLiteral("所有类别"));

    page.categoryFilter()->setCurrentText(QStringLiteral("服务"));
    EXPECT_EQ(Ids(page.goodsGrid()), QStringList{QStringLiteral("S1")});
    // Typing a number resets the category filter to index 0, so the prefix search spans every
    // category and 312 is still left out.
    QTest::keyClicks(page.idFilter(), QStringLiteral("12"));
    EXPECT_EQ(page.categoryFilter()->currentIndex(), 0) << "typing a number looks in every category";
    EXPECT_EQ(Ids(page.goodsGrid()),
              (QStringList{QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("12A")}));
    page.idFilter()->clear();
    EXPECT_EQ(page.goodsGrid()->rowCount(), 5);
}

TEST(GoodsPage, StockInAndReturnMoveTheSelectedItemsStock) {
    TestDatabase t;
    // The operator set here is stored as czy on each movement row.
    t.session().CurrentOperator = QStringLiteral("admin");
    t.exec(QStringLiteral("insert into lb (id,lbmc,lbzk) values ('1','饮料',1)"));
    AddGoodsRow(t, QStringLiteral("A1"), QStringLiteral("1"), 10);
    TFrmSPSZ page(t.ctx(), nullptr);
    page.goodsGrid()->selectRow(0);

    // Each step opens the stock dialog on A1: 5 in takes stock from 10 to 15, a return of 3 takes
    // it to 12 and is stored as -3, and an empty or zero quantity closes the dialog without
    // storing a movement.
    const struct {
        bool isReturn;
        const char* quantity;
        double stock;
        int movements;
        int saved;
    } steps[] = {
        {false, "5", 15, 1, 1},
        {true, "3", 12, 2, 1},
        {false, "", 12, 2, 0},  // nothing typed: closes without storing
        {true, "0", 12, 2, 0},
    };
    for (const auto& s : steps) {
        page.showDialog = [&](QDialog& d) {
            d.show();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("商品进退货"));
            EXPECT_EQ(Child<QLineEdit>(d, "edtGoodsId")->text(), QStringLiteral("A1"));
            dynamic_cast<TFrmSPJTH&>(d).chooseReturn(s.isReturn);
            QTest::keyClicks(Child<QLineEdit>(d, "edtQuantity"), QString::fromLatin1(s.quantity));
            QTest::keyClick(Child<QLineEdit>(d, "edtQuantity"), Qt::Key_Return);
            Child<QLineEdit>(d, "edtRemark")->setText(QStringLiteral("月初"));
            Click(d, "btnSave");
            // In every step, including the ones that store nothing, saving hides the dialog.
            EXPECT_FALSE(d.isVisible());
        };
        page.goodsGrid()->selectRow(0);
        Click(page, "btnStock");
        EXPECT_EQ(t.scalar(QStringLiteral("select sl from sp")).toDouble(), s.stock) << s.quantity;
        EXPECT_EQ(t.count(QStringLiteral("spjh")), s.movements);
        EXPECT_EQ(t.session().Saved, s.saved);
    }
    EXPECT_EQ(page.goodsGrid()->displayText(0, page.goodsGrid()->columnIndex(QStringLiteral("sl"))),
              QStringLiteral("12"));
    // The empty column separator and the "," row separator join each movement's sl, czy and bz.
    EXPECT_EQ(t.joined(QStringLiteral("select sl,czy,bz from spjh order by sl desc"), {}, QStringLiteral(",")),
              QStringLiteral("5admin月初,-3admin月初"));
}

// The stored tclb 2 and tcje 5 preset the amount commission; the id and name are read-only, while
// the category and price can still be changed.
TEST(GoodsPage, ModifyPresetsTheCommissionAndKeepsNumberAndName) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into lb (id,lbmc,lbzk) values ('1','饮料',1), ('2','服务',1)"));
    AddGoodsRow(t, QStringLiteral("A1"), QStringLiteral("1"), 10);
    TFrmSPSZ page(t.ctx(), nullptr);
    page.goodsGrid()->selectRow(0);
    page.showDialog = [&](QDialog& d) {
        d.show();
        EXPECT_TRUE(Child<QRadioButton>(d, "rbAmount")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(d, "edtCommission")->text(), QStringLiteral("5"));
        EXPECT_TRUE(Child<QLineEdit>(d, "edtId")->isReadOnly());
        EXPECT_TRUE(Child<QLineEdit>(d, "edtName")->isReadOnly());
        EXPECT_EQ(Child<QComboBox>(d, "cmbCategory")->currentText(), QStringLiteral("饮料"));
        Child<QComboBox>(d, "cmbCategory")->setCurrentText(QStringLiteral("服务"));
        Child<QLineEdit>(d, "edtPrice")->setText(QStringLiteral("12"));
        Click(d, "btnSave");
    };
    emit page.goodsGrid()->activated(0);
    // The new category 服务 becomes lbid 2 and the price 12 is stored, while the name stays as
    // inserted.
    EXPECT_EQ(t.joined(QStringLiteral("select lbid,dj,spmc from sp"), QStringLiteral("|")),
              QStringLiteral("2|12|商品A1"));
}
