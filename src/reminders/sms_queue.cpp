/*
 * Keeps the outgoing SMS queue in table sms_temp: messages are checked, queued as waiting, edited,
 * selected or deleted, and StoreSmsResult writes the gateway's reply code back. The strle column
 * carries the state: kSmsWaiting when queued, then the stored code, which LoadSmsQueue's views
 * read as 0 for sent and negative for failed. ifsend marks a row as selected and is cleared once a
 * result is stored.
 */
#include "reminders/sms_queue.h"

#include "core/data_module.h"
#include "reminders/sms_gateway.h"

namespace {

// Turns a RunSQL success flag into an Outcome, taking the database's last error on failure.
Outcome ran(TDataModule5& db, bool done) {
    return done ? Outcome::ok() : Outcome::dbError(db.lastError());
}

}  // namespace

std::optional<QString> CheckSmsMessage(const QString& phone, const QString& content) {
    // The phone is checked before the content, so with both blank only the phone message is
    // returned.
    if (phone.trimmed().isEmpty()) return QStringLiteral("发送手机号不能为空！");
    if (content.trimmed().isEmpty()) return QStringLiteral("发送内容不能为空！");
    return std::nullopt;
}

SqlRows LoadSmsQueue(TDataModule5& db, SmsQueueView view) {
    QString where;
    switch (view) {
        case SmsQueueView::All:
            break;
        case SmsQueueView::Sent:
            where = QStringLiteral(" where strle=0");
            break;
        case SmsQueueView::Failed:
            where = QStringLiteral(" where strle<0");
            break;
        case SmsQueueView::Waiting:
            where = QStringLiteral(" where strle=%1").arg(kSmsWaiting);
            break;
    }
    return db.OpenSQL(QStringLiteral("select * from sms_temp") + where + QStringLiteral(" order by id"));
}

Outcome QueueSms(TDataModule5& db, const SmsMessage& m) {
    if (auto message = CheckSmsMessage(m.phone, m.content)) return Outcome::invalid(*message);
    const auto orNull = [](const QString& text) {
        // A blank card or name is stored as NULL rather than as an empty string.
        return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
    };
    return ran(db, db.RunSQL(QStringLiteral("insert into sms_temp (hyid,hyname,hyphone,smsnr,ifsend,strle)"
                                            " values (?,?,?,?,1,?)"),
                             {orNull(m.memberCard), orNull(m.memberName), m.phone.trimmed(),
                              m.content.trimmed(), kSmsWaiting}));
}

Outcome QueueSmsForMember(TDataModule5& db, const SqlRow& member, const QString& content) {
    // The content is checked before the member's phone.
    if (content.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("选择会员前请先编辑短信内容！"));
    const QString phone = member.text(QStringLiteral("yddh")).trimmed();
    if (phone.isEmpty()) return Outcome::invalid(QStringLiteral("请先维护会员联系电话！"));
    return QueueSms(
        db, {phone, content, member.text(QStringLiteral("hykh")), member.text(QStringLiteral("hyxm"))});
}

Outcome ModifyQueuedSms(TDataModule5& db, qint64 id, const QString& phone, const QString& content) {
    if (auto message = CheckSmsMessage(phone, content)) return Outcome::invalid(*message);
    return ran(db, db.RunSQL(QStringLiteral("update sms_temp set hyphone=?,smsnr=? where id=?"),
                             {phone.trimmed(), content.trimmed(), id}));
}

Outcome DeleteQueuedSms(TDataModule5& db, qint64 id) {
    return ran(db, db.RunSQL(QStringLiteral("delete from sms_temp where id=?"), {id}));
}

Outcome SelectQueuedSms(TDataModule5& db, qint64 id, bool selected) {
    return ran(db,
               db.RunSQL(QStringLiteral("update sms_temp set ifsend=? where id=?"), {selected ? 1 : 0, id}));
}

Outcome StoreSmsResult(TDataModule5& db, qint64 id, const QString& result) {
    bool ok = false;
    // "-5" gives code -5 and errmsg 余额不足; a reply that is no whole number, such as an empty one,
    // stores nothing.
    const qint64 code = result.trimmed().toLongLong(&ok);
    if (!ok) return Outcome::invalid(QStringLiteral("超时或者是网络不通"));
    // ifsend=0 clears the row's selection together with storing the result.
    return ran(db, db.RunSQL(QStringLiteral("update sms_temp set strle=?,errmsg=?,ifsend=0 where id=?"),
                             {code, SmsResultText(code), id}));
}
