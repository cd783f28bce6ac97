#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// What the program does over the network, in a module of its own
// (libxinglan-network.so, see ModuleFile): the toolkit's network library and
// the proxy and TLS libraries it brings are loaded by the first SMS or
// network receipt printer, not at every launch.
struct NetworkModule {
    // Whether some interface other than the loopback is up, running and has
    // an address.
    bool (*interfaceOnline)();
    // Connects to host:port and writes the bytes; false when the connection
    // or a write does not complete within timeoutMs.
    bool (*writeToSocket)(const QString& host, quint16 port, const QByteArray& bytes, int timeoutMs);
    // POSTs the form-encoded body without blocking, with a client of its own
    // owned by owner; done runs on owner's thread with the reply body, or
    // with nothing when the request failed (no connection, time-out, an HTTP
    // error).
    void (*postForm)(QObject* owner, const QUrl& url, const QByteArray& body, int timeoutMs,
                     std::function<void(const std::optional<QByteArray>&)> done);
};

// Null when the module cannot be loaded, with the reason in *error.
const NetworkModule* LoadNetworkModule(QString* error = nullptr);
