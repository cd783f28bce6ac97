/*
 * Checks the SMS gateway client from the form bytes it builds to the replies it reads, and the
 * gateway address kept with the SMS account. BalanceRequest, SendRequest and ReceiveRequest each
 * turn an SmsAccount into a path and a form-encoded body. SmsGateway::post sends that request
 * asynchronously and hands the reply bytes, or nothing, to a callback. The Read*Reply functions
 * then parse those bytes. A local GatewayServer answers chosen paths and records each request, so
 * the tests can compare what went out with what the builders produce. SaveSmsAccount validates the
 * gateway address, and UpgradeSchema brings older files up to the current layout.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include "core/data_module.h"
#include "core/shop_settings.h"
#include "db/schema.h"
#include "gateway_server.h"
#include "reminders/sms_gateway.h"
#include "support/test_db.h"

namespace {

// Posts one request and waits for its answer.
std::optional<QByteArray> Post(SmsGateway& gateway, const SmsRequest& request) {
    // Stays empty when the callback gets no reply, so callers can test the result as a boolean.
    std::optional<QByteArray> body;
    // The callback sets this flag. It is checked before exec because quit() has no effect on a
    // loop that is not yet running. If the callback had already fired, exec would otherwise block
    // until the timer.
    bool done = false;
    QEventLoop loop;
    gateway.post(request, [&](const std::optional<QByteArray>& reply) {
        body = reply;
        done = true;
        loop.quit();
    });
    // Bounds the wait, so a callback that never comes fails the test instead of hanging it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    EXPECT_TRUE(done) << "no answer in 10 s";
    return body;
}

// The user name holds a space and the password holds '+' and '-', so the form encoding of each is
// exercised. The third value is the BizType and the fourth, the gateway, is left empty.
const SmsAccount kAccount{QStringLiteral("shop 1"), QStringLiteral("p+w-d"), QStringLiteral("01"), {}};

}  // namespace

// FormEncode keeps only ASCII letters and digits and turns a space into '+'. Every other byte,
// including '-', '_', '.', '~' and '*', becomes %XX in uppercase hex. Empty input gives empty
// output.
TEST(SmsForm, EncodesByteByByte) {
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"Ab9", "Ab9"},           {"a b", "a+b"},         {"+", "%2B"}, {"-", "%2D"},
        {"_.~*", "%5F%2E%7E%2A"}, {"\xff\x01", "%FF%01"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormEncode(c.in), c.out) << c.in.toStdString();

    // 70 characters of three UTF-8 bytes each give 210 bytes. Each byte becomes three characters,
    // "%XX", so the result is 630 characters long.
    const QString seventy = QString(70, QChar(0x4F60));  // 你, three bytes in UTF-8
    EXPECT_EQ(seventy.toUtf8().size(), 210);
    EXPECT_EQ(FormEncode(seventy.toUtf8()).size(), 630);
}

// Parameters are joined by "&&", the body ends with "&" and the path ends with "?". The balance
// path is lowercase while the others are mixed case, and the test pins both spellings exactly.
TEST(SmsForm, RequestsCarryTheParametersInOrder) {
    EXPECT_EQ(BalanceRequest(kAccount).path, QStringLiteral("/smsservice/smsservice.asmx/GetBalance?"));
    // As a worked example, "shop 1" becomes "shop+1" and "p+w-d" becomes "p%2Bw%2Dd".
    EXPECT_EQ(BalanceRequest(kAccount).body, QByteArray("UserId=shop+1&&Password=p%2Bw%2Dd&&BizType=01&"));

    const SmsRequest send =
        SendRequest(kAccount, QStringLiteral("生日快乐 A"), QStringLiteral("13800000000"));
    EXPECT_EQ(send.path, QStringLiteral("/SmsService/SmsService.asmx/SendEx?"));
    // The content is encoded as UTF-8 before the form encoding. Empty parameters such as SendTime,
    // SubNumber and WapURL still appear by name.
    EXPECT_EQ(
        send.body,
        QByteArray("UserId=shop+1&&Password=p%2Bw%2Dd&&MsgContent=%E7%94%9F%E6%97%A5%E5%BF%AB%E4%B9%90+A&"
                   "&DestNumber=13800000000&&SendTime=&&SubNumber=&&BatchSendID=") +
            FormEncode(kSmsBatchId) + "&&BizType=01&&WapURL=&");
    // The batch id must be a lowercase UUID. Its hyphens therefore travel as %2D in the body.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(QLatin1String(kSmsBatchId))
            .hasMatch());

    // Values other than the content travel in GBK.
    const SmsAccount chinese{QStringLiteral("星澜"), {}, {}, {}};
    // The flag is inverted: passing true gives IsSaveCopy=0 and passing false gives 1. An empty
    // password still appears in the body.
    EXPECT_EQ(ReceiveRequest(chinese, true).body,
              QByteArray("UserId=%D0%C7%C0%BD&&Password=&&IsSaveCopy=0&"));
    EXPECT_EQ(ReceiveRequest(chinese, false).body,
              QByteArray("UserId=%D0%C7%C0%BD&&Password=&&IsSaveCopy=1&"));
    EXPECT_EQ(ReceiveRequest(chinese, false).path, QStringLiteral("/SmsService/SmsService.asmx/QuerySmsEx?"));
}

// Codes 0 and 5 both give the success text. Code -14 has no text and gives an empty string.
TEST(SmsForm, ResultTexts) {
    EXPECT_EQ(SmsResultText(5), QStringLiteral("调用成功"));
    EXPECT_EQ(SmsResultText(0), QStringLiteral("调用成功"));
    EXPECT_EQ(
        SmsResultText(-4),
        QStringLiteral("目标号码DestNumber无效,比如:该业务不支持的手机号,手机号不合格,手机号在黑名单中"));
    EXPECT_EQ(SmsResultText(-13), QStringLiteral("不能连续提交相同内容相同手机号的短信"));
    EXPECT_EQ(SmsResultText(-14), QString());
}

// Each of the three paths gets its own XML answer. The receive reply maps Src to mobile, Content
// to content and Time to sentAt, and its messages must keep the order of the list.
TEST(SmsGatewayClient, PostsToTheGatewayAndReadsItsReplies) {
    GatewayServer server;
    server.answerXml(kBalancePath, BalanceXml(QStringLiteral("5")));
    server.answerXml(kSendPath, SendXml(QStringLiteral("-4")));
    server.answerXml(
        kReceivePath,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QueryResult>\n <Result>0</Result>\n"
                       " <Info/>\n <Count>2</Count>\n <List>\n"
                       "  <Sms><Id>1</Id><Src>13900000001</Src><Dest>1065</Dest><Sub/>"
                       "<Content>收到，谢谢 utf-8</Content><Time>2026-12-12 10:00:00</Time></Sms>\n"
                       "  <Sms><Id>2</Id><Src>13900000002</Src><Dest>1065</Dest><Sub/>"
                       "<Content>退订</Content><Time>2026-12-12 11:30:00</Time></Sms>\n"
                       " </List>\n</QueryResult>"));
    SmsGateway gateway(server.address());

    const auto balance = Post(gateway, BalanceRequest(kAccount));
    // ASSERT stops the test here, so the dereference below never sees an empty optional.
    ASSERT_TRUE(balance);
    EXPECT_EQ(ReadBalanceReply(*balance), QStringLiteral("5"));
    const auto sent = Post(gateway, SendRequest(kAccount, QStringLiteral("你好"), QStringLiteral("138")));
    ASSERT_TRUE(sent);
    EXPECT_EQ(ReadSendReply(*sent), QStringLiteral("-4"));
    const auto received = Post(gateway, ReceiveRequest(kAccount, false));
    ASSERT_TRUE(received);
    const auto reply = ReadReceiveReply(*received);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, QStringLiteral("0"));
    ASSERT_EQ(reply->count, 2);
    EXPECT_EQ(reply->messages[0].mobile, QStringLiteral("13900000001"));
    EXPECT_EQ(reply->messages[0].content, QStringLiteral("收到，谢谢 utf-8"));
    EXPECT_EQ(reply->messages[1].sentAt, QStringLiteral("2026-12-12 11:30:00"));

    // The server records requests in the order they arrive. Every request must be a POST with a
    // form content type, and the header lookup uses a lowercase name.
    ASSERT_EQ(server.requests().size(), 3);
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.method, QByteArray("POST"));
        EXPECT_EQ(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }
    EXPECT_EQ(server.requests()[0].target, kBalancePath);
    EXPECT_EQ(server.requests()[0].body, BalanceRequest(kAccount).body);
    EXPECT_EQ(server.requests()[1].target, kSendPath);
    EXPECT_EQ(server.requests()[1].body,
              SendRequest(kAccount, QStringLiteral("你好"), QStringLiteral("138")).body);
    EXPECT_EQ(server.requests()[2].target, kReceivePath);
}

// Four failures all give no reply: a server that never answers, an HTTP 500 that has a body, a
// path with no answer registered, and a closed port.
TEST(SmsGatewayClient, FailuresGiveNoReply) {
    GatewayServer server;
    server.answer(kBalancePath, {200, {}, {}, true});        // never answers
    server.answer(kSendPath, {500, "<fault/>", {}, false});  // HTTP error
    SmsGateway gateway(server.address());
    // A 300 ms timeout keeps the silent case well inside Post's 10 s wait.
    gateway.setTimeout(300);
    EXPECT_FALSE(Post(gateway, BalanceRequest(kAccount)));
    EXPECT_FALSE(Post(gateway, SendRequest(kAccount, QStringLiteral("x"), QStringLiteral("1"))));
    EXPECT_FALSE(Post(gateway, ReceiveRequest(kAccount, false))) << "404";

    SmsGateway nowhere(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_FALSE(Post(nowhere, BalanceRequest(kAccount)));
}

// The 307 sends the client to /moved, and the client must repeat the POST there with the same
// body. The second request must also carry the cookie header "session=1".
TEST(SmsGatewayClient, FollowsRedirects) {
    GatewayServer server;
    server.answer(kBalancePath, {307, {}, "/moved", false});
    server.answerXml("/moved", BalanceXml(QStringLiteral("-2")));
    SmsGateway gateway(server.address());
    const auto balance = Post(gateway, BalanceRequest(kAccount));
    ASSERT_TRUE(balance);
    EXPECT_EQ(ReadBalanceReply(*balance), QStringLiteral("-2"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].body, BalanceRequest(kAccount).body) << "307 keeps the POST";
    EXPECT_EQ(server.requests()[1].headers.value("cookie"), QByteArray("session=1")) << "cookies accepted";
}

// The send parser must refuse every one of these shapes. A SendResult with only five children is
// refused.
TEST(SmsReplies, UnexpectedShapesAreNoResult) {
    const char* replies[] = {
        "not xml at all",
        "<r><a>5</a>",                                    // unterminated
        "<r><a>five</a></r>",                             // no number
        "<r></r>",                                        // no child
        "<SendResult><a/><b/><c/><d/><e/></SendResult>",  // no sixth child
    };
    for (const char* r : replies) {
        // Only requires that the balance and send parsers do not both accept a reply. The balance
        // parser alone is not checked here.
        EXPECT_FALSE(ReadBalanceReply(r) && ReadSendReply(r)) << r;
        EXPECT_FALSE(ReadSendReply(r)) << r;
    }
    // Count says 2 but the list holds one message, so the whole reply is refused.
    EXPECT_FALSE(ReadReceiveReply("<r><a>0</a><b/><c>2</c><d><m/></d></r>")) << "fewer messages than counted";
}

// Surrounding spaces and a trailing slash are removed before storing. An empty address is
// accepted. Other schemes, a missing scheme, any path and a missing host are refused.
TEST(SmsAccountSetting, GatewayAddressIsCheckedAndStored) {
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {" https://sms.example.com/ ", "https://sms.example.com"},
        {"", ""},
        {"ftp://sms.example.com", nullptr},
        {"sms.example.com", nullptr},
        {"http://sms.example.com/smsservice", nullptr},
        {"http://:80", nullptr},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh database, so a refused save is checked against one where nothing
        // was stored before.
        TestDatabase t;
        SmsAccount a = kAccount;
        a.gateway = QString::fromLatin1(c.typed);
        const Outcome saved = SaveSmsAccount(t.db(), a);
        EXPECT_EQ(saved.isOk(), c.stored != nullptr) << c.typed;
        EXPECT_EQ(LoadSmsAccount(t.db()).gateway, QString::fromLatin1(c.stored ? c.stored : "")) << c.typed;
        if (!c.stored) {
            // A refused save must leave the whole account unstored, not only the gateway.
            EXPECT_EQ(LoadSmsAccount(t.db()).user, QString()) << "a refusal changes nothing";
        }
    }
}

TEST(SmsAccountSetting, UpgradeAddsTheGatewayAndKeepsTheAccount) {
    if (onServer()) GTEST_SKIP() << "upgrades an SQLite file of an older layout; a server database starts at the current one";
    TestDatabase t;
    // Builds a file of the older layout: it stores a user name, drops the wgdz column and marks
    // the file as version 1. The upgrade must then restore the column while keeping the user.
    t.exec(QStringLiteral("update sms_pz set username='shop'"));
    t.exec(QStringLiteral("alter table sms_pz drop column wgdz"));
    t.exec(QStringLiteral("pragma user_version=1"));
    ASSERT_TRUE(UpgradeSchema(t.db()));
    // The upgrade must end at the current kSchemaVersion, not merely pass the step that adds the
    // column.
    EXPECT_EQ(t.scalar(QStringLiteral("pragma user_version")).toInt(), kSchemaVersion);
    const SmsAccount a = LoadSmsAccount(t.db());
    EXPECT_EQ(a.user, QStringLiteral("shop"));
    EXPECT_EQ(a.gateway, QString());
}
