/*
 * Decides how the receipt of a stored sale goes out, and draws the grid receipt on paged devices.
 * PrintSaleReceipt loads the printer settings and works out whether the drawer opens. It then
 * either sends the POS receipt through PrintPosReceipt, or opens a print preview whose
 * paintRequested signal draws through GridReceiptPainter. The painter measures the body font and
 * lays out the columns from the widest cell texts, then computes the page breaks, then draws each
 * page in turn. Print failures are shown as information messages that say the sale was saved.
 */
#include "sales/receipt_print.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/printer_settings.h"
#include "core/prompter.h"
#include "sales/receipt.h"
#include "sales/receipt_device.h"
#include "sales/sale_entry.h"

namespace {

// The columns of the sale entry's lines grid.
const QStringList kColumnTitles = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                   QStringLiteral("打折率"),   QStringLiteral("数量"),     QStringLiteral("折合单价"),
                                   QStringLiteral("合计金额")};

// Cell texts in the order of kColumnTitles. layOutColumns and drawRow index both lists by the same
// column number, so both must keep the same length and order.
QStringList cells(const SaleLine& line) {
    return {line.spid,           line.spmc,
            FormatNumber(line.dj), line.dzl,
            QString::number(line.sl), FormatNumber(line.zhje),
            FormatNumber(line.hjje)};
}

// Keeps trimmed copies of the texts that are not blank, so an empty title or footer setting takes
// no row and no height.
QStringList nonBlank(const QStringList& texts) {
    QStringList kept;
    for (const QString& t : texts) {
        if (!t.trimmed().isEmpty()) kept << t.trimmed();
    }
    return kept;
}

// Lays the receipt out on pages of the device and draws it: titles as page
// header and the page number at the foot of every page, the lines above the
// grid on the first page, the footers after the grid.
class GridReceiptPainter final {
public:
    // Only titles and footers are set here. All sizes depend on the device and are filled in by
    // paint(), and every other member function relies on paint() having set them first.
    GridReceiptPainter(QPagedPaintDevice& device, const ReceiptData& data, const PrinterSettings& settings)
        : m_device(device),
          m_data(data),
          m_titles(nonBlank({settings.title1, settings.title2})),
          m_footers(nonBlank({settings.footer1, settings.footer2})) {}

    void paint() {
        QPainter painter(&m_device);
        m_width = m_device.width();
        m_height = m_device.height();
        QFont body = painter.font();
        body.setPointSizeF(10);
        painter.setFont(body);
        m_font = body;
        // m_line is the body font's line height on this device, and a grid row is one and a half
        // lines. Every vertical measure below is built from these two.
        m_line = QFontMetrics(body, &m_device).height();
        m_row = m_line * 3 / 2;
        // Columns depend only on the texts and the page width, so they are laid out once for all
        // pages.
        layOutColumns(QFontMetrics(body, &m_device));
        const QList<int> breaks = pageBreaks();
        const int pages = int(breaks.size());
        for (int page = 0; page < pages; ++page) {
            // The device already stands on its first page, so only later pages call newPage().
            if (page > 0) m_device.newPage();
            // first is where this page's slice of lines begins, which is the previous page's
            // break.
            const int first = page == 0 ? 0 : breaks[page - 1];
            int y = drawTitles(painter);
            if (page == 0) y = drawTexts(painter, y, GridReceiptHeaderLines(m_data));
            // A page added only for the footers has first equal to its break and gets no grid. The
            // first page always gets at least the grid's title row, even when there are no lines.
            if (page == 0 || first < breaks[page]) y = drawGrid(painter, y, first, breaks[page]);
            // Footers start half a line below the last drawn content, matching the room pageBreaks
            // reserved for them.
            if (page == pages - 1) drawTexts(painter, y + m_line / 2, m_footers);
            // The page counter takes the last line height of the page. pageBreaks keeps content
            // two lines above the bottom so the two never overlap.
            painter.drawText(QRect(0, m_height - m_line, m_width, m_line), Qt::AlignCenter,
                             QStringLiteral("第%1页 共%2页").arg(page + 1).arg(pages));
        }
    }

private:
    // Must agree with drawTitles: one and a half lines per title, plus half a line when there is
    // any title. With two titles and m_line 40, this is 2*40*3/2 + 20 = 140.
    int titleHeight() const { return int(m_titles.size()) * m_line * 3 / 2 + (m_titles.isEmpty() ? 0 : m_line / 2); }
    int textsHeight(const QStringList& texts) const {
        int h = 0;
        for (const QString& t : texts) h += textHeight(t);
        return h;
    }
    // Height of the text when wrapped to the page width. The 100000-high box only lets the wrap
    // run without a height limit.
    int textHeight(const QString& text) const {
        return QFontMetrics(m_font, &m_device)
            .boundingRect(QRect(0, 0, m_width, 100000), Qt::TextWordWrap, text)
            .height();
    }

    // Widths in proportion to the widest text of each column, scaled to the
    // page width.
    void layOutColumns(const QFontMetrics& metrics) {
        QList<int> widest;
        for (const QString& title : kColumnTitles) widest << metrics.horizontalAdvance(title);
        for (const SaleLine& line : m_data.lines) {
            const QStringList texts = cells(line);
            for (int c = 0; c < texts.size(); ++c)
                widest[c] = std::max(widest[c], metrics.horizontalAdvance(texts[c]));
        }
        int total = 0;
        // Each column gets two average character widths of padding, and total is the sum of the
        // padded widths.
        for (int& w : widest) total += (w += metrics.averageCharWidth() * 2);
        m_columns.clear();
        int x = 0;
        for (int c = 0; c < widest.size(); ++c) {
            // Each right edge is placed in proportion to the padded widths. The last column ends
            // at m_width - 1, so rounding never leaves a gap. For example, widths 100 and 300 on a
            // page 401 wide give columns 0–100 and 100–400.
            const int right = c == widest.size() - 1 ? m_width - 1 : x + widest[c] * (m_width - 1) / total;
            m_columns << QPair<int, int>(x, right - x);
            x = right;
        }
    }

    // Index after the last line of each page. The footers go on a page of
    // their own when the last page has no room for them.
    QList<int> pageBreaks() const {
        // Two lines are kept free at the foot for the page counter.
        const int bottom = m_height - m_line * 2;
        const int count = int(m_data.lines.size());
        QList<int> breaks;
        int index = 0;
        int used = 0;
        do {
            // Every page starts with the titles and the grid's title row; only the first page adds
            // the header lines.
            int y = titleHeight() + m_row;  // the grid's title row
            if (breaks.isEmpty()) y += textsHeight(GridReceiptHeaderLines(m_data));
            // At least one line goes on each page, so index always advances and the loop ends.
            // With bottom 1000, y 300 and m_row 60, (1000-300)/60 gives 11 lines. With no lines, a
            // single break of 0 gives one page.
            const int rows = std::min(count - index, std::max(1, (bottom - y) / m_row));
            index += rows;
            used = y + rows * m_row;
            breaks << index;
        } while (index < count);
        // used is where the last grid ends. If the footers, half a line below it, would cross
        // bottom, an extra break equal to count adds a page that holds only them.
        if (!m_footers.isEmpty() && used + m_line / 2 + textsHeight(m_footers) > bottom) breaks << count;
        return breaks;
    }

    // Titles are drawn in 14 pt bold, in rows one and a half body lines tall. The body font is
    // restored afterwards so later text is not drawn bold.
    int drawTitles(QPainter& painter) {
        QFont title = painter.font();
        const QFont body = title;
        title.setPointSizeF(14);
        title.setBold(true);
        painter.setFont(title);
        int y = 0;
        for (const QString& t : m_titles) {
            painter.drawText(QRect(0, y, m_width, m_line * 3 / 2), Qt::AlignCenter, t);
            y += m_line * 3 / 2;
        }
        painter.setFont(body);
        return y + (m_titles.isEmpty() ? 0 : m_line / 2);
    }

    int drawTexts(QPainter& painter, int y, const QStringList& texts) {
        for (const QString& t : texts) {
            const int h = textHeight(t);
            painter.drawText(QRect(0, y, m_width, h), Qt::TextWordWrap, t);
            y += h;
        }
        return y;
    }

    // The title row is shaded. Goods number and name are left-aligned and the figures
    // right-aligned, each inset by a quarter line on both sides.
    void drawRow(QPainter& painter, int y, const QStringList& texts, bool title) {
        for (int c = 0; c < m_columns.size(); ++c) {
            const QRect cell(m_columns[c].first, y, m_columns[c].second, m_row);
            if (title) painter.fillRect(cell, QColor(0xDD, 0xE8, 0xF6));
            painter.drawRect(cell);
            const int align = title ? Qt::AlignCenter : (c <= 1 ? Qt::AlignLeft : Qt::AlignRight);
            painter.drawText(cell.adjusted(m_line / 4, 0, -m_line / 4, 0), align | Qt::AlignVCenter, texts[c]);
        }
    }

    // Draws the title row and then lines first up to end, and returns the y below the last row.
    int drawGrid(QPainter& painter, int y, int first, int end) {
        drawRow(painter, y, kColumnTitles, true);
        y += m_row;
        for (int i = first; i < end; ++i) {
            drawRow(painter, y, cells(m_data.lines[i]), false);
            y += m_row;
        }
        return y;
    }

    // The device and the data are held by reference, so they must outlive the painter.
    // RenderGridReceipt uses the painter only as a temporary.
    QPagedPaintDevice& m_device;
    const ReceiptData& m_data;
    QStringList m_titles;
    QStringList m_footers;
    QFont m_font;
    QList<QPair<int, int>> m_columns;  // left and width of each column
    int m_width = 0;
    int m_height = 0;
    int m_line = 0;
    int m_row = 0;
};

// Every receipt is printed for a sale already stored: the cashier must not
// take a printer error for a lost sale and charge the customer again.
void showPrintFailure(AppContext& ctx, const QString& text) {
    ctx.prompter.information(QStringLiteral("销售已保存，小票打印出错：") + text);
}

// No preview is offered when the system has no printer at all. Without a default printer, the
// first available one is used.
void printGridReceipt(AppContext& ctx, const ReceiptData& data, const PrinterSettings& settings, QWidget* parent) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && QPrinterInfo::availablePrinters().isEmpty()) {
        showPrintFailure(ctx, QStringLiteral("没有找到打印机，请先安装打印机！"));
        return;
    }
    QPrinter printer(info.isNull() ? QPrinterInfo::availablePrinters().first() : info, QPrinter::HighResolution);
    printer.setColorMode(QPrinter::Color);
    // The copy count is handed to the printer, so the receipt is drawn once per preview render
    // rather than once per copy.
    printer.setCopyCount(settings.copies);
    QPrintPreviewDialog preview(&printer, parent);
    // The preview may ask for pages more than once. The lambda captures data and settings by
    // reference, which stay valid because exec() blocks until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { RenderGridReceipt(*target, data, settings); });
    preview.exec();
}

}  // namespace

void RenderGridReceipt(QPagedPaintDevice& device, const ReceiptData& data, const PrinterSettings& settings) {
    GridReceiptPainter(device, data, settings).paint();
}

void PrintSaleReceipt(AppContext& ctx, const ReceiptData& data, QWidget* parent, double cashTaken) {
    // Settings are loaded from the application directory on every call, so a changed setting
    // applies to the next sale.
    const PrinterSettings settings = LoadPrinterSettings(ctx.db.appDir());
    const bool openDrawer = DrawerOpensFor(settings, cashTaken);
    // Another printer kind or no copies prints nothing; the drawer still
    // opens for the cash taken.
    if (settings.copies <= 0 || (settings.method != 0 && settings.method != 1)) {
        if (openDrawer) OpenCashDrawer(ctx);
        return;
    }
    if (settings.method == 1) {
        // The drawer hangs on the receipt printer even when receipts go to
        // an office printer; it opens before the print preview waits.
        if (openDrawer) OpenCashDrawer(ctx);
        printGridReceipt(ctx, data, settings, parent);
        return;
    }
    // Method 0 prints the POS receipt, and the drawer pulse is passed along with it instead of
    // going through OpenCashDrawer. Each failed copy shows its own message.
    const int failed = PrintPosReceipt(data, settings, openDrawer);
    for (int i = 0; i < failed; ++i) showPrintFailure(ctx, ReceiptPrinterError());
}

// Makes the same drawer decision as PrintSaleReceipt, but prints nothing.
void OpenDrawerForCash(AppContext& ctx, double cashTaken) {
    if (DrawerOpensFor(LoadPrinterSettings(ctx.db.appDir()), cashTaken)) OpenCashDrawer(ctx);
}

void OpenCashDrawer(AppContext& ctx) {
    const Outcome sent = SendToReceiptPrinter(LoadPrinterSettings(ctx.db.appDir()), CashDrawerPulse());
    // A failed pulse shows the outcome's message alone, without the sale-saved prefix that receipt
    // failures carry.
    if (!sent) ctx.prompter.information(sent.message());
}
