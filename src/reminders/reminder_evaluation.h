#pragma once

#include <QDate>
#include <QVariantList>

#include "core/sql_rows.h"

class TDataModule5;

// Which reminders are due on a day, and the list of them with their members.

struct DueReminders {
    bool ok = false;  // false: the marks could not be written (reason in rows.error())
    SqlRows rows;     // the due reminders, with the member columns the windows show
    bool any() const { return ok && !rows.isEmpty(); }
};

// Marks tx.richtime for every reminder (1 when due on `today`, else 0) in one
// transaction and loads the due list. A reminder whose schedule is no number
// or date of its kind is simply not due.
//
// Birthday reminders (when switched on) are due exactly the set number of
// days before the birthday, across month and year ends; a 29 February
// birthday counts as 28 February in other years.
DueReminders mrcx(TDataModule5& db, const QDate& today);

// Only the marks, without reading the list.
bool MarkDueReminders(TDataModule5& db, const QDate& today);

// The reminders the last evaluation marked, with their members.
SqlRows LoadDueReminders(TDataModule5& db);

// The statements of the marking, after "update tx set richtime=0 …": the
// update of the reminders due and its values for a day (the benchmark runs
// them through the engine directly for comparison).
QString MarkDueSql();
QVariantList MarkDueParams(TDataModule5& db, const QDate& today);
// A NULL mark is not due already; the two ranges keep to the index on richtime.
inline const char kClearDueSql[] = "update tx set richtime=0 where richtime>0 or richtime<0";
