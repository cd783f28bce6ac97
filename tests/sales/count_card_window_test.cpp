/*
 * Drives the member-consumption page TFrmHYXF through its modal dialogs against a seeded test
 * database. ModalSteps answers each expected modal window, by class name, with a step that fills
 * it in and clicks its buttons, and done() and pending() report whether every step ran. The first
 * test records a count-card use through TFrmADDHYXF_CS, then splits commissions in TFrmYGTC. The
 * second checks refusals before correcting a sale's note and date in TFrmXGHYXF and printing to a
 * file device. Results are read back from the database, the page's widgets and the prompter's
 * recorded messages.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "core/printer_settings.h"
#include "sales/TFrmADDHYXF_CS.h"
#include "sales/TFrmHYXF.h"
#include "sales/TFrmXGHYXF.h"
#include "sales/TFrmYGTC.h"
#include "sales/sale_window_fixture.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"

namespace {

// Text of the named QLineEdit under w, found with the fixture's Find.
QString Field(QWidget* w, const char* name) {
    return Find<QLineEdit>(w, name)->text();
}

// Types a card number into the page's search field and presses Return, which loads that member
// onto the page.
void Lookup(TFrmHYXF& page, const char* card) {
    page.searchEdit()->setText(QString::fromLatin1(card));
    QTest::keyClick(page.searchEdit(), Qt::Key_Return);
}

}  // namespace

TEST(CountCardWindow, UsesFromThePageWithSharesBookedOnTheStoredSale) {
    TestDatabase t;
    SeedShop(t);
    TFrmHYXF page(t.ctx(), nullptr);
    page.show();
    // Card 300 of SeedShop, a count-card member the use dialog shows with 8 uses left.
    Lookup(page, "300");

    // Steps for the two modals that open in turn, the use dialog and then the commission dialog.
    ModalSteps steps({
        {QStringLiteral("TFrmADDHYXF_CS"),
         [&t](QWidget* w) {
             auto* d = static_cast<TFrmADDHYXF_CS*>(w);
             EXPECT_EQ(d->windowTitle(), QStringLiteral("消费次数"));
             EXPECT_EQ(Field(d, "usesLeft"), QStringLiteral("8"));
             EXPECT_EQ(Field(d, "memberName"), QStringLiteral("王五"));
             EXPECT_EQ(d->goodsGrid()->rowCount(), 3);
             d->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(d));
             QTest::keyClick(d->searchEdit(), Qt::Key_F5);  // nothing chosen yet
             // Typing 100 filters the goods grid from 3 rows to 2.
             QTest::keyClicks(d->searchEdit(), QStringLiteral("100"));
             EXPECT_EQ(d->goodsGrid()->rowCount(), 2);
             // Selecting 1001 and choosing it fixes the chosen goods, named 洗发水 in this seed.
             EXPECT_TRUE(d->goodsGrid()->selectWhere(QStringLiteral("id"), QStringLiteral("1001")));
             Click(d, "chooseButton");
             EXPECT_EQ(Field(d, "chosenName"), QStringLiteral("洗发水"));
             // The cursor wandering off afterwards does not change the goods chosen.
             d->goodsGrid()->selectRow(1);
             // 9 uses against 8 left is refused with the second prompt; 3 then passes, and the pay
             // question is the third prompt.
             d->usesBox()->setValue(9);
             Click(d, "okButton");
             d->usesBox()->setValue(3);
             Find<QLineEdit>(d, "noteEdit")->setText(QStringLiteral("周末"));
             Click(d, "okButton");
             // ConsumptionSaved counts saves on the session and is 1 once the use is recorded.
             EXPECT_EQ(t.session().ConsumptionSaved, 1);
         }},
        {QStringLiteral("TFrmYGTC"),
         [](QWidget* w) {
             auto* d = static_cast<TFrmYGTC*>(w);
             // Adds two employees with shares 6 and 4, then removes the first; shares().left()
             // reads 6 afterwards.
             for (const char* share : {"6", "4"}) {
                 d->addClicked();
                 d->shareEdit()->setText(QString::fromLatin1(share));
                 d->saveShareClicked();
             }
             d->shareList()->setCurrentItem(d->shareList()->topLevelItem(0));  // 小王 leaves again
             d->removeClicked();
             EXPECT_EQ(d->shares().left(), 6);
             Click(d, "okButton");
         }},
    });
    // The click runs both modal steps in order before it returns.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("addSaleButton")), Qt::LeftButton);
    EXPECT_TRUE(steps.done()) << steps.pending();
    // Prompts in order: F5 with nothing chosen, the 9 uses, then the confirmation naming member,
    // goods and uses.
    EXPECT_EQ(t.prompter().texts(),
              (QStringList{QStringLiteral("请选择商品！"), QStringLiteral("消费次数超出剩余次数！"),
                           QStringLiteral("会员:王五,消费商品:洗发水,3次,是否支付？")}));

    const QString saleId = t.scalar(QStringLiteral("select id from xfxx")).toString();
    EXPECT_EQ(t.joined(QStringLiteral("select xfje,bz from xfxx"), QStringLiteral("/")),
              QStringLiteral("3/周末"));
    // 3 uses of 1001 make a line with hjje 27 and zhje 9, and the goods' stock reads 5 afterwards.
    EXPECT_EQ(t.joined(QStringLiteral("select spid,sl,hjje,zhje from xfsp"), QStringLiteral("/")),
              QStringLiteral("1001/3/27/9"));
    EXPECT_EQ(t.scalar(QStringLiteral("select sl from sp where id='1001'")).toDouble(), 5);
    // Only the employee who stayed keeps a booked share, on this sale.
    EXPECT_EQ(t.joined(QStringLiteral("select yg,tcje,xsid,xfje from ygtc order by yg"), QStringLiteral("/")),
              QStringLiteral("2/4/%1/9").arg(saleId));
    // The page shows the card as the use left it.
    EXPECT_EQ(Field(&page, "balance"), QStringLiteral("5"));
    // The page's sales grid lists the one new sale.
    EXPECT_EQ(page.salesGrid()->rowCount(), 1);
}

TEST(ModifySaleWindow, CorrectsNoteAndDateAndReprintsFromThePage) {
    TestDatabase t;
    SeedShop(t);
    // A discount sale of card 123 with note 旧备注 and two lines, 2 × 10 × 0.9 = 18 and 1 × 20 = 20,
    // summing to 38.
    t.exec(
        QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,dzhje,sdjf,xj,czy,bz)"
                       " values ('2026120110001','123','2026-12-01 10:00:00',38,38,3,38,'admin','旧备注')"));
    t.exec(QStringLiteral(
        "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
        " ('2026120110001','123','1001',10,2,0.9,9,18), ('2026120110001','123','1002',20,1,1,20,20)"));
    PrinterSettings printer;
    // The receipt printer writes to a file in the test directory, read back at the end.
    printer.device = t.dir() + QStringLiteral("/receipt.prn");
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), printer));

    TFrmHYXF page(t.ctx(), nullptr);
    page.resize(1000, 700);
    page.show();
    // The page's modify action, triggered directly rather than through the menu.
    QAction* modify = page.salesMenu()->findChild<QAction*>(QStringLiteral("modifySaleAction"));
    Lookup(page, "300");
    // On count card 300 the action refuses with 计次卡不能修改消费！.
    modify->trigger();
    // xgxf set to '0' makes the action refuse on card 123 for lack of permission; removing it
    // afterwards lets it through.
    t.session().Permissions[QStringLiteral("xgxf")] = QStringLiteral("0");
    Lookup(page, "123");
    modify->trigger();
    EXPECT_EQ(t.prompter().texts(), (QStringList{QStringLiteral("计次卡不能修改消费！"),
                                                 QStringLiteral("对不起，您没有该权限！")}));
    t.session().Permissions.remove(QStringLiteral("xgxf"));

    // 关闭返回 leaves the sale as it was.
    ModalSteps closing({{QStringLiteral("TFrmXGHYXF"), [](QWidget* w) {
                             Find<QLineEdit>(w, "noteEdit")->setText(QStringLiteral("不算数"));
                             Click(w, "closeButton");
                         }}});
    // The closing step edits the note and closes, so no save is counted and the note stays.
    modify->trigger();
    EXPECT_TRUE(closing.done());
    EXPECT_EQ(t.session().ConsumptionSaved, 0);
    EXPECT_EQ(t.scalar(QStringLiteral("select bz from xfxx")).toString(), QStringLiteral("旧备注"));

    // The dialog shows the stored figures with amount, rate and browse locked, leaving note, date
    // and printing to change.
    ModalSteps steps({{QStringLiteral("TFrmXGHYXF"), [](QWidget* w) {
                           auto* d = static_cast<TFrmXGHYXF*>(w);
                           EXPECT_EQ(d->windowTitle(), QStringLiteral("修改会员消费"));
                           EXPECT_EQ(Field(d, "amountEdit"), QStringLiteral("38"));
                           EXPECT_FALSE(Find<QLineEdit>(d, "amountEdit")->isEnabled());
                           EXPECT_FALSE(Find<QComboBox>(d, "rateBox")->isEnabled());
                           EXPECT_FALSE(Find<QPushButton>(d, "browseButton")->isEnabled());
                           EXPECT_FALSE(d->printBox()->isChecked());
                           EXPECT_EQ(d->noteEdit()->text(), QStringLiteral("旧备注"));
                           EXPECT_EQ(d->dateField()->text(), QStringLiteral("2026-12-01"));
                           EXPECT_EQ(d->linesGrid()->rowCount(), 2);
                           d->noteEdit()->setText(QStringLiteral("改过的备注"));
                           d->dateField()->setText(QStringLiteral("2026-11-30"));
                           d->printBox()->setChecked(true);
                           Click(d, "settleButton");
                       }}});
    // Double-clicking the first row of the sales grid opens the same correction dialog as the
    // action.
    QTableView* table = page.salesGrid()->tableView();
    const QPoint cell = table->visualRect(table->model()->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);  // a double click begins with a press
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(steps.done());

    // The date moves to 30 November while 10:00:00 and the amount 38 stay.
    EXPECT_EQ(t.joined(QStringLiteral("select bz,xfrq,xfje from xfxx"), QStringLiteral("/")),
              QStringLiteral("改过的备注/2026-11-30 10:00:00/38"));
    EXPECT_EQ(page.salesGrid()->value(0, QStringLiteral("bz")).toString(), QStringLiteral("改过的备注"));
    QFile receipt(printer.device);
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
    // GB18030 with CRLF lines; goods names come from the seeded goods, so 1001 prints as 洗发水 here.
    const QString text = QStringDecoder("GB18030").decode(receipt.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("洗发水\r\n1001 10 9 2 18\r\n护发素\r\n1002 20 20 1 20\r\n")))
        << text;
    EXPECT_TRUE(text.contains(QStringLiteral("消费2项，合计：38元"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("出单时间：2026-11-30 10:00:00"))) << text;
}
