// The network module: the program's only user of the toolkit's network
// library (see core/network_module.h).

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include "core/network_module.h"

namespace {

// The machine counts as online when at least one interface is up, running, not loopback, and has
// at least one address entry. A machine with only loopback reads as offline.
bool interfaceOnline() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        if (!nic.addressEntries().isEmpty()) return true;
    }
    return false;
}

// This is a blocking send. Each wait may take up to timeoutMs, so the whole call can take several
// times that. It returns false on a failed connect, a short write or a flush timeout; a slow
// disconnect still returns true.
bool writeToSocket(const QString& host, quint16 port, const QByteArray& bytes, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(timeoutMs)) return false;
    if (socket.write(bytes) != bytes.size()) return false;
    // write() only queues the bytes, so this loop waits until the buffer is empty before
    // disconnecting.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

void postForm(QObject* owner, const QUrl& url, const QByteArray& body, int timeoutMs,
              std::function<void(const std::optional<QByteArray>&)> done) {
    // A client of its own for each request, with its own cookies.
    auto* client = new QNetworkAccessManager(owner);
    client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setMaximumRedirectsAllowed(15);
    // The transfer timeout aborts the request only when no data moves for timeoutMs; it does not
    // cap the total time.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = client->post(request, body);
    // owner is the context, so if owner is destroyed first the lambda never runs and done is never
    // called. Otherwise done gets the body, or nullopt on any reply error.
    QObject::connect(reply, &QNetworkReply::finished, owner, [reply, client, done = std::move(done)] {
        std::optional<QByteArray> answer;
        if (reply->error() == QNetworkReply::NoError) answer = reply->readAll();
        reply->deleteLater();
        client->deleteLater();
        done(answer);
    });
}

const NetworkModule kModule{&interfaceOnline, &writeToSocket, &postForm};

}  // namespace

extern "C" Q_DECL_EXPORT const NetworkModule* xinglan_network_module() {
    return &kModule;
}
