/*
 * Inserts reminder test data straight into the tables: a member in hyxx, a reminder in tx, and the
 * birthday settings in srtx. Tests combine these before calling mrcx or opening the reminder
 * windows.
 */
#pragma once

#include <QString>

#include "support/test_db.h"

// A member and a reminder of them, as the member and reminder dialogs store them.
inline void AddReminderMember(TestDatabase& t, const QString& card, const QString& name,
                              const QString& mobile = QStringLiteral("13800000000")) {
    // The other columns are fixed. The birth date 1990-04-02 is the one the modify test expects to
    // see for a birthday reminder.
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,yddh,klx,klxmc,kmc,csrq,qtxx,lxdz) "
                          "values (?,?,?,'0','折扣卡','普通会员','1990-04-02','常客','东街1号')"),
           {card, name, mobile});
}

inline qint64 AddTx(TestDatabase& t, const QString& card, int txfs, const QString& txsj,
                    const QString& content = QStringLiteral("回访"),
                    const QString& lrrq = QStringLiteral("2026-05-01")) {
    // The reminder starts in state 0 with empty names for its kind and schedule; the txfs and txsj
    // passed in decide when it is due.
    t.exec(QStringLiteral("insert into tx (hykh,txlx,txlxmc,txfs,txfsmc,txsj,txsjmc,txnr,lxzt,ztmc,lrrq) "
                          "values (?,'1','其他提醒',?,'',?,'',?,'0','未联系',?)"),
           {card, txfs, txsj, content, lrrq});
    // The largest id after the insert is taken as the new reminder's id.
    return t.scalar(QStringLiteral("select max(id) from tx")).toLongLong();
}

inline void SetBirthdayReminder(TestDatabase& t, bool on, int days) {
    // The update has no condition, so it sets every srtx row. The switch is stored as text "1" or
    // "0", and days is the number of days ahead.
    t.exec(QStringLiteral("update srtx set zt=?,srtx=?"),
           {on ? QStringLiteral("1") : QStringLiteral("0"), days});
}
