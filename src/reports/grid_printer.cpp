#include "reports/grid_printer.h"

#include "widgets/data_grid.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The body font, and the smallest a wide grid is shrunk to before a value is cut.
constexpr qreal kBodyPoints = 10;
constexpr qreal kSmallestPoints = 6;

QFont sized(qreal points, bool bold = false) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

int sum(const QList<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

// Each column gets at least what its texts need; the rest of the page is
// shared as the grid's widths share the screen. Needs wider than the page
// (the smallest font did not do) are scaled to it, and the texts cut.
QList<int> fitWidths(const QList<int>& needed, const QList<int>& grid, int page) {
    QList<int> widths;
    const int neededTotal = sum(needed);
    if (neededTotal >= page) {
        for (int w : needed) widths.append(int(qint64(w) * page / std::max(1, neededTotal)));
    } else {
        int gridTotal = 0;
        for (int w : grid) gridTotal += std::max(1, w);
        for (int c = 0; c < needed.size(); ++c)
            widths.append(std::max(needed[c], int(qint64(page) * std::max(1, grid.value(c)) / std::max(1, gridTotal))));
        // Take what is over the page back from the columns wider than they need.
        const int over = sum(widths) - page;
        const int slack = sum(widths) - neededTotal;
        for (int c = 0; over > 0 && c < widths.size(); ++c)
            widths[c] -= int(qint64(over) * (widths[c] - needed[c]) / slack);
    }
    if (!widths.isEmpty()) widths.last() += page - sum(widths);  // the rounding's rest
    return widths;
}

}  // namespace

GridPrinter::GridPrinter(const DataGrid& grid, bool withFooterRow) {
    const QList<int> shown = grid.visibleColumns();
    m_titles = grid.columnTitles();
    m_widths = grid.columnWidths();
    for (int c : shown) m_alignments.append(grid.columns()[c].effectiveAlignment());
    for (int screenRow = 0; screenRow < grid.rowCount(); ++screenRow) {
        const int row = grid.sourceRow(screenRow);
        QStringList cells;
        for (int c : shown) cells.append(grid.displayText(row, c));
        m_rows.append(cells);
    }
    if (withFooterRow && grid.isFooterVisible())
        for (int c : shown) m_footerRow.append(grid.footerText(c));
}

// Sizes in device pixels of one printer.
struct GridPrinter::Metrics {
    QRect page;
    qreal points = kBodyPoints;  // of the grid's texts
    int titleHeight = 0;
    int subtitleHeight = 0;
    int rowHeight = 0;
    int pageFootHeight = 0;
    int rowsPerPage = 1;
    int lines = 0;  // data rows, then the footer row and the footer line
    int pages = 1;
    QList<int> columnWidths;
};

QList<int> GridPrinter::naturalWidths(QPrinter* printer, qreal points) const {
    const QFontMetrics body(sized(points), printer);
    const QFontMetrics bold(sized(points, true), printer);
    // The cell's padding on both sides, and a little air.
    const int pad = body.height() * 3 / 10 * 2 + body.averageCharWidth();
    QList<int> widths;
    for (const QString& title : m_titles) widths.append(bold.horizontalAdvance(title));
    for (const QStringList& row : m_rows)
        for (int c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], body.horizontalAdvance(row[c]));
    for (int c = 0; c < m_footerRow.size() && c < widths.size(); ++c)
        widths[c] = std::max(widths[c], bold.horizontalAdvance(m_footerRow[c]));
    for (int& w : widths) w += pad;
    return widths;
}

void GridPrinter::choosePageOrientation(QPrinter* printer) const {
    if (printer->pageLayout().orientation() == QPageLayout::Landscape) return;
    const int width = printer->pageLayout().paintRectPixels(printer->resolution()).width();
    if (sum(naturalWidths(printer, kBodyPoints)) > width) printer->setPageOrientation(QPageLayout::Landscape);
}

GridPrinter::Metrics GridPrinter::measure(QPrinter* printer) const {
    Metrics m;
    m.page = printer->pageLayout().paintRectPixels(printer->resolution());
    m.page.moveTo(0, 0);
    // The largest font, half a point at a time, at which every text fits.
    QList<int> needed = naturalWidths(printer, m.points);
    if (sum(needed) > m.page.width()) {
        m.points = std::max(kSmallestPoints, std::floor(m.points * m.page.width() / sum(needed) * 2) / 2);
        needed = naturalWidths(printer, m.points);
        while (sum(needed) > m.page.width() && m.points > kSmallestPoints) {
            m.points -= 0.5;
            needed = naturalWidths(printer, m.points);
        }
    }
    const auto height = [printer](const QFont& font) { return QFontMetrics(font, printer).height(); };
    m.titleHeight = height(sized(16, true)) * 2;
    m.subtitleHeight = height(sized(10)) * 3 / 2;
    m.rowHeight = height(sized(m.points)) * 3 / 2;
    m.pageFootHeight = height(sized(9)) * 2;
    const int table = m.page.height() - m.titleHeight - m.subtitleHeight - m.pageFootHeight - m.rowHeight;
    m.rowsPerPage = std::max(1, table / m.rowHeight);
    m.lines = int(m_rows.size()) + (m_footerRow.isEmpty() ? 0 : 1) + (m_footer.isEmpty() ? 0 : 1);
    m.pages = std::max(1, (m.lines + m.rowsPerPage - 1) / m.rowsPerPage);
    m.columnWidths = fitWidths(needed, m_widths, m.page.width());
    return m;
}

int GridPrinter::pageCount(QPrinter* printer) const { return measure(printer).pages; }

void GridPrinter::print(QPrinter* printer) const {
    const Metrics m = measure(printer);
    QPainter p;
    if (!p.begin(printer)) return;
    const int pad = m.rowHeight / 5;
    const QPen thin(Qt::black, std::max(1, printer->resolution() / 150));

    const auto drawCells = [&](int top, const QStringList& cells, bool header) {
        int x = 0;
        p.setFont(sized(m.points, header));
        for (int c = 0; c < m.columnWidths.size(); ++c) {
            const QRect cell(x, top, m.columnWidths[c], m.rowHeight);
            p.drawRect(cell);
            const QRect text = cell.adjusted(pad, 0, -pad, 0);
            const QString value = c < cells.size() ? cells[c] : QString();
            const Qt::Alignment align = header ? Qt::AlignCenter : (m_alignments[c] | Qt::AlignVCenter);
            p.drawText(text, int(align), p.fontMetrics().elidedText(value, Qt::ElideRight, text.width()));
            x += m.columnWidths[c];
        }
    };

    for (int page = 0; page < m.pages; ++page) {
        if (page > 0) printer->newPage();
        p.setPen(thin);
        p.setFont(sized(16, true));
        p.drawText(QRect(0, 0, m.page.width(), m.titleHeight), Qt::AlignCenter, m_title);
        p.setFont(sized(10));
        p.drawText(QRect(0, m.titleHeight, m.page.width(), m.subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   m_subtitle);
        int top = m.titleHeight + m.subtitleHeight;
        drawCells(top, m_titles, true);
        top += m.rowHeight;
        const int first = page * m.rowsPerPage;
        const int last = std::min(m.lines, first + m.rowsPerPage);
        for (int line = first; line < last; ++line, top += m.rowHeight) {
            if (line < m_rows.size()) {
                drawCells(top, m_rows[line], false);
            } else if (line == m_rows.size() && !m_footerRow.isEmpty()) {
                drawCells(top, m_footerRow, true);
            } else {
                p.setFont(sized(m.points));
                p.drawText(QRect(0, top, m.page.width(), m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, m_footer);
            }
        }
        p.setFont(sized(9));
        p.drawText(QRect(0, m.page.height() - m.pageFootHeight, m.page.width(), m.pageFootHeight),
                   Qt::AlignCenter, QStringLiteral("第%1页 共%2页").arg(page + 1).arg(m.pages));
    }
    p.end();
}

void GridPrinter::preview(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    choosePageOrientation(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { print(target); });
    // A whole page in view is too small to read: open at the page's width.
    if (auto* pages = dialog.findChild<QPrintPreviewWidget*>()) pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
    dialog.exec();
}

bool GridPrinter::printToPdf(const QString& path) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    choosePageOrientation(&printer);
    print(&printer);
    return QFileInfo(path).size() > 0;
}
