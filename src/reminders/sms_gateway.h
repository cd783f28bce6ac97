#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/shop_settings.h"

// The SMS gateway: a web service reached by HTTP POST with form-encoded
// parameters, answering in XML.

// Form encoding of one value, byte by byte: letters and digits stay, a space
// becomes "+", every other byte "%XX" (upper-case hexadecimal).
QByteArray FormEncode(const QByteArray& bytes);

// One request: the path appended to the gateway address, and the body.
struct SmsRequest {
    QString path;
    QByteArray body;
};
SmsRequest BalanceRequest(const SmsAccount& account);
// The content travels as UTF-8, every other value in GBK.
SmsRequest SendRequest(const SmsAccount& account, const QString& content, const QString& mobile);
// keepNoCopy: 不保存接收短信 is ticked.
SmsRequest ReceiveRequest(const SmsAccount& account, bool keepNoCopy);

// The batch identifier every message carries.
extern const char kSmsBatchId[];

// The gateway's result as text, checked to be a whole number (the balance
// reply's remaining messages or a negative code; the send reply's code).
std::optional<QString> ReadBalanceReply(const QByteArray& reply);
std::optional<QString> ReadSendReply(const QByteArray& reply);

struct ReceivedSms {
    QString mobile;
    QString sentAt;
    QString content;
};
struct ReceiveReply {
    QString result;
    int count = 0;
    QList<ReceivedSms> messages;
};
std::optional<ReceiveReply> ReadReceiveReply(const QByteArray& reply);

// The text the window shows for a reply value: a negative value is the
// gateway's error code, anything else is success ("调用成功"); an unknown code
// has no text.
QString SmsResultText(qint64 value);

// Sends the requests, one client each, without blocking the caller: `done`
// runs on the caller's thread with the reply body, or with nothing when the
// request failed (no connection, time-out, an HTTP error).
class SmsGateway final : public QObject {
    Q_OBJECT
public:
    SmsGateway(QString address, QObject* parent = nullptr);

    // 30 s unless told otherwise.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    using Reply = std::function<void(const std::optional<QByteArray>&)>;
    void post(const SmsRequest& request, Reply done);

private:
    QString m_address;
    int m_timeout = 30000;
};
