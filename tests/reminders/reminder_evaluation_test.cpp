/*
 * Tests mrcx, which checks every reminder in tx against a given day, marks the due ones with
 * richtime=1 and returns the due list with member details. A table of cases covers each kind by
 * txfs: 1 a single date, 2 a weekday mask, 3 a day of the month, 4 a yearly MMDD, 5 a birthday
 * some days ahead. Each case runs in its own database. The second test puts several reminders in
 * one table to check bad rules, missing members, repeated runs and the change of day.
 */
#include <gtest/gtest.h>

#include "core/data_module.h"
#include "reminder_fixture.h"
#include "reminders/reminder_evaluation.h"

namespace {

// Parses yyyy-MM-dd; text in any other form gives an invalid date.
QDate D(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// One row of the table: a label for failure output, the day to check, the reminder's kind and rule
// text, the birthday switch and days ahead, and whether it must come out due.
struct DueCase {
    const char* what;
    const char* today;
    int txfs;
    const char* txsj;
    bool birthdayOn;
    int days;
    bool due;
};

// A birthday with 3 days ahead is due exactly 3 days before, not on every day between: 0325 is due
// on 22 March but not on 23 March. The look-ahead crosses ends of month and year, 30 Dec plus 3
// being 2 Jan. In a common year a 0229 birthday falls on 28 February. Weekly masks start at
// Monday, so the five-letter mask has no Sunday. Monthly 31 is not moved to 30 April.
const DueCase kCases[] = {
    {"birthday on the day", "2026-03-25", 5, "0325", true, 0, true},
    {"birthday three days ahead", "2026-03-22", 5, "0325", true, 3, true},
    {"birthday two days ahead is not three", "2026-03-23", 5, "0325", true, 3, false},
    {"birthday across a month end", "2026-03-30", 5, "0402", true, 3, true},
    {"birthday across the year end", "2026-12-30", 5, "0102", true, 3, true},
    {"29 February on 28 February of a common year", "2026-02-28", 5, "0229", true, 0, true},
    {"29 February three days ahead, common year", "2026-02-25", 5, "0229", true, 3, true},
    {"29 February in a leap year is its own day", "2028-02-28", 5, "0229", true, 0, false},
    {"29 February in a leap year", "2028-02-29", 5, "0229", true, 0, true},
    {"birthday switched off", "2026-03-25", 5, "0325", false, 0, false},
    {"no birth date", "2026-01-01", 5, "0000", true, 0, false},
    {"once on its date", "2026-03-05", 1, "2026-03-05", true, 3, true},
    {"once on a later day", "2026-03-06", 1, "2026-03-05", true, 3, false},
    {"weekly Mon/Wed/Fri on a Monday", "2026-03-02", 2, "1010100", true, 3, true},
    {"weekly Mon/Wed/Fri on a Tuesday", "2026-03-03", 2, "1010100", true, 3, false},
    {"weekly Mon/Wed/Fri on a Friday", "2026-03-06", 2, "1010100", true, 3, true},
    {"weekly Sunday only on a Sunday", "2026-03-08", 2, "0000001", true, 3, true},
    {"weekly Sunday only on a Saturday", "2026-03-07", 2, "0000001", true, 3, false},
    {"short mask on a missing Sunday", "2026-03-08", 2, "10101", true, 3, false},
    {"short mask on a Friday it has", "2026-03-06", 2, "10101", true, 3, true},
    {"monthly 31 in a 31-day month", "2026-03-31", 3, "31", true, 3, true},
    {"monthly 31 on 30 April", "2026-04-30", 3, "31", true, 3, false},
    {"monthly 05 on the 5th", "2026-04-05", 3, "05", true, 3, true},
    {"monthly 5 on the 15th", "2026-04-15", 3, "5", true, 3, false},
    {"yearly 0305", "2026-03-05", 4, "0305", true, 3, true},
    {"yearly 0305 on 0306", "2026-03-06", 4, "0305", true, 3, false},
    {"yearly 0000", "2026-01-01", 4, "0000", true, 3, false},
    {"a date kept by a birthday reminder", "2026-03-05", 5, "2026-03-05", true, 0, false},
    {"monthly text that is no number", "2026-03-05", 3, "5号", true, 3, false},
};

}  // namespace

TEST(ReminderEvaluation, MarksWhatIsDueOnTheDay) {
    // A fresh database per case, so one case's mark cannot count in the next.
    for (const DueCase& c : kCases) {
        TestDatabase t;
        AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
        SetBirthdayReminder(t, c.birthdayOn, c.days);
        AddTx(t, QStringLiteral("1001"), c.txfs, QString::fromUtf8(c.txsj));
        const DueReminders due = mrcx(t.db(), D(c.today));
        ASSERT_TRUE(due.ok) << c.what;
        EXPECT_EQ(due.any(), c.due) << c.what;
        // Exactly one reminder exists, so one marked row means the due reminder was marked, and
        // none means it was not.
        EXPECT_EQ(t.count(QStringLiteral("tx"), QStringLiteral("richtime=1")), c.due ? 1 : 0) << c.what;
    }
}

// The same reminders in one table: a bad schedule does not stop the others,
// a second run gives the same marks and the next day clears them.
TEST(ReminderEvaluation, RunsOverEveryReminderAndKeepsOnlyTodaysMarks) {
    TestDatabase t;
    AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
    AddReminderMember(t, QStringLiteral("1002"), QStringLiteral("李四"), QString());
    SetBirthdayReminder(t, true, 3);
    // A yearly reminder with a rule that is no date, marked beforehand. The run must clear this
    // stale mark and still handle the rest.
    const qint64 bad = AddTx(t, QStringLiteral("1001"), 4, QStringLiteral("abcd"));
    // The spaces around the date do not stop it from being due on 22 March.
    const qint64 once = AddTx(t, QStringLiteral("1001"), 1, QStringLiteral(" 2026-03-22 "));
    const qint64 birthday = AddTx(t, QStringLiteral("1002"), 5, QStringLiteral("0325"));
    // A monthly reminder on the 23rd: not due on the 22nd, and the only one left the next day.
    AddTx(t, QStringLiteral("1002"), 3, QStringLiteral("23"));
    // Card 9999 belongs to no member.
    const qint64 orphan = AddTx(t, QStringLiteral("9999"), 3, QStringLiteral("22"));
    t.exec(QStringLiteral("update tx set richtime=1 where id=?"), {bad});

    const auto marked = [&t] {
        QList<qint64> ids;
        const SqlRows rows = t.db().OpenSQL(QStringLiteral("select id from tx where richtime=1 order by id"));
        for (const SqlRow& r : rows) ids << r.integer(QStringLiteral("id"));
        return ids;
    };
    for (int run = 0; run < 2; ++run) {
        const DueReminders due = mrcx(t.db(), D("2026-03-22"));
        ASSERT_TRUE(due.ok);
        // Both runs give the same marks: the single date, the birthday three days ahead and the
        // monthly reminder without a member.
        EXPECT_EQ(marked(), (QList<qint64>{once, birthday, orphan})) << "run " << run;
        // The member of the orphan is gone: marked, but not in the list.
        ASSERT_EQ(due.rows.size(), 2);
        EXPECT_EQ(due.rows.row(0).integer(QStringLiteral("id")), once);
        EXPECT_EQ(due.rows.row(1).text(QStringLiteral("hyxm")), QStringLiteral("李四"));
        // 李四 was added with an empty mobile, so the listed phone is empty.
        EXPECT_EQ(due.rows.row(1).text(QStringLiteral("yddh")), QString());
    }
    // On the next day only the monthly 23rd is due. The list shrinking to that one shows the
    // earlier due reminders are no longer returned.
    const DueReminders nextDay = mrcx(t.db(), D("2026-03-23"));
    EXPECT_EQ(nextDay.rows.size(), 1);
    EXPECT_EQ(nextDay.rows.first().text(QStringLiteral("txsj")), QStringLiteral("23"));
}
