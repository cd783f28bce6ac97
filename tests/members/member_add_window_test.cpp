/*
 * Tests drive the add-member dialog through a fixture that replaces its payment step with a stub,
 * which records each amount asked and answers as the test chooses. A test fills fields by object
 * name and clicks okButton. It then checks the prompter's text and caption, the session counters
 * and the rows written to the test database. The cases cover scheme lists per card kind, a paid
 * and a cancelled stored-value save, refusals before payment, a discount save without payment, the
 * introducer pick list, typed dates, Enter navigation and photo storage.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "members/TFormTJHY.h"
#include "members/member_add_fixture.h"
#include "members/member_form.h"
#include "support/window_driver.h"
#include "widgets/data_grid.h"

namespace {

struct AddWindow : WindowDriver<TFormTJHY> {
    // Every amount the dialog asked the stub to collect, in order, so a test can tell one payment
    // from none.
    QList<double> paymentsAsked;
    // The stub's answer, also copied to session PaymentOk; set it to false before saving to act as
    // a cancelled payment.
    bool confirmPayment = true;

    AddWindow() {
        AddTestSchemes(t);
        // Reset so that a test can require exactly one successful save.
        t.session().Saved = 0;
        dialog = std::make_unique<TFormTJHY>(t.ctx());
        // The stub sets PaymentOk and PaymentMethod in the session before returning, so the dialog
        // reads its result there as it would after a real payment.
        dialog->runPayment = [this](double amount) {
            paymentsAsked << amount;
            t.session().PaymentOk = confirmPayment;
            t.session().PaymentMethod = QStringLiteral("3");
            return confirmPayment;
        };
        // A widget in a hidden window never reports isVisible() as true, so the visibility checks
        // need the dialog shown.
        dialog->show();
    }
    // Card kind index 1 with matching passwords and an amount of 100 makes a save that passes
    // validation and asks for payment.
    void fillStoredValueMember() {
        type("cardNo", QStringLiteral("2001"));
        find<QLineEdit>("memberName")->setText(QStringLiteral("王五"));
        find<QComboBox>("cardKind")->setCurrentIndex(1);
        type("password", QStringLiteral("88"));
        type("passwordAgain", QStringLiteral("88"));
        type("amount", QStringLiteral("100"));
    }
    void save() { click("okButton"); }
};

}  // namespace

// Index 0 shows the level's rate and hides the password. Index 1 offers two schemes, and index 2
// offers one, under a different label.
TEST(AddMemberWindow, CardTypeChoosesTheSchemesAndTheirDescription) {
    AddWindow w;
    QLineEdit* password = w.find<QLineEdit>("password");
    EXPECT_FALSE(password->isVisible());
    EXPECT_EQ(w.find<QLabel>("levelRate")->text(), QStringLiteral("1折"));
    w.find<QComboBox>("cardKind")->setCurrentIndex(1);
    EXPECT_TRUE(password->isVisible());
    QComboBox* scheme = w.find<QComboBox>("scheme");
    EXPECT_EQ(scheme->count(), 2);
    EXPECT_EQ(w.find<QLabel>("schemeDescription")->text(), QStringLiteral("交费100元实际存入卡中110元"));
    scheme->setCurrentIndex(1);
    EXPECT_EQ(w.find<QLabel>("schemeDescription")->text(), QStringLiteral("消费100元转换现金5元"));
    EXPECT_EQ(w.find<QLabel>("schemeLabel")->text(), QStringLiteral("优惠方式："));
    w.find<QComboBox>("cardKind")->setCurrentIndex(2);
    EXPECT_EQ(scheme->count(), 1);
    EXPECT_EQ(w.find<QLabel>("schemeDescription")->text(), QStringLiteral("交费100元可消费10次"));
    EXPECT_EQ(w.find<QLabel>("schemeLabel")->text(), QStringLiteral("计次模式："));
}

TEST(AddMemberWindow, SavesAStoredValueMemberThroughThePayment) {
    AddWindow w;
    w.fillStoredValueMember();
    w.save();
    // The payment is asked for the typed 100. The card is stored with 110, as the first scheme's
    // description says, and xyk records the 100 paid.
    EXPECT_EQ(w.paymentsAsked, QList<double>{100});
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("添加成功！"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("正确"));
    EXPECT_EQ(w.t.session().Saved, 1);
    EXPECT_EQ(w.t.session().LastMemberCardNo, QStringLiteral("2001"));
    EXPECT_EQ(w.t.scalar(QStringLiteral("select knje from hyxx where hykh='2001'")).toDouble(), 110);
    EXPECT_EQ(w.t.scalar(QStringLiteral("select xyk from hyjf")).toDouble(), 100);
    EXPECT_FALSE(w.dialog->isVisible());
}

// With the payment refused, the four tables stay empty and the dialog stays open with what was
// typed.
TEST(AddMemberWindow, CancelledPaymentWritesNothingAndKeepsTheDialog) {
    AddWindow w;
    w.confirmPayment = false;
    w.fillStoredValueMember();
    w.save();
    EXPECT_EQ(w.paymentsAsked.size(), 1);
    for (const char* table : {"hyxx", "hyczk", "hyjf", "tx"})
        EXPECT_EQ(w.t.count(QString::fromLatin1(table)), 0);
    EXPECT_EQ(w.t.session().Saved, 0);
    EXPECT_TRUE(w.dialog->isVisible());
    EXPECT_EQ(w.find<QLineEdit>("cardNo")->text(), QStringLiteral("2001"));
}

TEST(AddMemberWindow, RefusalsUseTheirCaptionAndAskForNoPayment) {
    AddWindow w;
    w.fillStoredValueMember();
    w.find<QComboBox>("cardKind")->setCurrentIndex(2);
    w.type("amount", QStringLiteral("50"));
    w.save();
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("储值金额：50必须大于100元"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("提示"));
    // The amount is still 50 here, yet the password message is shown, so the password check runs
    // before the amount check.
    w.type("passwordAgain", QStringLiteral("89"));
    w.save();
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("密码不一致！"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_TRUE(w.paymentsAsked.isEmpty());
    EXPECT_TRUE(w.dialog->isVisible());
}

// A discount card asks for no payment; state index 1 is stored as kzt '不可用'.
TEST(AddMemberWindow, DiscountMemberNeedsNoPayment) {
    AddWindow w;
    w.type("cardNo", QStringLiteral("3001"));
    w.find<QLineEdit>("memberName")->setText(QStringLiteral("赵六"));
    w.find<QComboBox>("state")->setCurrentIndex(1);
    w.save();
    EXPECT_TRUE(w.paymentsAsked.isEmpty());
    EXPECT_EQ(w.t.count(QStringLiteral("hyzkk"), QStringLiteral("kzt='不可用'")), 1);
    EXPECT_EQ(w.t.session().Saved, 1);
}

TEST(AddMemberWindow, IntroducerPickListFillsTheField) {
    AddWindow w;
    NewMember introducer = TestMember(CardKind::Discount, QStringLiteral("777"));
    // The introducer is added directly, so the picker has a row to find.
    ASSERT_TRUE(AddMember(w.t.db(), introducer, CashPayment(), QStringLiteral("admin"), TestMoment()));
    IntroducerPicker picker(w.t.ctx());
    picker.searchField()->setText(QStringLiteral("77"));
    QTest::keyClick(picker.searchField(), Qt::Key_Return);
    ASSERT_EQ(picker.grid()->rowCount(), 1);
    picker.grid()->selectRow(0);
    picker.choose();
    EXPECT_EQ(picker.chosenCardNo(), QStringLiteral("777"));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

// A half-typed date is refused before anything is written. Compact and slash forms are stored as
// yyyy-MM-dd, and tx keeps the birthday's month and day, here "0709".
TEST(AddMemberWindow, TypedDatesAreStoredOrRefused) {
    AddWindow w;
    w.type("cardNo", QStringLiteral("5001"));
    w.find<QLineEdit>("memberName")->setText(QStringLiteral("孙八"));
    w.type("birthDate", QStringLiteral("1990-07-0"));  // half typed
    w.save();
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("出生日期不是有效的日期，请按 2011-11-10 的格式输入！"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(w.t.count(QStringLiteral("hyxx")), 0);

    w.type("birthDate", QStringLiteral("19900709"));
    w.type("joinDate", QStringLiteral("2023/1/5"));
    w.save();
    EXPECT_EQ(w.t.scalar(QStringLiteral("select csrq from hyxx")).toString(), QStringLiteral("1990-07-09"));
    EXPECT_EQ(w.t.scalar(QStringLiteral("select jrrq from hyxx")).toString().left(10), QStringLiteral("2023-01-05"));
    EXPECT_EQ(w.t.scalar(QStringLiteral("select txsj from tx")).toString(), QStringLiteral("0709"));
}

TEST(AddMemberWindow, EnterMovesToTheNextField) {
    AddWindow w;
    // The later focusWidget() check needs the dialog to be the active window.
    QApplication::setActiveWindow(w.dialog.get());
    QLineEdit* cardNo = w.find<QLineEdit>("cardNo");
    cardNo->setFocus();
    QTest::keyClick(cardNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.find<QLineEdit>("memberName"));
}

TEST(AddMemberWindow, APictureFileIsStoredAsJpeg) {
    AddWindow w;
    const QString png = w.t.dir() + QStringLiteral("/photo.png");
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(png));
    ASSERT_TRUE(w.dialog->form()->loadPhotoFile(png));
    // The failed load leaves the PNG loaded before in place, which is why the stored photo still
    // measures 40×50.
    EXPECT_FALSE(w.dialog->form()->loadPhotoFile(w.t.dir() + QStringLiteral("/missing.png")));
    w.type("cardNo", QStringLiteral("4001"));
    w.find<QLineEdit>("memberName")->setText(QStringLiteral("周七"));
    w.save();
    const QByteArray stored = w.t.scalar(QStringLiteral("select photo from hyxx")).toByteArray();
    ASSERT_GT(stored.size(), 2);
    EXPECT_TRUE(stored.startsWith("\xff\xd8"));  // JPEG start of image
    EXPECT_EQ(QImage::fromData(stored).size(), QSize(40, 50));
}
