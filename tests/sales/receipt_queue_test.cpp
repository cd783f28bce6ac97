/*
 * Runs receipt printing against one PrintServer that the suite starts and shares, with the queues
 * "receipt" and "counter2" added to it. Each test builds PrinterSettings that name a queue and
 * also a device path that does not exist. A receipt sent this way must reach the queue, and the
 * device must stay untouched.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/printer_settings.h"
#include "support/print_server.h"
#include "sales/receipt.h"
#include "sales/receipt_device.h"
#include "sales/sale_entry.h"

namespace {

ReceiptData sale() {
    SaleLine line;
    line.spid = QStringLiteral("1001");
    line.spmc = QStringLiteral("洗发水");
    line.dj = 25;
    line.sl = 2;
    line.dzl = QStringLiteral("1");
    line.zhje = 25;
    line.hjje = 50;
    ReceiptData d;
    d.saleId = QStringLiteral("2024030110001");
    d.cardNo = QStringLiteral("8001");
    d.name = QStringLiteral("张三");
    d.memberFigure = QStringLiteral("120分");
    d.lines = {line};
    d.amountText = QStringLiteral("50");
    d.operatorName = QStringLiteral("admin");
    d.printedAt = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
    return d;
}

class ReceiptQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new PrintServer;
        // Each step runs only while s_failure is still empty, so the first error is kept and the
        // later steps are skipped.
        s_failure = s_server->start();
        for (const QString& queue : {QStringLiteral("receipt"), QStringLiteral("counter2")}) {
            if (s_failure.isEmpty()) s_failure = s_server->addQueue(queue);
        }
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    // A failed suite setup fails every test with the stored message, so none of them prints to a
    // server that is not running.
    void SetUp() override { ASSERT_TRUE(s_failure.isEmpty()) << s_failure; }

    static PrinterSettings toQueue(const QString& queue, int copies) {
        PrinterSettings s;
        s.title1 = QStringLiteral("星澜美发");
        s.footer1 = QStringLiteral("谢谢惠顾");
        s.copies = copies;
        s.queue = queue;
        s.device = QStringLiteral("/dev/no_such_receipt_printer");  // never used while a queue is chosen
        return s;
    }

    static inline PrintServer* s_server = nullptr;
    static inline QString s_failure;
};

}  // namespace

TEST_F(ReceiptQueue, TheSystemsQueuesAreOffered) {
    // The expected list is in alphabetical order, not in the order the queues were added.
    EXPECT_EQ(ReceiptQueues(), (QStringList{QStringLiteral("counter2"), QStringLiteral("receipt")}));
}

// Each copy is a job of its own, the GB18030 bytes untouched by any filter,
// and the drawer pulse follows the first copy only.
TEST_F(ReceiptQueue, CopiesArriveAsTheReceiptBytesWithTheDrawerPulseOnce) {
    const PrinterSettings settings = toQueue(QStringLiteral("receipt"), 2);
    const QByteArray one = PosReceiptBytes(sale(), settings);
    // Two copies with the pulse between them: the pulse follows the first copy only.
    const QByteArray expected = one + CashDrawerPulse() + one;

    EXPECT_EQ(PrintPosReceipt(sale(), settings, true), 0);
    EXPECT_EQ(s_server->printed(QStringLiteral("receipt"), expected.size()), expected);
    EXPECT_FALSE(QFile::exists(settings.device));
}

TEST_F(ReceiptQueue, AQueueThatTakesNoJobIsReportedPerCopy) {
    const PrinterSettings settings = toQueue(QStringLiteral("no_such_queue"), 2);
    EXPECT_EQ(SendToReceiptPrinter(settings, "x").message(), QStringLiteral("打印出错，请确认是否正确安装打印机！"));
    // The return value counts the copies that failed, so both of the two copies fail here.
    EXPECT_EQ(PrintPosReceipt(sale(), settings), 2);
}
