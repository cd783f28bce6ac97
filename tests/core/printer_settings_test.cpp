/*
 * Checks that printer settings are written to and read from an ini file under the test database's
 * application folder, and that the settings page shows and saves them. Tests either write raw
 * bytes with writeFile and load them, or save and read the file text back with readFile. The page
 * tests find widgets by object name, change them, call savePrinter, and then check the prompter
 * and a freshly built page or the loaded settings.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringEncoder>

#include "core/data_module.h"
#include "settings/TFrmQTSZ.h"
#include "core/printer_settings.h"
#include "support/test_db.h"

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    // An unreadable file yields empty text, so later contains checks fail instead of the test
    // stopping.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE here returns only from this helper, so the calling test goes on even if the open
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(PrinterSettings, RoundTripKeepsTheFileLayoutAndOtherKeys) {
    TestDatabase t;
    const QString dir = t.db().appDir();
    // A section the settings do not own, written with CRLF line ends, so the test can see that a
    // save keeps it.
    writeFile(PrinterIniPath(dir), "[device]\r\nport=/dev/usb/lp0\r\n");

    PrinterSettings s;
    s.printReceipt = true;
    s.method = 1;
    s.title1 = QStringLiteral("  星澜超市, 欢迎光临");  // blanks and a comma stay as typed
    s.title2 = QStringLiteral("地址=中山路1号");
    s.footer1 = QStringLiteral("谢谢惠顾");
    // An empty footer must round-trip as empty and still be written, as "jz2_name=" with nothing
    // after it.
    s.footer2 = QString();
    s.copies = 3;
    s.device = QStringLiteral("tcp://192.168.1.50:9100");
    s.queue = QStringLiteral("TM-T88");
    s.openDrawer = true;
    ASSERT_TRUE(SavePrinterSettings(dir, s));

    const PrinterSettings back = LoadPrinterSettings(dir);
    EXPECT_TRUE(back.printReceipt);
    EXPECT_EQ(back.method, 1);
    EXPECT_EQ(back.title1, s.title1);
    EXPECT_EQ(back.title2, s.title2);
    EXPECT_EQ(back.footer1, s.footer1);
    EXPECT_EQ(back.footer2, QString());
    EXPECT_EQ(back.copies, 3);
    EXPECT_EQ(back.device, s.device);
    EXPECT_EQ(back.queue, s.queue);
    EXPECT_TRUE(back.openDrawer);

    const QString text = readFile(PrinterIniPath(dir));
    // Each setting sits in its own section under its own key, with switches as Y and the method as
    // a digit. The foreign device section and its port must survive the save.
    for (const char* line :
         {"[device]", "port=/dev/usb/lp0", "[qydyj]", "qydyj_YN=Y", "[dyfs]", "dyfs=1", "[bt1]", "[bt2]",
          "[jz1]", "jz1_name=谢谢惠顾", "[jz2]", "jz2_name=", "[sl]", "sl=3", "[dyj]",
          "dyj_device=tcp://192.168.1.50:9100", "dyj_queue=TM-T88", "[dkqx]", "dkqx_YN=Y"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

TEST(PrinterSettings, MissingOrOddFileReadsAsDefaults) {
    TestDatabase t;
    const QString dir = t.db().appDir();
    // With no file, every field takes its default: receipt off, method 0, one copy, the default
    // device path, no queue and drawer off.
    const PrinterSettings missing = LoadPrinterSettings(dir);
    EXPECT_FALSE(missing.printReceipt);
    EXPECT_EQ(missing.method, 0);
    EXPECT_TRUE(missing.title1.isEmpty() && missing.title2.isEmpty() && missing.footer1.isEmpty() &&
                missing.footer2.isEmpty());
    EXPECT_EQ(missing.copies, 1);
    EXPECT_EQ(missing.device, QStringLiteral("/dev/usb/lp0"));
    EXPECT_TRUE(missing.queue.isEmpty());
    EXPECT_FALSE(missing.openDrawer);

    // An older file in GBK with values out of range.
    QStringEncoder gbk("GB18030");
    // The file is encoded as GB18030 rather than UTF-8, and the loader must still read its title.
    // The non-numeric method gives -1, and a copy count of 0 falls back to 1.
    writeFile(
        PrinterIniPath(dir),
        QByteArray(gbk.encode(QStringLiteral(
            "[qydyj]\r\nqydyj_YN=N\r\n[dyfs]\r\ndyfs=x\r\n[bt1]\r\nbt1_name=小票标题\r\n[sl]\r\nsl=0\r\n"))));
    const PrinterSettings odd = LoadPrinterSettings(dir);
    EXPECT_EQ(odd.method, -1) << "a printer kind this program does not know prints nothing";
    EXPECT_EQ(odd.title1, QStringLiteral("小票标题"));
    EXPECT_EQ(odd.copies, 1);
}

TEST(PrinterSettings, PageShowsAndSavesTheFile) {
    TestDatabase t;
    {
        // The page lives in its own scope, so it is destroyed before a second page reads what it
        // saved.
        TFrmQTSZ page(t.ctx(), nullptr);
        auto* title1 = page.findChild<QLineEdit*>(QStringLiteral("edtTitle1"));
        auto* method = page.findChild<QComboBox*>(QStringLiteral("cmbPrintMethod"));
        auto* print = page.findChild<QCheckBox*>(QStringLiteral("chkPrintReceipt"));
        auto* copies = page.findChild<QSpinBox*>(QStringLiteral("spnCopies"));
        auto* device = page.findChild<QLineEdit*>(QStringLiteral("edtReceiptDevice"));
        // findChild returns null for a name that is missing, so every widget is checked before
        // use.
        ASSERT_TRUE(title1 && method && print && copies && device);
        EXPECT_EQ(device->text(), QStringLiteral("/dev/usb/lp0"));
        EXPECT_TRUE(title1->text().isEmpty());
        EXPECT_EQ(method->currentIndex(), 0);
        EXPECT_FALSE(print->isChecked());
        title1->setText(QStringLiteral("星澜"));
        method->setCurrentIndex(1);
        print->setChecked(true);
        copies->setValue(2);
        // The blanks around the device text are trimmed on save, as the second page shows
        // "/dev/lp0".
        device->setText(QStringLiteral(" /dev/lp0 "));
        page.savePrinter();
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("修改成功"));
    }
    TFrmQTSZ again(t.ctx(), nullptr);
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("edtTitle1"))->text(), QStringLiteral("星澜"));
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("cmbPrintMethod"))->currentIndex(), 1);
    EXPECT_EQ(again.findChild<QSpinBox*>(QStringLiteral("spnCopies"))->value(), 2);
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("edtReceiptDevice"))->text(), QStringLiteral("/dev/lp0"));
}

// The queue chosen last time stays chosen while the print service does not
// list it (not running now, or the queue removed), so a save keeps it.
TEST(PrinterSettings, PageKeepsTheChosenQueueAndTheDrawerSetting) {
    TestDatabase t;
    PrinterSettings s;
    // A queue name that the print service will not list, so the page cannot find it among the
    // listed queues.
    s.queue = QStringLiteral("no_such_queue_here");
    s.openDrawer = true;
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), s));

    TFrmQTSZ page(t.ctx(), nullptr);
    auto* queue = page.findChild<QComboBox*>(QStringLiteral("cmbReceiptQueue"));
    auto* device = page.findChild<QLineEdit*>(QStringLiteral("edtReceiptDevice"));
    auto* drawer = page.findChild<QCheckBox*>(QStringLiteral("chkOpenDrawer"));
    ASSERT_TRUE(queue && device && drawer);
    // The saved but unlisted queue is still shown as chosen. While a queue is chosen, the device
    // field is disabled.
    EXPECT_EQ(queue->currentText(), s.queue);
    EXPECT_FALSE(device->isEnabled());
    EXPECT_TRUE(drawer->isChecked());
    page.savePrinter();
    // Saving without touching the combo keeps the unlisted queue.
    EXPECT_EQ(LoadPrinterSettings(t.db().appDir()).queue, s.queue);

    // Entry 0 means printing to a device or address. Choosing it enables the device field, and the
    // next save clears the queue.
    queue->setCurrentIndex(0);  // 设备或网络地址
    EXPECT_TRUE(device->isEnabled());
    drawer->setChecked(false);
    page.savePrinter();
    const PrinterSettings back = LoadPrinterSettings(t.db().appDir());
    EXPECT_TRUE(back.queue.isEmpty());
    EXPECT_FALSE(back.openDrawer);
    // The device field held the loaded device, which here is the default path, since only the
    // queue and drawer were saved.
    EXPECT_EQ(back.device, QStringLiteral("/dev/usb/lp0"));
}
