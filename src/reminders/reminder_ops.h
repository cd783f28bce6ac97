#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// Reading and writing the reminders (tx) of the event reminder page.

// Which reminders a list shows. Every list pairs each reminder with its
// member (reminders of deleted members are left out).
struct ReminderQuery {
    enum class Kind { Due, All, Card, Filter };
    Kind kind = Kind::All;
    QString card;       // Card: the member's card number
    int txfs = 0;       // Filter: 1 to 5, 0 any kind
    int lxzt = -1;      // Filter: 0 not contacted, 1 contacted, -1 either
    QDate enteredFrom;  // Filter: entry dates, both days included
    QDate enteredTo;

    static ReminderQuery due() { return of(Kind::Due); }
    static ReminderQuery all() { return of(Kind::All); }
    static ReminderQuery forCard(const QString& card) {
        ReminderQuery q = of(Kind::Card);
        q.card = card;
        return q;
    }
    static ReminderQuery of(Kind kind) {
        ReminderQuery q;
        q.kind = kind;
        return q;
    }
};

// The reminder columns (tx's id as "id") and the member's hyxm, csrq, yddh,
// qtxx and lxdz, in reminder number order.
SqlRows LoadReminders(TDataModule5& db, const ReminderQuery& query);

// The members the pick panels find: an empty text lists everyone; a whole
// number that fits in 32 bits looks up the card number; anything else the
// name. Columns hykh, hyxm, klxmc, kmc, yddh, qtxx.
SqlRows FindMembersByCardOrName(TDataModule5& db, const QString& text);

// The schedule of a reminder as the dialogs enter it.
struct ReminderSchedule {
    int kind = 1;                    // 1 一次性, 2 每周, 3 每月, 4 每年, 5 生日提醒
    QDate date;                      // 一次性
    std::array<bool, 7> weekdays{};  // 每周: 星期一 … 星期天
    int monthDay = 1;                // 每月: 1 to 31
    int month = 1;                   // 每年
    int day = 1;                     // 每年

    // txfsmc, txsj and txsjmc of kinds 1 to 4.
    QString kindName() const;
    QString rule() const;
    QString ruleText() const;
};

struct NewReminder {
    QString card;
    ReminderSchedule schedule;  // kinds 1 to 4
    QString content;
};

// Stores an "other" reminder, not contacted, entered on `today`.
Outcome AddReminder(TDataModule5& db, const NewReminder& reminder, const QDate& today);

struct ReminderChange {
    qint64 id = 0;
    ReminderSchedule schedule;  // kind 5 keeps the stored schedule
    QString content;
    bool contacted = false;
    QString result;
};

// Changes a reminder and sets its entry date to `today`.
Outcome ModifyReminder(TDataModule5& db, const ReminderChange& change, const QDate& today);

Outcome DeleteReminder(TDataModule5& db, qint64 id);

// The schedule a stored reminder shows in the modify dialog.
ReminderSchedule ScheduleFromRow(int kind, const QString& rule);
