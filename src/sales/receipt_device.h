#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/outcome.h"

struct PrinterSettings;
struct ReceiptData;

// The ESC/POS pulse on the receipt printer's drawer port that opens the cash
// drawer: ESC p 0, then 25 × 2 ms on and 250 × 2 ms off, the timings drawers
// are built for.
QByteArray CashDrawerPulse();

// The message of a receipt printer that cannot be opened or written.
QString ReceiptPrinterError();

// Writes one job to a receipt printer device: a device file (/dev/usb/lp0,
// /dev/lp0), a plain file, or "tcp://host:port" (a network receipt printer's
// raw port). Refused with "打印出错，请确认是否正确安装打印机！" when the device
// cannot be opened or written. A missing device file is an error, never
// created as a plain file.
Outcome WriteToReceiptPrinter(const QString& device, const QByteArray& bytes);

// One job to the receipt printer printer.ini names: its system queue (CUPS)
// when one is chosen, as raw bytes the queue passes on untouched, else its
// device. Refused with the same message when the queue does not take the job.
Outcome SendToReceiptPrinter(const PrinterSettings& settings, const QByteArray& bytes);

// A finished PDF file as one job to a system queue, which prints it as any
// PDF; refused with the same message when the queue does not take it.
Outcome SendPdfToQueue(const QString& queue, const QString& path, const QString& title);

// The printer queues of the system's print service (CUPS), sorted; empty
// when the service does not answer.
QStringList ReceiptQueues();

// Whether a sale that took this much cash opens the drawer.
bool DrawerOpensFor(const PrinterSettings& settings, double cash);

// The POS receipt, once per copy, each copy a job of its own (a device opened
// and closed, a queue job). With openDrawer the drawer pulse follows the
// first copy that gets through. A failed copy does not stop the next; returns
// how many copies failed.
int PrintPosReceipt(const ReceiptData& data, const PrinterSettings& settings, bool openDrawer = false);
