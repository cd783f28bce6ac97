#include "reports/grid_printer.h"

#include "widgets/data_grid.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {

QFont sized(int points, bool bold = false) {
    QFont font;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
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
    int titleHeight = 0;
    int subtitleHeight = 0;
    int rowHeight = 0;
    int pageFootHeight = 0;
    int rowsPerPage = 1;
    int lines = 0;  // data rows, then the footer row and the footer line
    int pages = 1;
    QList<int> columnWidths;
};

GridPrinter::Metrics GridPrinter::measure(QPrinter* printer) const {
    Metrics m;
    m.page = printer->pageLayout().paintRectPixels(printer->resolution());
    m.page.moveTo(0, 0);
    const auto height = [printer](const QFont& font) { return QFontMetrics(font, printer).height(); };
    m.titleHeight = height(sized(16, true)) * 2;
    m.subtitleHeight = height(sized(10)) * 3 / 2;
    m.rowHeight = height(sized(10)) * 3 / 2;
    m.pageFootHeight = height(sized(9)) * 2;
    const int table = m.page.height() - m.titleHeight - m.subtitleHeight - m.pageFootHeight - m.rowHeight;
    m.rowsPerPage = std::max(1, table / m.rowHeight);
    m.lines = int(m_rows.size()) + (m_footerRow.isEmpty() ? 0 : 1) + (m_footer.isEmpty() ? 0 : 1);
    m.pages = std::max(1, (m.lines + m.rowsPerPage - 1) / m.rowsPerPage);

    // The grid's widths, scaled to the page width.
    int total = 0;
    for (int w : m_widths) total += std::max(1, w);
    int used = 0;
    for (int i = 0; i < m_widths.size(); ++i) {
        const int w = i + 1 == m_widths.size() ? m.page.width() - used
                                                : m.page.width() * std::max(1, m_widths[i]) / std::max(1, total);
        m.columnWidths.append(w);
        used += w;
    }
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
        p.setFont(sized(10, header));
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
                p.setFont(sized(10));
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
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { print(target); });
    dialog.exec();
}

bool GridPrinter::printToPdf(const QString& path) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    print(&printer);
    return QFileInfo(path).size() > 0;
}
