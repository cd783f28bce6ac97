#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "core/printer_settings.h"
#include "sales/receipt.h"
#include "sales/receipt_device.h"
#include "sales/receipt_print.h"
#include "sales/sale_entry.h"
#include "support/test_db.h"

namespace {

// Reads the narrow strings as UTF-8 so that the Chinese names passed in the calls come through
// intact.
SaleLine line(const char* spid, const char* name, double dj, qint64 sl, const char* rate, double zhje, double hjje) {
    SaleLine l;
    l.spid = QString::fromUtf8(spid);
    l.spmc = QString::fromUtf8(name);
    l.dj = dj;
    l.sl = sl;
    l.dzl = QString::fromUtf8(rate);
    l.zhje = zhje;
    l.hjje = hjje;
    return l;
}

ReceiptData sale(bool throughDialog) {
    ReceiptData d;
    d.saleId = QStringLiteral("2024030110001");
    d.cardNo = QStringLiteral("8001");
    d.name = QStringLiteral("张三");
    d.memberFigure = QStringLiteral("120分");
    d.lines = {line("1001", "可乐", 3, 2, "0.75", 2.25, 4.5), line("1002", "洗发水", 25, 1, "1", 25, 25),
               line("1003", "毛巾", 10, 3, "1", 10, 30)};
    d.amountText = QStringLiteral("59.5");
    d.discount = 1.5;
    d.paidThroughDialog = throughDialog;
    d.paidAmount = QStringLiteral("100");
    d.changeAmount = QStringLiteral("40.5");
    d.operatorName = QStringLiteral("admin");
    d.printedAt = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
    return d;
}

// title2 stays empty, so the printed header shows an empty line under title1.
PrinterSettings settings(const QString& device, int copies = 1) {
    PrinterSettings s;
    s.title1 = QStringLiteral("星澜超市");
    s.title2 = QString();
    s.footer1 = QStringLiteral("谢谢惠顾");
    s.footer2 = QStringLiteral("欢迎再来");
    s.copies = copies;
    s.device = device;
    return s;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The separator row of the POS layout, compared as a whole line.
const QString kStars = QString(30, QLatin1Char('*'));

}  // namespace

TEST(Receipt, PosBytesFollowTheReceiptLayout) {
    // An empty device is enough here, since the bytes are only built and nothing is written.
    const QByteArray bytes = PosReceiptBytes(sale(false), settings({}));
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1B\x40\r\n\x1C\x21\x32\r\n")));
    // GB18030, as Chinese receipt printers read it, never UTF-8.
    EXPECT_TRUE(bytes.contains(QByteArray("\xC1\xF7\xCB\xAE\xB5\xA5\xBA\xC5")));  // 流水单号
    EXPECT_FALSE(bytes.contains(QStringLiteral("流水单号").toUtf8()));
    QStringDecoder gb("GB18030");
    // mid(9) skips the nine prefix bytes checked above, so the split starts at the first title
    // line. The final empty entry comes from the trailing CRLF.
    const QStringList lines = QString(gb.decode(bytes.mid(9))).split(QStringLiteral("\r\n"));
    const QStringList expected = {
        "星澜超市", "", kStars, kStars, "流水单号：2024030110001", "会员卡号：8001",
        "会员姓名：张三会员积分：120分", kStars, "商品名称 单价 折后价 数量 合计", kStars,
        "可乐", "1001 3 2.25 2 4.5", "洗发水", "1002 25 25 1 25", "毛巾", "1003 10 10 3 30",
        "消费备注：", kStars, "消费3项，合计：59.5元", "优惠金额:1.5元", kStars, kStars, "操作员：admin",
        "出单时间：2024-03-01 10:20:30", "谢谢惠顾", "欢迎再来", "  ", "  ", "  ", "  ", "  ", ""};
    EXPECT_EQ(lines, expected);

    const QString paid = QString(QStringDecoder("GB18030").decode(PosReceiptBytes(sale(true), settings({}))));
    // Only a sale paid through the dialog adds the paid and change lines, which sit between the
    // discount line and the next separator.
    EXPECT_TRUE(paid.contains(QStringLiteral("优惠金额:1.5元\r\n实收金额:100元\r\n找零金额:40.5元\r\n") + kStars));
}

// A stored-value card prints its balance after the sale under its own name,
// on both receipts; nothing else changes.
TEST(Receipt, StoredValueCardPrintsTheBalanceAfterTheSale) {
    ReceiptData stored = sale(false);
    stored.figureCaption = QStringLiteral("卡内余额：");
    stored.memberFigure = QStringLiteral("90.5");
    QStringDecoder gb("GB18030");
    const QString pos = gb.decode(PosReceiptBytes(stored, settings({})));
    const QString discount = QStringDecoder("GB18030").decode(PosReceiptBytes(sale(false), settings({})));
    // Swapping the member line back must give exactly the discount receipt, which shows that no
    // other line differs.
    EXPECT_EQ(QString(pos).replace(QStringLiteral("会员姓名：张三卡内余额：90.5"), QStringLiteral("会员姓名：张三会员积分：120分")),
              discount);
    // Index 1 is the member line of the grid header, and it uses figureCaption in place of the
    // points caption.
    EXPECT_EQ(GridReceiptHeaderLines(stored)[1],
              QStringLiteral("流水单号：2024030110001,会员卡号：8001,会员姓名：张三,卡内余额：90.5"));
    EXPECT_EQ(GridReceiptHeaderLines(sale(false))[1],
              QStringLiteral("流水单号：2024030110001,会员卡号：8001,会员姓名：张三,会员积分：120分"));
}

TEST(Receipt, CopiesGoToAFileOneAfterTheOther) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.prn"));
    EXPECT_EQ(PrintPosReceipt(sale(false), settings(path, 2)), 0);
    const QByteArray one = PosReceiptBytes(sale(false), settings(path));
    // Both copies are appended to the same file, one after the other, with nothing between them.
    EXPECT_EQ(readAll(path), one + one);
}

TEST(Receipt, NetworkPrinterReceivesTheBytes) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString device = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    EXPECT_EQ(PrintPosReceipt(sale(true), settings(device, 2)), 0);

    // The printer's side: both copies, each on a connection of its own.
    QByteArray received;
    int connections = 0;
    QElapsedTimer clock;
    clock.start();
    const QByteArray one = PosReceiptBytes(sale(true), settings(device));
    // Reads until both copies have arrived or five seconds pass, checking for a new connection
    // every 50 ms.
    while (received.size() < 2 * one.size() && clock.elapsed() < 5000) {
        if (server.waitForNewConnection(50)) {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                // Drains the socket until the sender closes it or no data comes for a second. The
                // read after the loop takes any bytes still buffered once the socket has closed.
                while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(1000))
                    received += s->readAll();
                received += s->readAll();
            }
        }
    }
    // Two connections show that each copy opens a connection of its own.
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(received, one + one);
}

TEST(Receipt, DeviceErrorsAreReportedPerCopy) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Closing the server leaves a local port on which connections are refused.
    closed.close();
    QTemporaryDir dir;
    // Each device fails in its own way: a missing device node, a folder that does not exist, a
    // refused port, a tcp address with no port, and no device at all.
    for (const QString& device : {QStringLiteral("/dev/no_such_receipt_printer"),
                                  dir.filePath(QStringLiteral("missing/folder/receipt.prn")),
                                  QStringLiteral("tcp://127.0.0.1:%1").arg(port), QStringLiteral("tcp://127.0.0.1"),
                                  QString()}) {
        EXPECT_EQ(WriteToReceiptPrinter(device, "x").message(), QStringLiteral("打印出错，请确认是否正确安装打印机！"))
            << device;
        // Both copies are tried and both fail, so the count is 2 for every device.
        EXPECT_EQ(PrintPosReceipt(sale(false), settings(device, 2)), 2) << device;
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/dev/no_such_receipt_printer")));  // not made a plain file
}

TEST(Receipt, PrintingThroughSettingsShowsEachFailedCopy) {
    TestDatabase t;
    PrinterSettings s = settings(QStringLiteral("/dev/no_such_receipt_printer"), 2);
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), s));
    // The device does not exist, so each of the two copies shows one message.
    PrintSaleReceipt(t.ctx(), sale(false), nullptr);
    // The sale is stored already: the cashier must not charge it again.
    EXPECT_EQ(t.prompter().texts(),
              QStringList(2, QStringLiteral("销售已保存，小票打印出错：打印出错，请确认是否正确安装打印机！")));

    t.prompter().clear();
    // The file name is appended to appDir, so the receipt lands inside the test's app directory.
    s.device = t.db().appDir() + QStringLiteral("receipt.prn");
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), s));
    PrintSaleReceipt(t.ctx(), sale(false), nullptr);
    EXPECT_TRUE(t.prompter().texts().isEmpty());
    // Two copies are written to the file, and there is no prompt.
    EXPECT_EQ(readAll(s.device).size(), 2 * PosReceiptBytes(sale(false), s).size());

    // The grid receipt needs a printer; without one the operator is told so.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    t.prompter().clear();
    // method 1 chooses the grid receipt, which needs a system printer. The skip above ends the
    // test on machines that have one.
    s.method = 1;
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), s));
    PrintSaleReceipt(t.ctx(), sale(false), nullptr);
    EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("销售已保存，小票打印出错：没有找到打印机，请先安装打印机！")});
}

// A printer kind other than 0 and 1, or a negative number of copies, prints
// nothing and says nothing.
TEST(Receipt, UnknownPrinterKindOrNegativeCopiesPrintNothing) {
    const struct {
        const char* dyfs;
        const char* sl;
    } cases[] = {{"2", "1"}, {"x", "1"}, {"0", "-1"}, {"1", "-3"}};
    for (const auto& c : cases) {
        TestDatabase t;
        const QString device = t.db().appDir() + QStringLiteral("receipt.prn");
        ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), settings(device)));
        IniFile ini;
        ASSERT_TRUE(ini.load(PrinterIniPath(t.db().appDir())));
        // The ini entries are overwritten after saving, to reach dyfs and sl values that the
        // settings type itself does not write.
        ini.setValue(QStringLiteral("dyfs"), QStringLiteral("dyfs"), QString::fromLatin1(c.dyfs));
        ini.setValue(QStringLiteral("sl"), QStringLiteral("sl"), QString::fromLatin1(c.sl));
        ASSERT_TRUE(ini.save(PrinterIniPath(t.db().appDir())));
        PrintSaleReceipt(t.ctx(), sale(false), nullptr);
        // Neither an unknown kind nor a negative copy count creates the file.
        EXPECT_FALSE(QFile::exists(device)) << c.dyfs << " " << c.sl;
        EXPECT_TRUE(t.prompter().texts().isEmpty()) << c.dyfs << " " << c.sl;
    }
}

TEST(Receipt, GridReceiptRendersToPdf) {
    QTemporaryDir dir;
    const auto render = [&](const ReceiptData& data, const QString& name) {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        {
            QPdfWriter writer(pdf);
            RenderGridReceipt(writer, data, settings({}));
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        // Every space is removed from the layout text. This is why the expected strings below have
        // none, and why the time runs straight on from the date.
        return QString::fromUtf8(text.readAllStandardOutput()).remove(QLatin1Char(' '));
    };
    const QString paid = render(sale(true), QStringLiteral("paid"));
    for (const QString& expected :
         {QStringLiteral("星澜超市"), QStringLiteral("出单时间：2024-03-0110:20:30,操作员：admin"),
          QStringLiteral("流水单号：2024030110001,会员卡号：8001,会员姓名：张三,会员积分：120分"),
          QStringLiteral("消费备注：消费3项，合计：59.5元，优惠金额:1.5元，实收金额:100元，找零金额:40.5元"),
          QStringLiteral("商品编号"), QStringLiteral("合计金额"), QStringLiteral("洗发水"), QStringLiteral("0.75"),
          QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再来"), QStringLiteral("第1页共1页")})
        EXPECT_TRUE(paid.contains(expected)) << expected << "\n" << paid;
    // A sale not paid through the dialog has no paid line on the grid receipt.
    EXPECT_FALSE(render(sale(false), QStringLiteral("cash")).contains(QStringLiteral("实收金额")));

    ReceiptData longSale = sale(false);
    // 3 + 80 = 83 lines, more than one page holds, so the footer must count two or three pages.
    for (int i = 0; i < 80; ++i) longSale.lines.append(longSale.lines.first());
    const QString pages = render(longSale, QStringLiteral("long"));
    EXPECT_TRUE(pages.contains(QStringLiteral("第1页共2页")) || pages.contains(QStringLiteral("第1页共3页"))) << pages;
    EXPECT_FALSE(pages.contains(QStringLiteral("第1页共1页")));
}
