/*
 * Builds the SQL that reads and changes reminders in table tx and looks up members in hyxx, and
 * binds every user value as a parameter. kindName, rule and ruleText turn a ReminderSchedule into
 * three stored columns, and ScheduleFromRow reads the rule column back into a schedule, so rule
 * and ScheduleFromRow must keep the same text layout. Add and modify both run checkSchedule before
 * writing, and both stamp lrrq with the given day.
 */
#include "reminders/reminder_ops.h"

#include "core/data_module.h"
#include "core/formatting.h"

namespace {

// Joins each reminder to its member by card number, so a reminder whose hykh has no hyxx row never
// appears; callers append " and …" conditions and then the order clause.
const QString kListColumns =
    QStringLiteral("select b.*,a.hyxm,a.csrq,a.yddh,a.qtxx,a.lxdz from hyxx a,tx b where a.hykh=b.hykh");

// Indexed by kind minus one, so this order must stay that of kinds 1 to 5.
const char* const kKindNames[] = {"一次性", "每周", "每月", "每年", "生日提醒"};

}  // namespace

SqlRows LoadReminders(TDataModule5& db, const ReminderQuery& q) {
    QString where;
    QVariantList params;
    switch (q.kind) {
        case ReminderQuery::Kind::Due:
            where = QStringLiteral(" and b.richtime=1");
            break;
        case ReminderQuery::Kind::All:
            break;
        case ReminderQuery::Kind::Card:
            where = QStringLiteral(" and b.hykh=?");
            params << q.card.trimmed();
            break;
        case ReminderQuery::Kind::Filter:
            if (q.txfs > 0) {
                where += QStringLiteral(" and b.txfs=?");
                params << q.txfs;
            }
            if (q.lxzt >= 0) {
                where += QStringLiteral(" and b.lxzt=?");
                // lxzt is bound as text ("0" or "1"), the same quoted form the insert writes.
                params << QString::number(q.lxzt);
            }
            where += QStringLiteral(" and substr(b.lrrq,1,10)>=? and substr(b.lrrq,1,10)<=?");
            params << DateText(q.enteredFrom) << DateText(q.enteredTo);
            break;
    }
    return db.OpenSQL(kListColumns + where + QStringLiteral(" order by b.id"), params);
}

SqlRows FindMembersByCardOrName(TDataModule5& db, const QString& text) {
    const QString select = QStringLiteral("select hykh,hyxm,klxmc,kmc,yddh,qtxx from hyxx");
    const QString trimmed = text.trimmed();
    // An empty or all-space text lists every member.
    if (trimmed.isEmpty()) return db.OpenSQL(select + QStringLiteral(" order by hykh"));
    bool isNumber = false;
    // Only the success flag of toInt is used: "1024" searches hykh, a name searches hyxm, and
    // "12345678901" overflows int and is searched as a name.
    trimmed.toInt(&isNumber);
    const QString column = isNumber ? QStringLiteral("hykh") : QStringLiteral("hyxm");
    return db.OpenSQL(select + QStringLiteral(" where %1=? order by hykh").arg(column), {trimmed});
}

QString ReminderSchedule::kindName() const {
    // Kind 3 gives kKindNames[2], "每月"; kinds outside 1 to 5 give an empty string.
    return kind >= 1 && kind <= 5 ? QString::fromUtf8(kKindNames[kind - 1]) : QString();
}

// The stored txsj is the date text, a seven-character weekday mask, the day of the month, or MMDD,
// and ScheduleFromRow parses exactly these forms.
QString ReminderSchedule::rule() const {
    switch (kind) {
        case 1:
            return DateText(date);
        case 2: {
            QString mask;
            // Monday comes first, so Monday and Friday give "1000100".
            for (bool on : weekdays) mask += on ? QLatin1Char('1') : QLatin1Char('0');
            return mask;
        }
        case 3:
            return QString::number(monthDay);
        case 4:
            // Month 2, day 9 gives "0209", so the month always fills the first two characters.
            return QStringLiteral("%1%2")
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(day, 2, 10, QLatin1Char('0'));
        default:
            // Kind 5 has no rule of its own.
            return {};
    }
}

QString ReminderSchedule::ruleText() const {
    switch (kind) {
        case 1:
            return DateText(date);
        case 2: {
            // Index 0 is Monday, as in the weekdays array; Monday and Friday show as "一五".
            static const QString numerals = QStringLiteral("一二三四五六七");
            QString days;
            for (int i = 0; i < 7; ++i)
                if (weekdays[i]) days += numerals[i];
            return days;
        }
        case 3:
            return QStringLiteral("%1号").arg(monthDay);
        case 4:
            // Month 2, day 9 shows as "2月9号".
            return QStringLiteral("%1月%2号").arg(month).arg(day);
        default:
            return {};
    }
}

ReminderSchedule ScheduleFromRow(int kind, const QString& rule) {
    ReminderSchedule s;
    s.kind = kind;
    const QString r = rule.trimmed();
    switch (kind) {
        case 1:
            s.date = ParseDate(r);
            break;
        case 2:
            // A mask shorter than seven characters leaves the remaining days unticked.
            for (int i = 0; i < 7 && i < r.size(); ++i) s.weekdays[i] = r[i] == QLatin1Char('1');
            break;
        case 3:
            // Text that is not a number reads as 0 and is raised to 1.
            s.monthDay = qBound(1, r.toInt(), 31);
            break;
        case 4:
            // "0229" gives month 2 and day 29; each part is clamped on its own, so "1340" gives
            // month 12 and day 31.
            s.month = qBound(1, r.left(2).toInt(), 12);
            s.day = qBound(1, r.mid(2, 2).toInt(), 31);
            break;
        default:
            break;
    }
    return s;
}

namespace {

std::optional<QString> checkSchedule(const ReminderSchedule& s, bool birthdayAllowed) {
    // AddReminder passes false, so a 生日提醒 can be kept by a modify but never created by an add.
    if (s.kind < 1 || s.kind > (birthdayAllowed ? 5 : 4)) return QStringLiteral("请选择提醒方式");
    if (s.kind == 1 && !s.date.isValid()) return QStringLiteral("提醒时间不是有效的日期");
    if (s.kind == 3 && (s.monthDay < 1 || s.monthDay > 31))
        return QStringLiteral("每月的提醒日必须在1到31之间");
    // 29 February is a day of leap years, so a yearly reminder may carry it.
    if (s.kind == 4 && !QDate(2000, s.month, s.day).isValid()) return QStringLiteral("每年的提醒日期不存在");
    return std::nullopt;
}

}  // namespace

Outcome AddReminder(TDataModule5& db, const NewReminder& r, const QDate& today) {
    if (r.card.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("不能添加会员，请先选择会员"));
    if (auto message = checkSchedule(r.schedule, false)) return Outcome::invalid(*message);
    const ReminderSchedule& s = r.schedule;
    // txlx '1' with 其他提醒 and lxzt '0' with 未联系 are fixed; the parameters follow the placeholders:
    // card, kind, kind name, rule, rule text, content, entry day.
    if (!db.RunSQL(
            QStringLiteral("insert into tx (hykh,txlx,txlxmc,txfs,txfsmc,txsj,txsjmc,txnr,lxzt,ztmc,lrrq)"
                           " values (?,'1','其他提醒',?,?,?,?,?,'0','未联系',?)"),
            {r.card.trimmed(), s.kind, s.kindName(), s.rule(), s.ruleText(), r.content.trimmed(),
             DateText(today)}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome ModifyReminder(TDataModule5& db, const ReminderChange& c, const QDate& today) {
    if (auto message = checkSchedule(c.schedule, true)) return Outcome::invalid(*message);
    const ReminderSchedule& s = c.schedule;
    // These five values fill the last five placeholders of either update, just before the id.
    const QVariantList common{c.content.trimmed(), c.contacted ? QStringLiteral("1") : QStringLiteral("0"),
                              c.contacted ? QStringLiteral("已联系") : QStringLiteral("未联系"),
                              c.result.trimmed(), DateText(today)};
    bool done;
    if (s.kind == 5) {
        // A birthday reminder keeps the schedule that follows the member's birth date.
        done = db.RunSQL(QStringLiteral("update tx set txfs=5,txnr=?,lxzt=?,ztmc=?,lxjg=?,lrrq=? where id=?"),
                         common + QVariantList{c.id});
    } else {
        // The placeholder order here is txfs, txfsmc, txsjmc, txsj, so ruleText comes before rule,
        // the reverse of the insert.
        done = db.RunSQL(
            QStringLiteral("update tx set txfs=?,txlx='1',txlxmc='其他提醒',txfsmc=?,txsjmc=?,txsj=?,"
                           "txnr=?,lxzt=?,ztmc=?,lxjg=?,lrrq=? where id=?"),
            QVariantList{s.kind, s.kindName(), s.ruleText(), s.rule()} + common + QVariantList{c.id});
    }
    if (!done) return Outcome::dbError(db.lastError());
    // A statement that changed no row means no reminder has this id any more.
    if (db.rowsAffected() == 0) return Outcome::invalid(QStringLiteral("该提醒已不存在"));
    return Outcome::ok();
}

Outcome DeleteReminder(TDataModule5& db, qint64 id) {
    // Deleting an id that no longer exists still succeeds; only a database failure is reported.
    if (!db.RunSQL(QStringLiteral("delete from tx where id=?"), {id}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
