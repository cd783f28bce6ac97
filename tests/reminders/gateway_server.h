/*
 * Serves scripted HTTP replies on a local port. Each connection's bytes are buffered until the
 * headers and the declared body have arrived. The request is then parsed and appended to
 * requests(), and the reply queued for its exact target is written before the connection is
 * closed. Tests queue replies with answer, answerInTurn or answerXml, send their client to
 * address(), and afterwards read requests(). BalanceXml and SendXml build reply bodies, and the
 * three path constants are the targets such replies are keyed by.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on 127.0.0.1 playing the SMS gateway: it records every
// request and answers each path with the reply it was given.
class GatewayServer final : public QObject {
public:
    // One parsed request as recorded in requests(), in arrival order.
    struct Request {
        QByteArray method;
        QByteArray target;                      // path and query exactly as sent
        QHash<QByteArray, QByteArray> headers;  // lower-case names
        QByteArray body;
    };
    // What to send back for one request; an unset status means 200.
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray location;  // for a redirect
        bool silent = false;  // never answers (the client times out)
    };

    GatewayServer() {
        // No port is given, so the server takes any free port on the loopback address; address()
        // reads it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // them all. Each socket is deleted once its peer disconnects.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The address has no trailing slash; request targets are appended to it.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Replies to a path in turn; the last one is repeated.
    void answer(const QByteArray& target, Reply reply) { m_replies[target] = {std::move(reply)}; }
    // Replaces anything queued for the target. With {500, 200}, the first request gets 500 and
    // every later one gets 200.
    void answerInTurn(const QByteArray& target, QList<Reply> replies) {
        m_replies[target] = std::move(replies);
    }
    // A 200 reply whose body is the XML text encoded as UTF-8.
    void answerXml(const QByteArray& target, const QString& xml) {
        answer(target, {200, xml.toUtf8(), {}, false});
    }
    const QList<Request>& requests() const { return m_requests; }

private:
    // Data can arrive in pieces, so it is added to a per-socket buffer. The method returns early
    // until the blank line ending the headers has arrived.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        Request r;
        // Lines are split on '\n' alone, so each still ends in '\r'; trimming strips it from the
        // request line and from header names and values.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a colon, or with one in first place, are skipped. Names are
            // lower-cased so the lookup below matches any case, and a repeated header keeps its
            // last value.
            if (colon > 0)
                r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        // A missing or non-numeric Content-Length gives 0, so the request counts as complete with
        // an empty body.
        const int length = r.headers.value("content-length").toInt();
        // With the headers ending at 100 and a length of 20, the buffer must hold 124 bytes: 100
        // header bytes, the 4-byte blank line and the body.
        if (buffer.size() < headerEnd + 4 + length) return;
        r.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        m_requests.append(r);

        // operator[] adds an empty list for an unknown target, which leads to the 404 below.
        QList<Reply>& replies = m_replies[r.target];
        // No queued reply gives 404. A single reply is copied and stays queued for every later
        // request. With more than one, the first is taken off the list.
        const Reply reply = replies.isEmpty()     ? Reply{404, "no such service", {}, false}
                            : replies.size() == 1 ? replies.first()
                                                  : replies.takeFirst();
        // A silent reply is still recorded, but nothing is written and the socket stays open.
        if (reply.silent) return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        if (!reply.location.isEmpty()) response += "Location: " + reply.location + "\r\n";
        // Every answer sets the same session cookie and, even for a 404, an XML content type. It
        // then closes the connection after the body.
        response += "Set-Cookie: session=1; Path=/\r\n";
        response += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Keyed by the exact target bytes, query mark and letter case included.
    QHash<QByteArray, QList<Reply>> m_replies;
    // Partial requests per socket; an entry is removed once its request is complete.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
};

// The gateway's replies, shaped as its service answers.
inline QString BalanceXml(const QString& value) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GetBalanceResult>\n  <Balance>%1</Balance>\n"
               "</GetBalanceResult>")
        .arg(value);
}
// The given result fills the Result element; the other elements are fixed or empty.
inline QString SendXml(const QString& result) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SendResult>\n  <BatchSendID/>\n  <SendTime/>\n"
               "  <SubNumber/>\n  <DestNumber>13800000000</DestNumber>\n  <BlackWords/>\n"
               "  <Result>%1</Result>\n</SendResult>")
        .arg(result);
}

// Targets are matched byte for byte, so the balance path's lower case and each trailing "?" must
// be sent exactly as written to get the queued reply.
inline const QByteArray kBalancePath = "/smsservice/smsservice.asmx/GetBalance?";
inline const QByteArray kSendPath = "/SmsService/SmsService.asmx/SendEx?";
inline const QByteArray kReceivePath = "/SmsService/SmsService.asmx/QuerySmsEx?";
