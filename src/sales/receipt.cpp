#include "sales/receipt.h"

#include <QFile>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QUrl>
#include <QtDebug>

#include "core/formatting.h"
#include "core/printer_settings.h"
#include "sales/sale_entry.h"

namespace {

constexpr int kNetworkTimeoutMs = 5000;

const QString kStars = QString(30, QLatin1Char('*'));

class ReceiptText final {
public:
    void bytes(const QByteArray& raw) { m_out += raw + "\r\n"; }
    void line(const QString& text) { bytes(m_gb18030.encode(text)); }

    QByteArray take() { return std::move(m_out); }

private:
    QStringEncoder m_gb18030{"GB18030"};
    QByteArray m_out;
};

QString summaryLine(const ReceiptData& data) {
    return QStringLiteral("消费%1项，合计：%2元").arg(data.lines.size()).arg(data.amountText);
}

QString discountText(const ReceiptData& data) {
    return QStringLiteral("优惠金额:") + FormatNumber(data.discount);
}

bool writeToSocket(const QUrl& url, const QByteArray& bytes) {
    if (url.host().isEmpty() || url.port() <= 0) return false;
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(kNetworkTimeoutMs)) return false;
    if (socket.write(bytes) != bytes.size()) return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kNetworkTimeoutMs)) return false;
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(kNetworkTimeoutMs);
    return true;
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

}  // namespace

QStringList GridReceiptHeaderLines(const ReceiptData& data) {
    QString totals = QStringLiteral("消费备注：") + summaryLine(data);
    if (data.showsDiscount) totals += QStringLiteral("，") + discountText(data) + QStringLiteral("元");
    if (data.paidThroughDialog) {
        totals += QStringLiteral("，实收金额:%1元，找零金额:%2元").arg(data.paidAmount, data.changeAmount);
    }
    return {QStringLiteral("出单时间：%1,操作员：%2 ").arg(DateTimeText(data.printedAt), data.operatorName),
            QStringLiteral("流水单号：%1,会员卡号：%2,会员姓名：%3,%4%5")
                .arg(data.saleId, data.cardNo, data.name, data.figureCaption, data.memberFigure),
            totals};
}

QByteArray PosReceiptBytes(const ReceiptData& data, const PrinterSettings& settings) {
    ReceiptText r;
    r.bytes(QByteArray("\x1B\x40"));      // initialise the printer
    r.bytes(QByteArray("\x1C\x21\x32"));  // print mode of Chinese characters
    r.line(settings.title1);
    r.line(settings.title2);
    r.line(kStars);
    r.line(kStars);
    r.line(QStringLiteral("流水单号：") + data.saleId);
    r.line(QStringLiteral("会员卡号：") + data.cardNo);
    r.line(QStringLiteral("会员姓名：") + data.name + data.figureCaption + data.memberFigure);
    r.line(kStars);
    r.line(QStringLiteral("商品名称 单价 折后价 数量 合计"));
    r.line(kStars);
    for (const SaleLine& line : data.lines) {
        r.line(line.spmc);
        r.line(QStringList{line.spid, FormatNumber(line.dj), FormatNumber(line.zhje), QString::number(line.sl),
                           FormatNumber(line.hjje)}
                   .join(QLatin1Char(' ')));
    }
    r.line(QStringLiteral("消费备注："));
    r.line(kStars);
    r.line(summaryLine(data));
    if (data.showsDiscount) r.line(discountText(data) + QStringLiteral("元"));
    if (data.paidThroughDialog) {
        r.line(QStringLiteral("实收金额:") + data.paidAmount + QStringLiteral("元"));
        r.line(QStringLiteral("找零金额:") + data.changeAmount + QStringLiteral("元"));
    }
    r.line(kStars);
    r.line(kStars);
    r.line(QStringLiteral("操作员：") + data.operatorName);
    r.line(QStringLiteral("出单时间：") + DateTimeText(data.printedAt));
    r.line(settings.footer1);
    r.line(settings.footer2);
    for (int i = 0; i < 5; ++i) r.line(QStringLiteral("  "));
    return r.take();
}

QString ReceiptPrinterError() {
    return QStringLiteral("打印出错，请确认是否正确安装打印机！");
}

Outcome WriteToReceiptPrinter(const QString& device, const QByteArray& bytes) {
    const QString target = device.trimmed();
    const bool network = target.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
    const bool written = !target.isEmpty() && (network ? writeToSocket(QUrl(target), bytes) : writeToFile(target, bytes));
    if (written) return Outcome::ok();
    qWarning() << "receipt printer" << target << "could not be written";
    return Outcome::invalid(ReceiptPrinterError());
}

int PrintPosReceipt(const ReceiptData& data, const PrinterSettings& settings) {
    const QByteArray bytes = PosReceiptBytes(data, settings);
    int failed = 0;
    for (int copy = 0; copy < settings.copies; ++copy) {
        if (!WriteToReceiptPrinter(settings.device, bytes)) ++failed;
    }
    return failed;
}
