#include "reminders/reminder_evaluation.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/shop_settings.h"
#include "reminders/reminder_ops.h"

namespace {

// A whole number stored as text, compared without its leading zeros, so
// "05" and "5" name the same day and "0000" names none.
QString withoutLeadingZeros(const QString& digits) {
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == QLatin1Char('0')) ++i;
    return digits.mid(i);
}

// The month-day numbers a birthday reminder due on `today` may carry: the day
// `days` ahead, and 29 February when that day is 28 February of a common year.
QStringList birthdaysAhead(const QDate& today, int days) {
    const QDate day = today.addDays(days);
    QStringList keys{withoutLeadingZeros(MonthDayText(day))};
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        keys << QStringLiteral("229");
    else
        keys << keys.first();
    return keys;
}

}  // namespace

// ltrim(...,'0') reads a stored whole number without its leading zeros; a
// text that is no number of its kind matches nothing and is not due.
QString MarkDueSql() {
    return QStringLiteral(
        "update tx set richtime=1 where"
        " (txfs=1 and trim(txsj)=?)"
        " or (txfs=2 and substr(trim(txsj),?,1)='1')"
        " or (txfs=3 and ltrim(trim(txsj),'0')=?)"
        " or (txfs=4 and ltrim(trim(txsj),'0')=?)"
        " or (txfs=5 and ?='1' and ltrim(trim(txsj),'0') in (?,?))");
}

QVariantList MarkDueParams(TDataModule5& db, const QDate& today) {
    const ReminderSettings settings = LoadReminderSettings(db);
    const QStringList birthdays = birthdaysAhead(today, settings.birthdayDays);
    return {DateText(today),
            today.dayOfWeek(),  // 1 Monday … 7 Sunday, as the mask runs
            QString::number(today.day()),
            withoutLeadingZeros(MonthDayText(today)),
            settings.birthdayOn ? QStringLiteral("1") : QStringLiteral("0"),
            birthdays[0],
            birthdays[1]};
}

bool MarkDueReminders(TDataModule5& db, const QDate& today) {
    const QVariantList params = MarkDueParams(db, today);
    Transaction tx(db);
    return tx.active() && db.RunSQL(QLatin1String(kClearDueSql)) && db.RunSQL(MarkDueSql(), params) &&
           tx.commit();
}

SqlRows LoadDueReminders(TDataModule5& db) {
    return LoadReminders(db, ReminderQuery::due());
}

DueReminders mrcx(TDataModule5& db, const QDate& today) {
    DueReminders due;
    if (!MarkDueReminders(db, today)) {
        due.rows = SqlRows::failed(db.lastError());
        return due;
    }
    due.rows = LoadDueReminders(db);
    due.ok = due.rows.ok();
    return due;
}
