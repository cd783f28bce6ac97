#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "core/outcome.h"

// An INI file kept line for line: sections and keys keep their order, values
// are plain text (no quoting or lists), and keys this program does not know
// survive a save. Read as UTF-8, or as GB18030 when the bytes are not UTF-8
// (files written by older installations).
class IniFile final {
public:
    bool load(const QString& path);  // false when the file is missing or unreadable
    bool save(const QString& path) const;

    QString value(const QString& section, const QString& key) const;  // empty when absent
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    QList<Section> m_sections;
};

// The USB receipt printer of a Linux machine (/dev/lp0 for a parallel port).
inline QString DefaultReceiptDevice() { return QStringLiteral("/dev/usb/lp0"); }

// The receipt settings of printer.ini in AppDir.
struct PrinterSettings {
    bool printReceipt = false;  // [qydyj] qydyj_YN "Y"/"N"
    int method = 0;             // [dyfs] dyfs: 0 POS打印机, 1 普通打印机, -1 another value (no receipt)
    QString title1;             // [bt1] bt1_name
    QString title2;             // [bt2] bt2_name
    QString footer1;            // [jz1] jz1_name
    QString footer2;            // [jz2] jz2_name
    int copies = 1;             // [sl] sl, 1 to 10000; 0 when negative (no receipt)
    // [dyj] dyj_device: where POS receipts go; a device file, a plain file or
    // "tcp://host:port" (a network receipt printer's raw port).
    QString device = DefaultReceiptDevice();
    // [dyj] dyj_queue: a printer queue of the system (CUPS) that takes the
    // receipt bytes as they are; when set it is used instead of the device.
    QString queue;
    // [dkqx] dkqx_YN "Y"/"N": the cash drawer on the receipt printer opens
    // when a sale takes cash.
    bool openDrawer = false;
};

QString PrinterIniPath(const QString& appDir);
// A missing file, or values that are not what they should be, read as the
// defaults: no printing, the first method, empty texts, one copy, the USB
// receipt printer, no queue, the drawer left shut.
PrinterSettings LoadPrinterSettings(const QString& appDir);
Outcome SavePrinterSettings(const QString& appDir, const PrinterSettings& settings);
