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
// never touches the stored sale.
void PrintSaleReceipt(AppContext& ctx, const ReceiptData& data, QWidget* parent);

// The grid receipt drawn on a printer or PDF writer: titles as page header,
// the three lines above the lines grid, the grid scaled to the page width,
// the footers, and "第n页 共m页" at the foot of every page.
void RenderGridReceipt(QPagedPaintDevice& device, const ReceiptData& data, const PrinterSettings& settings);
