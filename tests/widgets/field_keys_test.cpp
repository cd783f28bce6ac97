/*
 * Tests EnterChain and the numeric key filters from field_keys.h. FourFields builds a window whose
 * middle two fields cannot take focus. Enter pressed in the first field must therefore land on the
 * last, whether the chain is listed explicitly or follows the tab order. A chain ending on a
 * button moves focus to it and is pressed only by Enter on the button itself. The numeric cases
 * type key by key and compare the text the filter kept.
 */
#include "widgets/field_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window of four fields, the second disabled and the third hidden.
struct FourFields {
    // window is declared first, so it exists before the member initialisers below make it the
    // parent of each field; destroying it deletes them.
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* disabled = new QLineEdit(&window);
    QCheckBox* hidden = new QCheckBox(&window);
    QLineEdit* last = new QLineEdit(QStringLiteral("typed"), &window);

    FourFields() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(disabled),
                           static_cast<QWidget*>(hidden), static_cast<QWidget*>(last)})
            layout->addWidget(w);
        disabled->setEnabled(false);
        hidden->hide();
    }
    QList<QWidget*> fields() const { return {first, disabled, hidden, last}; }
    void show() {
        window.show();
        // The window is made active so that setFocus takes effect and QApplication::focusWidget()
        // can be compared with the expected field.
        QApplication::setActiveWindow(&window);
        first->setFocus();
    }
};

}  // namespace

TEST(FieldKeys, EnterSkipsFieldsThatCannotTakeTheFocus) {
    // Both ways of building a chain must give the same result; each pass builds a fresh window, so
    // the first pass leaves no chain behind.
    for (const bool tabOrder : {false, true}) {
        FourFields w;
        if (tabOrder)
            EnterChain::followTabOrder(&w.window);
        else
            new EnterChain(w.fields(), &w.window);
        w.show();
        QTest::keyClick(w.first, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), w.last) << "tab order: " << tabOrder;
        // Arriving by Enter selects the whole text of the next field, so the next typing replaces
        // it.
        EXPECT_EQ(w.last->selectedText(), QStringLiteral("typed")) << "tab order: " << tabOrder;
    }
}

TEST(FieldKeys, EnterOnTheButtonEndingAChainPressesIt) {
    FourFields w;
    auto* save = new QPushButton(QStringLiteral("保存"), &w.window);
    QSignalSpy pressed(save, &QPushButton::clicked);
    // Only two of the fields and the button are listed; the disabled and hidden fields are simply
    // left out of this chain.
    new EnterChain({w.first, w.last, save}, &w.window);
    w.show();
    // Keypad Enter and Return both advance along the chain.
    QTest::keyClick(w.first, Qt::Key_Enter);
    QTest::keyClick(w.last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), save);
    // Reaching the button by Enter must not press it.
    EXPECT_EQ(pressed.count(), 0);
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1);
}

// Each case gives the decimals and digit limits, the keys typed and the text left. With 2
// decimals, "3.456" stops at "3.45". With 0 decimals the point and the minus sign are both
// refused, so "12.5-3" keeps "1253".
TEST(FieldKeys, NumericFieldsRefuseWhatIsNoNumber) {
    const struct {
        int decimals;
        int maxDigits;
        const char* typed;
        const char* kept;
    } cases[] = {
        {-1, -1, "1..5a", "1.5"},
        {-1, -1, "12.345", "12.345"},
        {0, -1, "12.5-3", "1253"},
        {2, 10, "3.456", "3.45"},
        {2, 10, "12345678901", "1234567890"},
        {0, 12, "1234567890123", "123456789012"},
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        MakeNumeric(&edit, c.decimals, c.maxDigits);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.kept)) << c.typed;
    }
    QLineEdit amount;
    // The amount filter keeps two decimals, as "0.125" becoming "0.12" shows.
    MakeAmountEdit(&amount);
    QTest::keyClicks(&amount, QStringLiteral("0.125"));
    EXPECT_EQ(amount.text(), QStringLiteral("0.12"));
}
