/*
 * Builds the form bodies for the SMS web service's balance, send and receive calls, parses its XML
 * replies and posts requests without blocking. Each request builder turns values into bytes (GBK,
 * or UTF-8 for message content), form-encodes them with FormEncode and joins them through
 * formBody. readRoot parses a reply into an XmlNode tree, and the readers pick values by child
 * position, where elements and non-whitespace text runs count alike. SmsResultText turns a
 * returned or stored code into the message the window shows.
 */
#include "reminders/sms_gateway.h"

#include <QDebug>
#include <QStringEncoder>
#include <QUrl>
#include <QXmlStreamReader>

#include "core/network_module.h"

const char kSmsBatchId[] = "6b7d2c1e-4f3a-4e8b-9c5d-0a1b2c3d4e5f";

namespace {

// Only ASCII letters and digits pass; a byte above 0x7F is a negative char, fails every range and
// is percent-encoded.
bool keptAsIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// "UserId=…", "&Password=…", …: each line is followed by "&", so the
// parameters are joined with "&&" and the body ends with "&".
QByteArray formBody(const QList<std::pair<const char*, QByteArray>>& lines) {
    QByteArray body;
    // Only values are form-encoded; names are written as given.
    for (const auto& [name, value] : lines) body += QByteArray(name) + '=' + FormEncode(value) + '&';
    return body;
}

// An element with its children as the reader meets them; text between
// elements that is only whitespace is no child.
struct XmlNode {
    QString text;  // all text below the node
    QList<XmlNode> children;

    // Returns null for an index out of range, so callers can chain child() calls and test once.
    const XmlNode* child(int i) const { return i >= 0 && i < children.size() ? &children[i] : nullptr; }
};

// Called just after a StartElement has been read; it consumes tokens up to the matching
// EndElement, recursing for each nested element.
std::optional<XmlNode> readElement(QXmlStreamReader& xml) {
    XmlNode node;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                auto child = readElement(xml);
                // A broken child makes the whole element fail.
                if (!child) return std::nullopt;
                node.text += child->text;
                node.children.append(std::move(*child));
                break;
            }
            case QXmlStreamReader::Characters:
                // Non-whitespace text becomes a leaf child, so in <a>5</a> child(0) is the text
                // "5".
                if (!xml.isWhitespace()) node.children.append(XmlNode{xml.text().toString(), {}});
                node.text += xml.text();
                break;
            case QXmlStreamReader::EndElement:
                return node;
            default:
                break;
        }
    }
    // The stream ended, or stopped on an error, before this element closed.
    return std::nullopt;
}

std::optional<XmlNode> readRoot(const QString& text) {
    QXmlStreamReader xml(text);
    // Skips the declaration, comments and anything else before the first element.
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!xml.isStartElement()) return std::nullopt;
    auto root = readElement(xml);
    if (!root) return std::nullopt;
    while (!xml.atEnd()) xml.readNext();
    if (xml.hasError()) return std::nullopt;
    return root;
}

std::optional<QString> wholeNumber(const XmlNode* node) {
    if (!node) return std::nullopt;
    const QString text = node->text.trimmed();
    bool ok = false;
    // The text must fit in qint64: " -5 " yields "-5", while "12a" yields nothing.
    text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace

QByteArray FormEncode(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Three bytes for each input byte is the worst case.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (keptAsIs(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // The cast makes the shifts see 0 to 255, so byte 0xC4 becomes "%C4".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0f];
        }
    }
    return out;
}

SmsRequest BalanceRequest(const SmsAccount& a) {
    return {
        QStringLiteral("/smsservice/smsservice.asmx/GetBalance?"),
        formBody(
            {{"UserId", gbk(a.user)}, {"&Password", gbk(a.password)}, {"&BizType", gbk(a.businessCode)}})};
}

SmsRequest SendRequest(const SmsAccount& a, const QString& content, const QString& mobile) {
    return {QStringLiteral("/SmsService/SmsService.asmx/SendEx?"),
            formBody({{"UserId", gbk(a.user)},
                      {"&Password", gbk(a.password)},
                      {"&MsgContent", content.toUtf8()},
                      {"&DestNumber", gbk(mobile)},
                      {"&SendTime", {}},
                      {"&SubNumber", {}},
                      {"&BatchSendID", QByteArray(kSmsBatchId)},
                      {"&BizType", gbk(a.businessCode)},
                      {"&WapURL", {}}})};
}

SmsRequest ReceiveRequest(const SmsAccount& a, bool keepNoCopy) {
    return {QStringLiteral("/SmsService/SmsService.asmx/QuerySmsEx?"),
            formBody({{"UserId", gbk(a.user)},
                      {"&Password", gbk(a.password)},
                      {"&IsSaveCopy", keepNoCopy ? QByteArray("0") : QByteArray("1")}})};
}

std::optional<QString> ReadBalanceReply(const QByteArray& reply) {
    const auto root = readRoot(QString::fromUtf8(reply));
    if (!root) return std::nullopt;
    // The first child of the root.
    return wholeNumber(root->child(0));
}

std::optional<QString> ReadSendReply(const QByteArray& reply) {
    const auto root = readRoot(QString::fromUtf8(reply));
    if (!root) return std::nullopt;
    // The sixth child of the root, counting elements and text runs alike.
    return wholeNumber(root->child(5));
}

// The reply is read as the UTF-8 text it is. Relabelling its declaration (or
// any "utf-8" in a message) is not needed once the text is decoded.
std::optional<ReceiveReply> ReadReceiveReply(const QByteArray& reply) {
    const auto root = readRoot(QString::fromUtf8(reply));
    // Children 0 and 2 hold the result and the message count, each as their own first child.
    if (!root || !root->child(0) || !root->child(2)) return std::nullopt;
    const auto result = wholeNumber(root->child(0)->child(0));
    const auto count = wholeNumber(root->child(2)->child(0));
    // Negative counts are refused, so the loop below can use count as a length.
    if (!result || !count || count->toLongLong() < 0) return std::nullopt;
    ReceiveReply r;
    r.result = *result;
    r.count = int(count->toLongLong());
    const XmlNode* list = root->child(3);
    // Every counted message must be present with at least six children, or the whole reply is
    // refused.
    for (int i = 0; i < r.count; ++i) {
        const XmlNode* message = list ? list->child(i) : nullptr;
        if (!message || !message->child(5)) return std::nullopt;
        // The mobile number is child 1, the content child 4 and the sending time child 5.
        r.messages.append({message->child(1)->text.trimmed(), message->child(5)->text.trimmed(),
                           message->child(4)->text.trimmed()});
    }
    return r;
}

QString SmsResultText(qint64 value) {
    static const char* const texts[] = {
        "调用成功",
        "用户代码或密码为空",
        "用户身份验证失败,比如:用户名或密码错误,帐号已停用,业务代码错误",
        "短信内容超出最大长度",
        "目标号码DestNumber无效,比如:该业务不支持的手机号,手机号不合格,手机号在黑名单中",
        "余额不足",
        "发送时间SendTime格式非法",
        "短信标示BatchSendID格式非法",
        "服务号码超出最大长度,建议将SubNumber值的位数去掉几位再尝试",
        "系统内部错误",
        "SOAP请求无效.多数为非.NET程序调用时,参数传不过来情况,请参照文章最后的备注",
        "设置上行信息为已读失败,没有找到匹配的上行",
        "短信内容非法,一般是含有非法关键字,请参照返回中的BlackWords字段",
        "不能连续提交相同内容相同手机号的短信",
    };
    // -5 gives texts[5], 余额不足; zero and positive values give texts[0]; -14 and below fall past the
    // table and give an empty string.
    const qint64 code = value < 0 ? -value : 0;
    return code < qint64(std::size(texts)) ? QString::fromUtf8(texts[code]) : QString();
}

SmsGateway::SmsGateway(QString address, QObject* parent) : QObject(parent), m_address(std::move(address)) {}

void SmsGateway::post(const SmsRequest& r, Reply done) {
    QString missing;
    const NetworkModule* network = LoadNetworkModule(&missing);
    if (!network) {
        qWarning().noquote() << "SMS:" << missing;
        // As any request that fails: the caller learns it on its own thread.
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // The request's path is appended to the address as it is.
    network->postForm(this, QUrl(m_address + r.path), r.body, m_timeout, std::move(done));
}
