#pragma once

class QPagedPaintDevice;
class QWidget;
struct AppContext;
struct PrinterSettings;
struct ReceiptData;

// Prints the receipt of a stored sale as printer.ini asks: the POS receipt to
// the receipt printer, or the grid receipt on the default printer through a
// print preview; another printer kind or a negative number of copies prints
// nothing. A failure is shown after "销售已保存，小票打印出错：" (the printer's
// "打印出错，请确认是否正确安装打印机！", or that no printer is installed) and
// never touches the stored sale. When the sale took cash (cashTaken above
// zero; a reprint takes none) and 打开钱箱 is set, the drawer opens with it.
void PrintSaleReceipt(AppContext& ctx, const ReceiptData& data, QWidget* parent, double cashTaken = 0);

// A sale printed without a receipt still opens the drawer for its cash.
void OpenDrawerForCash(AppContext& ctx, double cashTaken);

// Sends the drawer pulse alone to the receipt printer (the 钱箱 button); a
// printer that cannot be reached is shown.
void OpenCashDrawer(AppContext& ctx);

// The grid receipt drawn on a printer or PDF writer: titles as page header,
// the three lines above the lines grid, the grid scaled to the page width,
// the footers, and "第n页 共m页" at the foot of every page.
void RenderGridReceipt(QPagedPaintDevice& device, const ReceiptData& data, const PrinterSettings& settings);
