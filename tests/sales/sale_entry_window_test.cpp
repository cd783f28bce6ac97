/*
 * Drives the sale-entry dialogs through their widgets against a seeded TestDatabase. These are the
 * member page that opens an entry, the entry itself, the goods picker and the commission dialog.
 * Modal dialogs are answered by ModalSteps: each step pairs a dialog class name with actions to
 * run in it, and steps.done() checks that every step ran. The Entry helper opens an entry for a
 * card with a payment stub in place of the payment dialog. Tests can then settle a sale and read
 * back xfxx, xfsp, sp, ygtc and hyxx. The test prompter records message texts and returns the
 * answers queued on it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTest>
#include <QTreeWidget>

#include "core/formatting.h"
#include "core/printer_settings.h"
#include "core/shop_settings.h"
#include "sales/TFrmADDHYXF.h"
#include "sales/TFrmHYXF.h"
#include "sales/TFrmXZXFSP.h"
#include "sales/TFrmYGTC.h"
#include "sales/receipt_device.h"
#include "sales/sale_window_fixture.h"
#include "widgets/TFrmSFCT.h"
#include "widgets/data_grid.h"

namespace {

// In the commission dialog: the first employee left takes the share.
ModalSteps::Step GiveShare(const QString& share) {
    // Adds the share for the first employee, saves it, then closes the dialog with OK.
    return {QStringLiteral("TFrmYGTC"), [share](QWidget* w) {
                Click(w, "addButton");
                Find<QLineEdit>(w, "shareEdit")->setText(share);
                Click(w, "saveShareButton");
                Click(w, "okButton");
            }};
}
ModalSteps::Step NoShare() {
    // Closes the commission dialog without giving any share.
    return {QStringLiteral("TFrmYGTC"), [](QWidget* w) { Click(w, "okButton"); }};
}

// Adds goods through the entry's own search panel, as a cashier does with
// the keyboard: the number or short code, Enter, the quantity, Enter.
void AddThroughSearch(TFrmADDHYXF& entry, const QString& code, int quantity) {
    // Clearing first keeps an earlier code from being joined to the new one.
    entry.searchEdit()->clear();
    QTest::keyClicks(entry.searchEdit(), code);
    QTest::keyClick(entry.searchEdit(), Qt::Key_Return);
    QSpinBox* box = Find<QSpinBox>(&entry, "quantityBox");
    box->setValue(quantity);
    // Focus moves to the quantity box so that the Enter key lands there and adds the line.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
}

struct Entry {
    TestDatabase t;
    std::unique_ptr<TFrmADDHYXF> dialog;
    QList<double> paymentsAsked;

    explicit Entry(const char* card = "123", bool paymentDialog = false) {
        SeedShop(t);
        SaleOptions options = LoadSaleOptions(t.db());
        options.showPayment = paymentDialog;
        // The option is saved before open(), so the entry reads it when it is built.
        EXPECT_TRUE(SaveSaleOptions(t.db(), options));
        open(card);
    }
    void open(const char* card) {
        // The old dialog is destroyed before the new one is made, so only one entry is open at a
        // time.
        dialog.reset();
        const std::optional<ConsumptionMember> m = FindMemberByCard(t.db(), QString::fromLatin1(card));
        EXPECT_TRUE(m.has_value());
        dialog = std::make_unique<TFrmADDHYXF>(t.ctx(), SaleEntryMember::from(*m));
        // Replaces the payment dialog. Each settlement records the amount asked and marks the
        // session as paid with method "1", so settling goes on without a window.
        dialog->runPayment = [this](double amount, std::optional<double>) {
            paymentsAsked << amount;
            t.session().PaymentOk = true;
            t.session().PaymentMethod = QStringLiteral("1");
            return true;
        };
        dialog->show();
        dialog->activateWindow();
        // The entry has to be the active window for key clicks to reach its search box.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void addLine(const char* code, int quantity, ModalSteps::Step commission = NoShare()) {
        // The steps are set up before the line is added, because adding it opens the commission
        // dialog modally.
        ModalSteps steps({commission});
        AddThroughSearch(*dialog, QString::fromLatin1(code), quantity);
        EXPECT_TRUE(steps.done());
    }
};

}  // namespace

TEST(SaleEntryWindow, TwoLineSaleSettledFromThePage) {
    TestDatabase t;
    SeedShop(t);
    // A sale of last year, selected when the member is shown.
    t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,czy) values ('2025010110001','123','2025-01-01 10:00:00',5,'admin')"));
    t.exec(QStringLiteral("insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values ('2025010110001','123','2001',5,1,1,5,5)"));
    TFrmHYXF page(t.ctx(), nullptr);
    QSignalSpy status(&page, &TFrmHYXF::statusMessage);
    page.show();
    page.searchEdit()->setText(QStringLiteral("123"));
    QTest::keyClick(page.searchEdit(), Qt::Key_Return);
    ASSERT_EQ(page.linesGrid()->rowCount(), 1);

    ModalSteps steps({
        {QStringLiteral("TFrmADDHYXF"),
         [](QWidget* w) {
             auto* entry = static_cast<TFrmADDHYXF*>(w);
             AddThroughSearch(*entry, QStringLiteral("1001"), 3);  // 10 at 0.9 (the goods' floor) × 3
             AddThroughSearch(*entry, QStringLiteral("hfs"), 2);   // 20 at the member's 0.8 × 2
             // 10 × 0.9 × 3 = 27, plus 20 × 0.8 × 2 = 32, gives 59.
             EXPECT_EQ(entry->amountEdit()->text(), QStringLiteral("59"));
             EXPECT_EQ(Find<QLabel>(entry, "totalLabel")->text(), QStringLiteral("商品金额合计：59元"));
             entry->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(entry));
             // The later steps answer, in order, one commission dialog for each of the two lines,
             // then TFrmSFCT.
             QTest::keyClick(entry->searchEdit(), Qt::Key_F5);
         }},
        GiveShare(QStringLiteral("6")),
        NoShare(),
        {QStringLiteral("TFrmSFCT"), [](QWidget* w) { static_cast<TFrmSFCT*>(w)->confirmClicked(); }},
    });
    // The click opens the entry modally. The steps run inside it, and the click returns once the
    // entry has closed.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("addSaleButton")), Qt::LeftButton);
    EXPECT_TRUE(steps.done()) << steps.pending();
    // The only prompt is the cash confirmation for the 59.
    EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("现金付款59是否确定？")});

    ASSERT_EQ(t.count(QStringLiteral("xfxx")), 2);
    const QString saleId = t.scalar(QStringLiteral("select id from xfxx where xfje=59")).toString();
    EXPECT_EQ(t.scalar(QStringLiteral("select xj from xfxx where id=?"), {saleId}).toDouble(), 59);
    EXPECT_EQ(t.count(QStringLiteral("xfsp")), 3);
    // The 1001 line: 10 × 0.9 × 3 = 27.
    EXPECT_EQ(t.scalar(QStringLiteral("select hjje from xfsp where spid='1001'")).toDouble(), 27);
    // The 3 sold take the stock of 1001 from 5 down to 2.
    EXPECT_EQ(t.scalar(QStringLiteral("select sl from sp where id='1001'")).toDouble(), 2);
    // The share of 6 on the first line is stored with that line's zhje of 9 as xfje.
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from ygtc where yg=1 and tcje=6 and xfje=9")).toInt(), 1);
    // The page shows the member as the sale left it, the new sale selected
    // with its lines, and the cashier is back at the search.
    EXPECT_EQ(page.salesGrid()->rowCount(), 2);
    ASSERT_TRUE(page.salesGrid()->currentRecord());
    EXPECT_EQ(page.salesGrid()->currentRecord()->text(QStringLiteral("id")), saleId);
    EXPECT_EQ(page.linesGrid()->rowCount(), 2);
    ASSERT_EQ(status.size(), 1);
    // Exactly one status message is sent, and it names the new sale id.
    EXPECT_EQ(status.first().first().toString(), QStringLiteral("收费成功：流水单号 ") + saleId);
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("accumulated"))->text(), QStringLiteral("959"));
    EXPECT_EQ(page.focusWidget(), page.searchEdit());
}

TEST(SaleEntryWindow, CommissionSharesStayWithinTheGoodsCommission) {
    TestDatabase t;
    SeedShop(t);
    SaleEntry entry;
    SaleLine line;
    line.spid = QStringLiteral("1001");
    line.spmc = QStringLiteral("洗发水");
    line.dj = 10;
    line.sl = 2;
    line.dzl = QStringLiteral("0.9");
    line.zhje = 9;
    line.hjje = 18;
    const int lineId = entry.addLine(line);
    // The dialog works on the line just added, whose commission allows 10% in all.
    TFrmYGTC d(t.ctx(), entry, lineId, QStringLiteral("123"));
    d.show();
    EXPECT_EQ(d.shareList()->headerItem()->text(1), QStringLiteral("提成比例(%)"));

    d.addClicked();
    // 10% is left before anyone takes a share, and the edit is filled in with it.
    EXPECT_EQ(d.statusLabel()->text(), QStringLiteral("该商品已有0个员工参与提成，提成比例还剩10%"));
    EXPECT_EQ(d.shareEdit()->text(), QStringLiteral("10"));
    d.shareEdit()->setText(QStringLiteral("6"));
    d.saveShareClicked();
    d.addClicked();
    // After the 6 is saved, 10 − 6 = 4 is offered next.
    EXPECT_EQ(d.shareEdit()->text(), QStringLiteral("4"));
    // 5 is more than the 4 left and 0 is not above zero, so both are refused with the two prompts
    // checked below.
    for (const char* share : {"5", "0"}) {
        d.addClicked();
        d.shareEdit()->setText(QString::fromLatin1(share));
        d.saveShareClicked();
    }
    EXPECT_EQ(t.prompter().texts(),
              (QStringList{QStringLiteral("提成之和已超过总提成!"), QStringLiteral("员工提成不能小于等于零")}));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    ASSERT_EQ(entry.commissions().size(), 1);
    EXPECT_EQ(entry.commissions()[0].yg, 1);
    EXPECT_EQ(entry.commissions()[0].tcje, 6);
    EXPECT_EQ(entry.commissions()[0].xfje, 9);
    EXPECT_EQ(d.employeeList()->count(), 1);

    // Taking the employee off gives the share back and drops the row.
    d.shareList()->setCurrentItem(d.shareList()->topLevelItem(0));
    d.removeClicked();
    EXPECT_TRUE(entry.commissions().isEmpty());
    // left() returns to 10 once the 6 is given back.
    EXPECT_EQ(d.shares().left(), 10);
    EXPECT_EQ(d.employeeList()->count(), 2);
    // No share row is selected after the removal, so the remove button is disabled.
    EXPECT_FALSE(Find<QPushButton>(&d, "removeButton")->isEnabled());

    // Another name clicked while the panel is open: the share still goes to
    // the employee the panel names.
    d.employeeList()->setCurrentRow(0);
    d.addClicked();
    const QString named = Find<QLabel>(&d, "shareEmployee")->text();
    // Changing the list selection after the panel opened must not change who receives the share.
    d.employeeList()->setCurrentRow(1);
    d.shareEdit()->setText(QStringLiteral("3"));
    d.saveShareClicked();
    ASSERT_EQ(entry.commissions().size(), 1);
    EXPECT_EQ(entry.commissions()[0].ygmc, named);
    EXPECT_EQ(d.shareList()->topLevelItem(0)->text(0), named);
    // The employee who took a share leaves the list of candidates.
    EXPECT_EQ(d.employeeList()->findItems(named, Qt::MatchExactly).size(), 0);
    EXPECT_EQ(d.employeeList()->count(), 1);
}

TEST(SaleEntryWindow, GoodsSelectionHandsLinesOverOnlyWhenSaved) {
    Entry e;
    SaleEntry sale;
    // The sale already holds 3 of 1001 at 0.9, with an hjje of 27.
    sale.addLine(SaleLine{0, QStringLiteral("1001"), QStringLiteral("洗发水"), 10, 3, QStringLiteral("0.9"), 9, 27});
    // Each pick selects goods by id, sets the quantity and adds them, answering the commission
    // dialog with the given step.
    const auto pick = [](TFrmXZXFSP& d, const char* spid, int quantity, ModalSteps::Step commission) {
        ModalSteps steps({commission});
        EXPECT_TRUE(d.goodsGrid()->selectWhere(QStringLiteral("id"), QString::fromLatin1(spid)));
        d.quantityBox()->setValue(quantity);
        d.addClicked();
        EXPECT_TRUE(steps.done());
    };
    {
        TFrmXZXFSP d(e.t.ctx(), sale, QStringLiteral("123"), QStringLiteral("0.8"));
        d.show();
        // A Chinese name typed through the input method searches by name, digits by number.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("护"));
        QApplication::sendEvent(d.searchEdit(), &typed);
        ASSERT_EQ(d.goodsGrid()->rowCount(), 1);
        EXPECT_EQ(d.goodsGrid()->value(0, QStringLiteral("id")).toString(), QStringLiteral("1002"));
        d.searchEdit()->clear();
        QTest::keyClicks(d.searchEdit(), QStringLiteral("100"));
        // Digits match by number, and "100" matches two goods here.
        EXPECT_EQ(d.goodsGrid()->rowCount(), 2);
        pick(d, "1002", 1, GiveShare(QStringLiteral("20")));
        pick(d, "1002", 2, NoShare());
        // 1 + 2 = 3 units of 1002 at 20 × 0.8 = 16 each give 48.
        EXPECT_EQ(d.pickedGrid()->footerText(QStringLiteral("hjje")), QStringLiteral("48"));
        d.reject();  // 关闭返回
    }
    // Rejecting the dialog drops the picks, so the sale keeps its one line and no commission.
    EXPECT_EQ(sale.lineCount(), 1);
    EXPECT_TRUE(sale.commissions().isEmpty());

    SaleOptions noZeroStock = LoadSaleOptions(e.t.db());
    noZeroStock.sellWithoutStock = false;
    ASSERT_TRUE(SaveSaleOptions(e.t.db(), noZeroStock));
    // Saved is reset so that the save below can be seen to set it.
    e.t.session().Saved = 0;
    TFrmXZXFSP d(e.t.ctx(), sale, QStringLiteral("123"), QStringLiteral("0.8"));
    d.show();
    // 3 on the sale and 3 more here are more than the 5 in stock.
    EXPECT_TRUE(d.goodsGrid()->selectWhere(QStringLiteral("id"), QStringLiteral("1001")));
    d.quantityBox()->setValue(3);
    d.addClicked();
    EXPECT_EQ(e.t.prompter().lastText(), QStringLiteral("消费数量大于库存数量，不能消费！"));
    // The refused quantity adds nothing to the picked lines.
    EXPECT_EQ(d.picked().lineCount(), 0);
    pick(d, "1001", 2, GiveShare(QStringLiteral("4")));
    pick(d, "1002", 1, NoShare());
    Click(&d, "saveButton");
    EXPECT_EQ(e.t.session().Saved, 1);
    ASSERT_EQ(sale.lineCount(), 3);
    // Picked lines follow the existing one, so index 1 is the 1001 line added here.
    EXPECT_EQ(sale.lines()[1].spid, QStringLiteral("1001"));
    ASSERT_EQ(sale.commissions().size(), 1);
    // The commission refers to the id the sale gave the picked line when it was saved.
    EXPECT_EQ(sale.commissions()[0].lineId, sale.lines()[1].id);
}

TEST(SaleEntryWindow, LinesSetTheAmountAndDeletingALineAsksFirst) {
    Entry e;
    EXPECT_TRUE(e.dialog->amountEdit()->isEnabled());
    // The total label stays hidden until a line is added.
    EXPECT_FALSE(Find<QLabel>(e.dialog.get(), "totalLabel")->isVisible());
    e.addLine("1001", 1, GiveShare(QStringLiteral("10")));
    e.dialog->amountEdit()->setText(QStringLiteral("5"));  // typed by hand …
    e.addLine("2001", 2);                                   // … and overwritten by the next line
    // 9 for one 1001 at 0.9, plus 8 for two of 2001, gives 17.
    EXPECT_EQ(e.dialog->amountEdit()->text(), QStringLiteral("17"));
    EXPECT_TRUE(Find<QLabel>(e.dialog.get(), "totalLabel")->isVisible());

    e.dialog->linesGrid()->selectRow(0);
    // Only the first delete is answered no, so the line stays. The second delete goes through.
    e.t.prompter().answer({false});
    e.dialog->deleteLineClicked();
    EXPECT_EQ(e.dialog->entry().lineCount(), 2);
    EXPECT_EQ(e.dialog->entry().commissions().size(), 1);
    e.dialog->deleteLineClicked();
    EXPECT_EQ(e.t.prompter().texts(),
              (QStringList{QStringLiteral("你确信要删除吗？"), QStringLiteral("你确信要删除吗？")}));
    EXPECT_EQ(e.dialog->entry().lineCount(), 1);
    EXPECT_TRUE(e.dialog->entry().commissions().isEmpty());
    // 17 − 9 = 8 once the 1001 line and its commission are gone.
    EXPECT_EQ(e.dialog->amountEdit()->text(), QStringLiteral("8"));

    SaleOptions fixedAmount = LoadSaleOptions(e.t.db());
    fixedAmount.changeAmount = false;
    ASSERT_TRUE(SaveSaleOptions(e.t.db(), fixedAmount));
    // Reopening picks up the saved option. With changeAmount off, the amount cannot be edited.
    e.open("123");
    EXPECT_FALSE(e.dialog->amountEdit()->isEnabled());
}

TEST(SaleEntryWindow, RateListStartsWithTheRuleInForce) {
    struct Case {
        const char* name;
        const char* rules;  // inserted after the starting rule 1 (the default)
        bool dropDefault;
        QStringList expected;
    };
    const Case cases[] = {
        {"default first, others in their order", "(5,0),(10,0)", false, {"1", "5", "10"}},
        {"no default: table order", "(5,0),(10,0)", true, {"1", "5", "10"}},
        {"default added later still first", "(5,0),(10,1)", true, {"10", "1", "5"}},
    };
    for (const Case& c : cases) {
        Entry e;
        // The case's rules are added after the seeded rule 1.
        e.t.exec(QStringLiteral("insert into jf (jf,mr) values ") + QString::fromLatin1(c.rules));
        // With no rule marked, table order stands. In the third case, 10 carries mr=1 and so comes
        // first.
        if (c.dropDefault) e.t.exec(QStringLiteral("update jf set mr=0 where jf=1"));
        e.open("123");
        QStringList rates;
        for (int i = 0; i < e.dialog->rateBox()->count(); ++i) rates << e.dialog->rateBox()->itemText(i);
        EXPECT_EQ(rates, c.expected) << c.name;
        // The first entry, the rule in force, is the one selected.
        EXPECT_EQ(e.dialog->rateBox()->currentIndex(), 0) << c.name;
    }
}

TEST(SaleEntryWindow, AFailedSettlementKeepsTheEntryOpenWithItsLines) {
    Entry e("123", true);
    // The ygtc insert is made to fail, so the settlement fails after the payment was already asked
    // for.
    e.t.refuse(QStringLiteral("insert"), QStringLiteral("ygtc"), QStringLiteral("commission refused"));
    e.addLine("1001", 2, GiveShare(QStringLiteral("10")));
    e.dialog->settleClicked();
    // Two of 1001 at 9 each: 18 is asked for once.
    EXPECT_EQ(e.paymentsAsked, QList<double>{18});
    EXPECT_TRUE(e.t.prompter().lastText().startsWith(QStringLiteral("数据库操作失败："))) << e.t.prompter().lastText();
    EXPECT_TRUE(e.dialog->isVisible());
    EXPECT_EQ(e.dialog->entry().lineCount(), 1);
    EXPECT_EQ(e.t.count(QStringLiteral("xfxx")), 0);
    // Stock stays at 5 and no sale row exists, so nothing of the failed settlement is kept.
    EXPECT_EQ(e.t.scalar(QStringLiteral("select sl from sp where id='1001'")).toDouble(), 5);
    EXPECT_EQ(e.t.session().ConsumptionSaved, 0);
}

TEST(SaleEntryWindow, ShortCardBalanceIsAskedBeforeAnythingIsWritten) {
    Entry e("200");
    // The card's 150 cannot cover 200, so the prompt splits it into 150 from the card and 50 in
    // cash.
    e.dialog->amountEdit()->setText(QStringLiteral("200"));
    // The first answer is no: the entry stays open and nothing is written.
    e.t.prompter().answer({false});
    e.dialog->settleClicked();
    EXPECT_EQ(e.t.prompter().lastText(), QStringLiteral("储值卡付款：150元，现金付款：50元？"));
    EXPECT_TRUE(e.dialog->isVisible());
    EXPECT_EQ(e.t.count(QStringLiteral("xfxx")), 0);

    // The second try is accepted, and the sale is written with the same split.
    e.dialog->settleClicked();
    EXPECT_FALSE(e.dialog->isVisible());
    EXPECT_EQ(e.t.session().ConsumptionSaved, 1);
    EXPECT_EQ(e.t.scalar(QStringLiteral("select xj from xfxx")).toDouble(), 50);
    EXPECT_EQ(e.t.scalar(QStringLiteral("select czk from xfxx")).toDouble(), 150);
    // The card balance is spent down to 0.
    EXPECT_EQ(e.t.scalar(QStringLiteral("select knje from hyxx where hykh='200'")).toDouble(), 0);
}

TEST(SaleEntryWindow, ClosingAsksOnlyWhenGoodsWereEntered) {
    Entry e;
    // F4 closes the entry at once when no goods were entered.
    QTest::keyClick(e.dialog->searchEdit(), Qt::Key_F4);
    EXPECT_FALSE(e.dialog->isVisible());
    EXPECT_TRUE(e.t.prompter().shown().isEmpty());

    e.open("123");
    e.addLine("2001", 1);
    e.t.prompter().answer({false});
    // Escape asks first, and the no answer keeps the entry open.
    QTest::keyClick(e.dialog->searchEdit(), Qt::Key_Escape);
    EXPECT_TRUE(e.dialog->isVisible());
    Click(e.dialog.get(), "closeButton");
    EXPECT_FALSE(e.dialog->isVisible());
    // One prompt came from Escape and one from the close button.
    EXPECT_EQ(e.t.prompter().shown().size(), 2);
    EXPECT_EQ(e.t.count(QStringLiteral("xfxx")), 0);
}

// The receipt tells the customer the card as the sale left it: the points of
// a discount card, the balance of a stored-value card under 卡内余额.
TEST(SaleEntryWindow, TheReceiptGoesToThePrinterNamedInPrinterIni) {
    const struct {
        const char* card;
        const char* memberLine;  // after the sale of 3 面膜 for 12
    } cases[] = {{"123", "会员姓名：张三会员积分：%1分"}, {"200", "会员姓名：李四卡内余额：138"}};
    for (const auto& c : cases) {
        Entry e(c.card);
        PrinterSettings printer;
        printer.printReceipt = true;
        printer.method = 0;
        printer.title1 = QStringLiteral("星澜美发");
        printer.device = e.t.dir() + QStringLiteral("/receipt.bin");
        ASSERT_TRUE(SavePrinterSettings(e.t.db().appDir(), printer));
        // Reopening reads the printer settings saved just above, which tick the receipt box.
        e.open(c.card);
        EXPECT_TRUE(Find<QCheckBox>(e.dialog.get(), "printReceipt")->isChecked());
        e.addLine("2001", 3);
        e.dialog->settleClicked();
        EXPECT_FALSE(e.dialog->isVisible()) << c.card;

        QFile file(printer.device);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.card;
        const QString text = QStringDecoder("GB18030").decode(file.readAll());
        const QString saleId = e.t.scalar(QStringLiteral("select id from xfxx")).toString();
        // The points are read from hyxx after the sale and formatted as they appear on the receipt
        // line.
        const QString points = FormatNumber(
            e.t.scalar(QStringLiteral("select hyjf from hyxx where hykh=?"), {QString::fromLatin1(c.card)}).toDouble());
        EXPECT_TRUE(text.contains(QStringLiteral("星澜美发\r\n"))) << text;
        EXPECT_TRUE(text.contains(QStringLiteral("流水单号：") + saleId)) << text;
        const QString memberLine = QString::fromUtf8(c.memberLine).replace(QStringLiteral("%1"), points);
        EXPECT_TRUE(text.contains(memberLine + QStringLiteral("\r\n"))) << text;
        EXPECT_TRUE(text.contains(QStringLiteral("消费1项，合计：12元"))) << text;
    }
}

// The drawer opens with a sale that took cash, with the receipt or, when no
// receipt is printed, on its own; it stays shut for a sale paid from the
// card and while 打开钱箱 is off.
TEST(SaleEntryWindow, TheCashDrawerOpensWhenTheSaleTakesCash) {
    const struct {
        const char* card;
        bool receipt;
        bool drawer;
        QByteArray pulse;  // after the receipt, if any
    } cases[] = {
        {"123", true, true, CashDrawerPulse()},
        {"123", false, true, CashDrawerPulse()},
        {"123", true, false, {}},
        {"200", true, true, {}},  // stored-value card, nothing in cash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.card) + (c.receipt ? " receipt" : "") + (c.drawer ? " drawer" : ""));
        Entry e(c.card);
        PrinterSettings printer;
        printer.printReceipt = c.receipt;
        printer.openDrawer = c.drawer;
        printer.device = e.t.dir() + QStringLiteral("/receipt.bin");
        ASSERT_TRUE(SavePrinterSettings(e.t.db().appDir(), printer));
        e.open(c.card);
        e.addLine("2001", 3);
        e.dialog->settleClicked();
        ASSERT_FALSE(e.dialog->isVisible());
        // Only the card 123 sale takes cash, while card 200 pays from its balance.
        EXPECT_EQ(e.t.scalar(QStringLiteral("select xj from xfxx")).toDouble() > 0, c.card == std::string("123"));

        QFile file(printer.device);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The expected pulse is cut from the end, leaving the receipt bytes alone.
        const QByteArray receipt = bytes.left(bytes.size() - c.pulse.size());
        EXPECT_TRUE(bytes.endsWith(c.pulse));
        // The receipt prefix is present only when a receipt was printed.
        EXPECT_EQ(receipt.startsWith("\x1B\x40"), c.receipt);
        EXPECT_EQ(bytes.count(CashDrawerPulse()), c.pulse.isEmpty() ? 0 : 1);
        if (!c.receipt) {
            // Without a receipt, the file holds just the pulse or nothing at all.
            EXPECT_EQ(bytes, c.pulse);
        }
        // Neither the drawer nor the receipt causes a prompt.
        EXPECT_TRUE(e.t.prompter().shown().isEmpty()) << e.t.prompter().lastText();
    }
}
