#include "sales/receipt_device.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QtDebug>

#include <cups/cups.h>

#include "core/lazy_library.h"
#include "core/network_module.h"
#include "core/payment.h"
#include "core/printer_settings.h"
#include "sales/receipt.h"

namespace {

constexpr int kNetworkTimeoutMs = 5000;

// The print service's client, loaded the first time a receipt goes to a
// queue or the queues are listed (see LazyLibrary).
#define XINGLAN_CUPS_FUNCTIONS(X)                                                                              \
    X(cupsCancelJob2) X(cupsCreateJob) X(cupsEncryption) X(cupsFinishDocument) X(cupsFreeDests) X(cupsGetDests2) \
    X(cupsLastErrorString) X(cupsServer) X(cupsStartDocument) X(cupsWriteRequestData) X(httpClose)            \
    X(httpConnect2) X(ippPort)

struct LibCups {
    XINGLAN_CUPS_FUNCTIONS(XINGLAN_LAZY_POINTER)
};

const LibCups* loadCups() {
    QString error;
    const LibCups* api = LoadLazyApi<LibCups>(
        "libcups.so.2", [](LazyLibrary& library, LibCups& api) { XINGLAN_CUPS_FUNCTIONS(XINGLAN_LAZY_RESOLVE) },
        &error);
    if (!api) qWarning().noquote() << "the print service's client:" << error;
    return api;
}

bool writeToSocket(const QUrl& url, const QByteArray& bytes) {
    if (url.host().isEmpty() || url.port() <= 0) return false;
    QString missing;
    const NetworkModule* network = LoadNetworkModule(&missing);
    if (!network) {
        qWarning().noquote() << "network receipt printer:" << missing;
        return false;
    }
    return network->writeToSocket(url.host(), quint16(url.port()), bytes, kNetworkTimeoutMs);
}

bool writeToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Copies follow each other in a plain file; a device file that is not
    // there is a printer that is not connected, not a file to create.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    if (path.startsWith(QLatin1String("/dev/"))) mode |= QIODevice::ExistingOnly;
    if (!file.open(mode)) return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// A connection of our own to the print service the system names (cupsd's
// socket, or CUPS_SERVER): the shared default connection would keep a dead
// server's socket between receipts, and it has no timeout.
class PrintService final {
public:
    PrintService()
        : m_cups(loadCups()),
          m_http(m_cups ? m_cups->httpConnect2(m_cups->cupsServer(), m_cups->ippPort(), nullptr, AF_UNSPEC,
                                               m_cups->cupsEncryption(), 1, kNetworkTimeoutMs, nullptr)
                        : nullptr) {}
    ~PrintService() {
        if (m_http) m_cups->httpClose(m_http);
    }
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    http_t* http() const { return m_http; }
    // The client's functions; only with http() in hand.
    const LibCups& cups() const { return *m_cups; }

private:
    const LibCups* m_cups;
    http_t* m_http;
};

// One job of one document in the format given, its bytes read from data.
bool writeToQueue(const QString& queue, const char* title, const char* format, QIODevice& data) {
    PrintService service;
    if (!service.http()) {
        qWarning() << "the print service does not answer";
        return false;
    }
    const LibCups& cups = service.cups();
    const QByteArray name = queue.toUtf8();
    const int job = cups.cupsCreateJob(service.http(), name.constData(), title, 0, nullptr);
    if (job <= 0) {
        qWarning() << "printer queue" << queue << "takes no job:" << cups.cupsLastErrorString();
        return false;
    }
    bool sent = cups.cupsStartDocument(service.http(), name.constData(), job, title, format, 1) == HTTP_STATUS_CONTINUE;
    while (sent && !data.atEnd()) {
        const QByteArray bytes = data.read(1 << 16);
        sent = !bytes.isEmpty() &&
               cups.cupsWriteRequestData(service.http(), bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    }
    if (cups.cupsFinishDocument(service.http(), name.constData()) == IPP_STATUS_OK && sent) return true;
    qWarning() << "printer queue" << queue << "refused the job:" << cups.cupsLastErrorString();
    // A job left half sent would hold the queue; it goes.
    cups.cupsCancelJob2(service.http(), name.constData(), job, 0);
    return false;
}

// The receipt bytes go as one raw job: the queue passes them to the printer
// as they are, with no filter rendering them as text or pages.
bool writeToQueue(const QString& queue, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return writeToQueue(queue, "小票", CUPS_FORMAT_RAW, buffer);
}

}  // namespace

QByteArray CashDrawerPulse() { return QByteArray("\x1B\x70\x00\x19\xFA", 5); }

QString ReceiptPrinterError() { return QStringLiteral("打印出错，请确认是否正确安装打印机！"); }

Outcome WriteToReceiptPrinter(const QString& device, const QByteArray& bytes) {
    const QString target = device.trimmed();
    const bool network = target.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
    const bool written =
        !target.isEmpty() && (network ? writeToSocket(QUrl(target), bytes) : writeToFile(target, bytes));
    if (written) return Outcome::ok();
    qWarning() << "receipt printer" << target << "could not be written";
    return Outcome::invalid(ReceiptPrinterError());
}

Outcome SendToReceiptPrinter(const PrinterSettings& settings, const QByteArray& bytes) {
    const QString queue = settings.queue.trimmed();
    if (queue.isEmpty()) return WriteToReceiptPrinter(settings.device, bytes);
    return writeToQueue(queue, bytes) ? Outcome::ok() : Outcome::invalid(ReceiptPrinterError());
}

Outcome SendPdfToQueue(const QString& queue, const QString& path, const QString& title) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && writeToQueue(queue, title.toUtf8().constData(), CUPS_FORMAT_PDF, file))
        return Outcome::ok();
    return Outcome::invalid(ReceiptPrinterError());
}

QStringList ReceiptQueues() {
    PrintService service;
    if (!service.http()) return {};
    const LibCups& cups = service.cups();
    cups_dest_t* dests = nullptr;
    const int count = cups.cupsGetDests2(service.http(), &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        if (!dests[i].instance) names << QString::fromUtf8(dests[i].name);
    }
    cups.cupsFreeDests(count, dests);
    names.sort();
    names.removeDuplicates();
    return names;
}

bool DrawerOpensFor(const PrinterSettings& settings, double cash) { return settings.openDrawer && Cents(cash) > 0; }

int PrintPosReceipt(const ReceiptData& data, const PrinterSettings& settings, bool openDrawer) {
    const QByteArray bytes = PosReceiptBytes(data, settings);
    int failed = 0;
    bool drawerPending = openDrawer;
    for (int copy = 0; copy < settings.copies; ++copy) {
        if (!SendToReceiptPrinter(settings, drawerPending ? bytes + CashDrawerPulse() : bytes)) {
            ++failed;
            continue;
        }
        drawerPending = false;
    }
    return failed;
}
