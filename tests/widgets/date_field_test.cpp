/*
 * Tests DateField and ParseTypedDate, using QTest to send real key events. Each typed form must
 * parse the same way through the free function and through the field. A half-typed date is
 * coloured and refused by CheckDates with a message built from its buddy label. Committing an edit
 * rewrites the text in stored form and emits dateChanged once. The calendar popup opens on a set
 * page for an empty field, or on the shown date otherwise. Each test builds its own parent
 * QWidget, and the fields are destroyed with it.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QTest>

#include "core/formatting.h"
#include "widgets/date_field.h"
#include "widgets/field_keys.h"

// Each input is paired with the date it must give, and an invalid QDate means refused. For example
// "2024-02-29" is accepted but "2023-02-29" is refused, since 2023 has no 29 February; mixed
// separators such as "1990-07/09" are refused too.
TEST(DateField, ReadsEveryTypedForm) {
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"1990-07-09", QDate(1990, 7, 9)}, {"19900709", QDate(1990, 7, 9)},  {"1990/7/9", QDate(1990, 7, 9)},
        {"1990/07/09", QDate(1990, 7, 9)}, {"1990-7-9", QDate(1990, 7, 9)},  {"2024-02-29", QDate(2024, 2, 29)},
        {"2023-02-29", QDate()},           {"1990-07", QDate()},             {"199007", QDate()},
        {"1990-07/09", QDate()},           {"1990-13-01", QDate()},          {"", QDate()},
    };
    QWidget window;
    // One Optional field is reused for every case, so each case has to overwrite whatever text the
    // previous case left behind.
    DateField field(QStringLiteral("someDate"), &window, DateField::Kind::Optional);
    for (const auto& c : cases) {
        EXPECT_EQ(ParseTypedDate(QString::fromLatin1(c.typed)), c.date) << c.typed;
        // Typed key by key over a selected text, as the operator does.
        field.setFocus();
        // Selecting everything first makes the first typed key replace the previous case's text
        // rather than append to it.
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(c.typed));
        // Typing an empty string sends no keys, so the field would still hold the previous case;
        // clear() makes the empty case really empty.
        if (*c.typed == '\0') field.clear();
        EXPECT_EQ(field.date(), c.date) << c.typed;
        // An empty Optional field still counts as readable; any other text is readable only when
        // it parses to a valid date.
        EXPECT_EQ(field.isReadable(), c.date.isValid() || *c.typed == '\0') << c.typed;
    }
}

TEST(DateField, HalfTypedDateIsShownAsNotValidAndRefused) {
    QWidget window;
    DateField birth(QStringLiteral("birthDate"), &window, DateField::Kind::Optional);
    // Given no Kind, the field is required and starts on today's date, as the next checks show.
    DateField join(QStringLiteral("joinDate"), &window);
    // The labels supply the field names CheckDates puts into its messages; the messages drop the
    // label's trailing colon.
    BuddyLabel(QStringLiteral("出生日期："), &birth, &window);
    BuddyLabel(QStringLiteral("加入日期："), &join, &window);
    const QColor normal = birth.palette().color(QPalette::Text);
    EXPECT_TRUE(birth.isBlank());
    EXPECT_EQ(join.date(), QDate::currentDate());
    EXPECT_TRUE(CheckDates({&birth, &join}));  // an empty optional date stays empty

    QTest::keyClicks(&birth, QStringLiteral("1990-0"));
    // A text colour that differs from the palette's normal colour is how the field shows that its
    // date cannot be read.
    EXPECT_NE(birth.palette().color(QPalette::Text), normal);
    const Outcome refused = CheckDates({&birth, &join});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), QStringLiteral("出生日期不是有效的日期，请按 2011-11-10 的格式输入！"));

    // The refusal left the text selected, so the cursor is moved to the end without selecting;
    // "7-09" then appends to "1990-0" to give "1990-07-09".
    birth.end(false);  // the refusal selected the field
    QTest::keyClicks(&birth, QStringLiteral("7-09"));
    EXPECT_EQ(birth.palette().color(QPalette::Text), normal);
    join.clear();  // a required date may not be left empty
    EXPECT_EQ(CheckDates({&birth, &join}).message(), QStringLiteral("加入日期不是有效的日期，请按 2011-11-10 的格式输入！"));
}

TEST(DateField, TypingANewYearOverTheSelectionReplacesTheDate) {
    QWidget window;
    DateField join(QStringLiteral("joinDate"), &window);
    join.setDate(QDate(2020, 5, 6));
    QList<QDate> signalled;
    QObject::connect(&join, &DateField::dateChanged, [&](const QDate& d) { signalled << d; });
    join.setFocus();
    join.selectAll();
    QTest::keyClicks(&join, QStringLiteral("20190506"));
    EXPECT_EQ(join.date(), QDate(2019, 5, 6));
    emit join.editingFinished();
    EXPECT_EQ(join.text(), QStringLiteral("2019-05-06"));  // shown the way it is stored
    EXPECT_EQ(signalled, QList<QDate>{QDate(2019, 5, 6)});
    // setText goes around the key filtering, so this checks how readable text is that typing could
    // never produce.
    join.setText(QStringLiteral("abc"));  // not a key the field lets through
    EXPECT_FALSE(join.isReadable());
}

TEST(DateField, CalendarOfAnEmptyDateOpensAtItsPlausiblePage) {
    QWidget window;
    DateField birth(QStringLiteral("birthDate"), &window, DateField::Kind::Optional);
    // This page is used only while the field is empty; once a date is set, the calendar opens on
    // that date instead.
    birth.setEmptyCalendarPage(QDate(1994, 6, 1));
    window.show();
    birth.showCalendar();
    ASSERT_NE(birth.calendar(), nullptr);
    EXPECT_EQ(birth.calendar()->yearShown(), 1994);
    EXPECT_EQ(birth.calendar()->monthShown(), 6);
    // Clicking a day writes it in the stored yyyy-MM-dd form and closes the popup.
    emit birth.calendar()->clicked(QDate(1994, 6, 18));
    EXPECT_EQ(birth.text(), QStringLiteral("1994-06-18"));
    EXPECT_FALSE(birth.calendar()->isVisible());

    birth.setDate(QDate(2001, 2, 3));  // a date shown opens its own month
    birth.showCalendar();
    EXPECT_EQ(birth.calendar()->yearShown(), 2001);
    EXPECT_EQ(birth.calendar()->selectedDate(), QDate(2001, 2, 3));
}
