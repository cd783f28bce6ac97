/*
 * Tests the payment rules in core/payment.h and the TFrmSFCT payment dialog. The rule tests call
 * SplitPayment, CheckCombinedPayment, PaymentChange and CheckSinglePayment directly. The dialog
 * tests drive the window through WindowDriver, typing into and clicking widgets found by object
 * name. They then read what the dialog stored in the shared Session and what it showed through the
 * test prompter. Going by the names the dialog shows, method codes "1" to "5" are cash,
 * stored-value card, credit card, voucher and combined payment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/outcome.h"
#include "widgets/TFrmSFCT.h"
#include "core/payment.h"
#include "support/test_db.h"
#include "support/window_driver.h"

// For methods 1 to 4 the whole due amount goes to that method's own column, whatever the part
// fields hold.
TEST(PaymentRules, EachMethodFillsItsOwnColumn) {
    struct Case {
        QString method;
        PaymentSplit expected;
    };
    const Case cases[] = {
        {"1", {80, 0, 0, 0}}, {"2", {0, 80, 0, 0}}, {"3", {0, 0, 80, 0}}, {"4", {0, 0, 0, 80}}};
    for (const Case& c : cases) {
        Payment p;
        p.method = c.method;
        p.cash = 5;  // parts only count for a combined payment
        const PaymentSplit s = SplitPayment(p, 80);
        EXPECT_EQ(s.xj, c.expected.xj) << c.method;
        EXPECT_EQ(s.czk, c.expected.czk) << c.method;
        EXPECT_EQ(s.xyk, c.expected.xyk) << c.method;
        EXPECT_EQ(s.djq, c.expected.djq) << c.method;
    }
    // For the combined method the parts pass through unchanged: 30 and 50 land in the first and
    // third columns.
    const PaymentSplit combined = SplitPayment({"5", 30, 0, 50, 0}, 80);
    EXPECT_EQ(combined.xj, 30);
    EXPECT_EQ(combined.czk, 0);
    EXPECT_EQ(combined.xyk, 50);
    EXPECT_EQ(combined.djq, 0);
}

TEST(PaymentRules, CombinedPartsMustAddUpToTheCent) {
    // 50 + 29.99 is 79.99, one cent short of 80, so the parts are refused with this message.
    EXPECT_FALSE(CheckCombinedPayment(80, {"5", 50, 29.99, 0, 0}));
    EXPECT_EQ(CheckCombinedPayment(80, {"5", 50, 29.99, 0, 0}).message(),
              QStringLiteral("实收金额不等于应收金额！"));
    EXPECT_TRUE(CheckCombinedPayment(80, {"5", 30, 50, 0, 0}));
    // In doubles, 0.1 + 0.2 is not exactly 0.3, so the check must compare to the cent rather than
    // with ==.
    EXPECT_TRUE(CheckCombinedPayment(0.3, {"5", 0.1, 0.2, 0, 0}));  // not fooled by binary fractions
    EXPECT_EQ(PaymentChange(QStringLiteral("100"), 80), 20);
    // Change is received minus due and may be negative: 59.5 − 80 = −20.5.
    EXPECT_EQ(PaymentChange(QStringLiteral("59.5"), 80), -20.5);
    EXPECT_EQ(PaymentChange(QString(), 80), -80);  // nothing received
    // A value one cent below zero is refused, while exactly zero passes.
    EXPECT_FALSE(CheckSinglePayment(-0.01));
    EXPECT_TRUE(CheckSinglePayment(0));
}

namespace {

// Every window gets a fresh driver with its own test context t. PaymentOk is cleared first, so a
// true value can only come from this dialog.
struct PaymentWindow : WindowDriver<TFrmSFCT> {

    explicit PaymentWindow(double due, std::optional<double> balance = std::nullopt) {
        t.session().PaymentOk = false;
        // The optional card balance decides the opening choice: below the due amount it opens on
        // combined payment, at or above it on card payment.
        dialog = std::make_unique<TFrmSFCT>(t.ctx(), due, balance);
        dialog->show();
    }
    // The tests tell whether the dialog closed by whether it is still visible.
    bool open() const { return dialog->isVisible(); }
};

}  // namespace

TEST(PaymentDialog, CashWithChange) {
    PaymentWindow w(80);
    // The amount as the sale has it, not filled up to two decimals.
    EXPECT_EQ(w.find<QLabel>("amountDue")->text(), QStringLiteral("80"));
    EXPECT_EQ(w.find<QLineEdit>("methodName")->text(), QStringLiteral("现金付款"));
    EXPECT_EQ(w.find<QLineEdit>("changeAmount")->text(), QStringLiteral("0.00"));
    // With no balance given, the stored-value card choice is disabled.
    EXPECT_FALSE(w.find<QRadioButton>("cardChoice")->isEnabled());
    EXPECT_FALSE(w.find<QGroupBox>("combinedPanel")->isVisible());
    w.type("amountReceived", QStringLiteral("100"));
    // Once an amount is received the change shows unpadded ("20"), although it read "0.00" before
    // any typing.
    EXPECT_EQ(w.find<QLineEdit>("changeAmount")->text(), QStringLiteral("20"));
    w.click("okButton");
    // The confirmation names the method and the due amount exactly as the sale has it.
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("现金付款80是否确定？"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("系统提示"));
    const Session& s = w.t.session();
    EXPECT_TRUE(s.PaymentOk);
    EXPECT_EQ(s.PaymentMethod, QStringLiteral("1"));
    // A single-method payment leaves every part at zero; what was paid is recorded as the
    // PaidAmount and ChangeAmount text.
    EXPECT_EQ(s.PayCashPart + s.PayCardPart + s.PayCreditPart + s.PayVoucherPart, 0);
    EXPECT_EQ(s.PaidAmount, QStringLiteral("100"));
    EXPECT_EQ(s.ChangeAmount, QStringLiteral("20"));
    EXPECT_FALSE(w.open());
}

TEST(PaymentDialog, TooLittleReceivedKeepsTheDialogOpen) {
    PaymentWindow w(80);
    w.type("amountReceived", QStringLiteral("70"));
    w.click("okButton");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("实收金额不能小于应收金额！"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_FALSE(w.t.session().PaymentOk);
    // Even when refused, the typed amount and the negative change are already stored in the
    // session.
    EXPECT_EQ(w.t.session().PaidAmount, QStringLiteral("70"));
    EXPECT_EQ(w.t.session().ChangeAmount, QStringLiteral("-10"));
    EXPECT_TRUE(w.open());
    // Cancelling the question also keeps it open.
    w.type("amountReceived", QStringLiteral("80"));
    // The prompter's next answer is No, so the confirmation question is declined.
    w.t.prompter().answer({false});
    w.click("okButton");
    EXPECT_FALSE(w.t.session().PaymentOk);
    EXPECT_TRUE(w.open());
}

TEST(PaymentDialog, ChoosingAMethodSetsItsCodeAndName) {
    struct Case {
        const char* choice;
        QString code;
        QString name;
        bool panel;
    };
    const Case cases[] = {{"creditChoice", "3", "信用卡付款", false},
                          {"voucherChoice", "4", "代金券付款", false},
                          {"combinedChoice", "5", "联合付款", true},
                          {"cashChoice", "1", "现金付款", false}};
    PaymentWindow w(80);
    for (const Case& c : cases) {
        // The cases are ordered so that each click changes the choice, ending back on cash; only
        // the combined choice shows its panel.
        w.click(c.choice);
        EXPECT_EQ(w.t.session().PaymentMethod, c.code) << c.choice;
        EXPECT_EQ(w.find<QLineEdit>("methodName")->text(), c.name);
        EXPECT_EQ(w.find<QGroupBox>("combinedPanel")->isVisible(), c.panel) << c.choice;
    }
    w.click("voucherChoice");
    w.click("okButton");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("代金券付款80是否确定？"));
    EXPECT_EQ(w.t.session().PaymentMethod, QStringLiteral("4"));
    EXPECT_TRUE(w.t.session().PaymentOk);
}

TEST(PaymentDialog, SmallCardBalanceOpensOnCombinedPayment) {
    // The balance of 50 is below the due 80, so the card part is prefilled with all 50 and only
    // the remaining 30 has to be typed as cash.
    PaymentWindow w(80, 50.0);
    EXPECT_TRUE(w.find<QRadioButton>("combinedChoice")->isChecked());
    EXPECT_TRUE(w.find<QGroupBox>("combinedPanel")->isVisible());
    EXPECT_EQ(w.find<QLineEdit>("cardPart")->text(), QStringLiteral("50"));
    EXPECT_EQ(w.t.session().PaymentMethod, QStringLiteral("5"));
    w.type("cashPart", QStringLiteral("30"));
    w.click("okButton");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("是否确定联合结账？"));
    const Session& s = w.t.session();
    EXPECT_TRUE(s.PaymentOk);
    EXPECT_EQ(s.PayCardPart, 50);
    EXPECT_EQ(s.PayCashPart, 30);
    EXPECT_EQ(s.PayCreditPart, 0);
    EXPECT_FALSE(w.open());
}

TEST(PaymentDialog, ReceiptAmountsKeepTheirText) {
    // What the receipt prints: the amount received as typed, the change as shown.
    PaymentWindow cash(80);
    // "100.00" is stored exactly as typed, while the change keeps its shown text "20".
    cash.type("amountReceived", QStringLiteral("100.00"));
    cash.click("okButton");
    EXPECT_EQ(cash.t.session().PaidAmount, QStringLiteral("100.00"));
    EXPECT_EQ(cash.t.session().ChangeAmount, QStringLiteral("20"));

    PaymentWindow combined(80);
    combined.click("combinedChoice");
    // With the received field empty, a combined payment stores an empty PaidAmount and the change
    // keeps its initial "0.00".
    combined.type("amountReceived", QString());
    combined.type("cashPart", QStringLiteral("80"));
    combined.click("okButton");
    EXPECT_TRUE(combined.t.session().PaymentOk);
    EXPECT_EQ(combined.t.session().PaidAmount, QString());
    EXPECT_EQ(combined.t.session().ChangeAmount, QStringLiteral("0.00"));
}

TEST(PaymentDialog, CombinedPartsThatMissTheAmountAreRefused) {
    PaymentWindow w(80);
    w.click("combinedChoice");
    w.type("cashPart", QStringLiteral("50"));
    w.type("creditPart", QStringLiteral("29.99"));
    w.click("okButton");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("实收金额不等于应收金额！"));
    EXPECT_FALSE(w.t.session().PaymentOk);
    // A refused combined payment stores none of its parts.
    EXPECT_EQ(w.t.session().PayCashPart, 0);
    EXPECT_TRUE(w.open());
}

TEST(PaymentDialog, LargeCardBalanceOpensOnCardPayment) {
    // The balance of 200 covers the due 80, so card payment is chosen and the whole amount goes to
    // the card part.
    PaymentWindow w(80, 200.0);
    EXPECT_TRUE(w.find<QRadioButton>("cardChoice")->isChecked());
    EXPECT_EQ(w.find<QLineEdit>("methodName")->text(), QStringLiteral("储值卡付款"));
    w.click("okButton");
    EXPECT_EQ(w.t.session().PaymentMethod, QStringLiteral("2"));
    EXPECT_EQ(w.t.session().PayCardPart, 80);
    EXPECT_TRUE(w.t.session().PaymentOk);
}

TEST(PaymentDialog, CancelLeavesNothingPaid) {
    PaymentWindow w(80);
    w.type("amountReceived", QStringLiteral("100"));
    QApplication::setActiveWindow(w.dialog.get());
    // F4 cancels: the dialog closes with nothing paid. The window is made active first so the key
    // reaches the dialog.
    QTest::keyClick(w.find<QLineEdit>("amountReceived"), Qt::Key_F4);
    EXPECT_FALSE(w.t.session().PaymentOk);
    EXPECT_EQ(w.t.session().PayCashPart + w.t.session().PayCardPart, 0);
    EXPECT_FALSE(w.open());
}
