#include "reports/grid_printer.h"

#include "widgets/work_progress.h"

#include "core/app_context.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "sales/receipt_device.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// The body font, and the smallest a wide grid is shrunk to before a value is cut.
constexpr qreal kBodyPoints = 10;
constexpr qreal kSmallestPoints = 6;
// Texts of a column kept from the pass for the widths: the widest at the body
// size, one per width. The widest at a smaller size is one of them (the
// printer's resolution keeps widths in proportion to the size).
constexpr int kWidestKept = 8;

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

// What the pass over the rows found.
struct GridPrinter::Scan {
    bool done = false;  // every row gone over
    int rows = 0;
    QList<QMap<int, QString>> widest;  // per column: width at the body size -> a text of that width
    QString failure;
};

QList<int> GridPrinter::takeColumns(const DataGrid& grid, bool withFooterRow) {
    const QList<int> shown = grid.visibleColumns();
    m_titles = grid.columnTitles();
    m_widths = grid.columnWidths();
    for (int c : shown) m_alignments.append(grid.columns()[c].effectiveAlignment());
    if (withFooterRow && grid.isFooterVisible())
        for (int c : shown) m_footerRow.append(grid.footerText(c));
    return shown;
}

GridPrinter::GridPrinter(const DataGrid& grid, bool withFooterRow) : m_scan(std::make_shared<Scan>()) {
    const QList<int> shown = takeColumns(grid, withFooterRow);
    auto rows = std::make_shared<QList<QStringList>>();
    for (int screenRow = 0; screenRow < grid.rowCount(); ++screenRow) {
        const int row = grid.sourceRow(screenRow);
        QStringList cells;
        for (int c : shown) cells.append(grid.displayText(row, c));
        rows->append(cells);
    }
    m_expectedRows = int(rows->size());
    m_rows = [rows](const std::function<bool(const QStringList&)>& row) {
        for (const QStringList& cells : *rows)
            if (!row(cells)) break;
        return QString();
    };
}

GridPrinter::GridPrinter(const DataGrid& grid, std::function<MoreRows()> pages, int rows, bool withFooterRow)
    : m_expectedRows(rows), m_scan(std::make_shared<Scan>()) {
    QList<GridColumn> columns;
    for (int c : takeColumns(grid, withFooterRow)) columns.append(grid.columns()[c]);
    m_rows = [columns, pages = std::move(pages)](const std::function<bool(const QStringList&)>& row) {
        MoreRows more = pages();
        while (!more.atEnd()) {
            const SqlRows page = more.next();
            if (!page.ok()) return ReadFailureText(page.error());
            QList<int> source;
            for (const GridColumn& column : columns) source.append(page.fieldIndex(column.field));
            for (int r = 0; r < page.size(); ++r) {
                QStringList cells;
                for (int c = 0; c < columns.size(); ++c)
                    cells.append(columns[c].display(source[c] < 0 ? QVariant() : page.at(r, source[c])));
                if (!row(cells)) return QString();
            }
        }
        return QString();
    };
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

const GridPrinter::Scan& GridPrinter::scan(QPrinter* printer, const Progress& progress) const {
    Scan& s = *m_scan;
    if (s.done) return s;
    s = Scan();
    s.widest.resize(m_titles.size());
    const QFontMetrics body(sized(kBodyPoints), printer);
    const int total = 2 * std::max(1, m_expectedRows);
    bool stopped = false;
    s.failure = m_rows([&](const QStringList& cells) {
        for (int c = 0; c < cells.size() && c < s.widest.size(); ++c) {
            QMap<int, QString>& widest = s.widest[c];
            // Most texts are narrower than the widest kept: measured, then let go.
            const int width = body.horizontalAdvance(cells[c]);
            if (widest.size() < kWidestKept || width > widest.firstKey()) {
                widest.insert(width, cells[c]);
                if (widest.size() > kWidestKept) widest.erase(widest.begin());
            }
        }
        ++s.rows;
        if (progress && !progress(s.rows, total)) stopped = true;
        return !stopped;
    });
    s.done = s.failure.isEmpty() && !stopped;
    return s;
}

QList<int> GridPrinter::naturalWidths(QPrinter* printer, qreal points, const Scan& scan) const {
    const QFontMetrics body(sized(points), printer);
    const QFontMetrics bold(sized(points, true), printer);
    // The cell's padding on both sides, and a little air.
    const int pad = body.height() * 3 / 10 * 2 + body.averageCharWidth();
    QList<int> widths;
    for (const QString& title : m_titles) widths.append(bold.horizontalAdvance(title));
    for (int c = 0; c < scan.widest.size() && c < widths.size(); ++c)
        for (const QString& text : scan.widest[c]) widths[c] = std::max(widths[c], body.horizontalAdvance(text));
    for (int c = 0; c < m_footerRow.size() && c < widths.size(); ++c)
        widths[c] = std::max(widths[c], bold.horizontalAdvance(m_footerRow[c]));
    for (int& w : widths) w += pad;
    return widths;
}

void GridPrinter::choosePageOrientation(QPrinter* printer) const {
    if (printer->pageLayout().orientation() == QPageLayout::Landscape) return;
    const int width = printer->pageLayout().paintRectPixels(printer->resolution()).width();
    if (sum(naturalWidths(printer, kBodyPoints, scan(printer, {}))) > width)
        printer->setPageOrientation(QPageLayout::Landscape);
}

GridPrinter::Metrics GridPrinter::measure(QPrinter* printer, const Scan& scan) const {
    Metrics m;
    m.page = printer->pageLayout().paintRectPixels(printer->resolution());
    m.page.moveTo(0, 0);
    // The largest font, half a point at a time, at which every text fits.
    QList<int> needed = naturalWidths(printer, m.points, scan);
    if (sum(needed) > m.page.width()) {
        m.points = std::max(kSmallestPoints, std::floor(m.points * m.page.width() / sum(needed) * 2) / 2);
        needed = naturalWidths(printer, m.points, scan);
        while (sum(needed) > m.page.width() && m.points > kSmallestPoints) {
            m.points -= 0.5;
            needed = naturalWidths(printer, m.points, scan);
        }
    }
    const auto height = [printer](const QFont& font) { return QFontMetrics(font, printer).height(); };
    m.titleHeight = height(sized(16, true)) * 2;
    m.subtitleHeight = height(sized(10)) * 3 / 2;
    m.rowHeight = height(sized(m.points)) * 3 / 2;
    m.pageFootHeight = height(sized(9)) * 2;
    const int table = m.page.height() - m.titleHeight - m.subtitleHeight - m.pageFootHeight - m.rowHeight;
    m.rowsPerPage = std::max(1, table / m.rowHeight);
    m.lines = scan.rows + (m_footerRow.isEmpty() ? 0 : 1) + (m_footer.isEmpty() ? 0 : 1);
    m.pages = std::max(1, (m.lines + m.rowsPerPage - 1) / m.rowsPerPage);
    m.columnWidths = fitWidths(needed, m_widths, m.page.width());
    return m;
}

int GridPrinter::pageCount(QPrinter* printer) const { return measure(printer, scan(printer, {})).pages; }

GridPrinter::Result GridPrinter::prepare(QPrinter* printer, const Progress& progress, QString* failure) const {
    const Scan& s = scan(printer, progress);
    if (!s.failure.isEmpty()) {
        *failure = s.failure;
        return Result::Failed;
    }
    if (!s.done) return Result::Cancelled;
    choosePageOrientation(printer);
    return Result::Done;
}

GridPrinter::Result GridPrinter::draw(QPrinter* printer, const Progress& progress, QString* failure) const {
    const Scan& s = scan(printer, progress);
    if (!s.failure.isEmpty()) {
        *failure = s.failure;
        return Result::Failed;
    }
    if (!s.done) return Result::Cancelled;
    const Metrics m = measure(printer, s);
    QPainter p;
    if (!p.begin(printer)) {
        *failure = QStringLiteral("无法打印到：%1").arg(printer->outputFileName().isEmpty() ? printer->printerName()
                                                                                        : printer->outputFileName());
        return Result::Failed;
    }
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
    const auto startPage = [&](int page) {
        if (page > 0) printer->newPage();
        p.setPen(thin);
        p.setFont(sized(16, true));
        p.drawText(QRect(0, 0, m.page.width(), m.titleHeight), Qt::AlignCenter, m_title);
        p.setFont(sized(10));
        p.drawText(QRect(0, m.titleHeight, m.page.width(), m.subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   m_subtitle);
        drawCells(m.titleHeight + m.subtitleHeight, m_titles, true);
        p.setFont(sized(9));
        p.drawText(QRect(0, m.page.height() - m.pageFootHeight, m.page.width(), m.pageFootHeight),
                   Qt::AlignCenter, QStringLiteral("第%1页 共%2页").arg(page + 1).arg(m.pages));
    };
    // The top of the next line; a line that begins a page draws the page's head first.
    int line = 0;
    const auto nextLine = [&] {
        const int onPage = line % m.rowsPerPage;
        if (onPage == 0) startPage(line / m.rowsPerPage);
        ++line;
        return m.titleHeight + m.subtitleHeight + m.rowHeight * (onPage + 1);
    };

    // Rows past the count of the first pass (sold while this prints) wait
    // for the next printout: the pages are numbered already.
    bool stopped = false;
    const QString readFailure = m_rows([&](const QStringList& cells) {
        if (line >= s.rows) return false;
        drawCells(nextLine(), cells, false);
        if (progress && !progress(s.rows + line, 2 * s.rows)) stopped = true;
        return !stopped;
    });
    if (readFailure.isEmpty() && !stopped) {
        if (!m_footerRow.isEmpty()) drawCells(nextLine(), m_footerRow, true);
        if (!m_footer.isEmpty()) {
            const int top = nextLine();
            p.setFont(sized(m.points));
            p.drawText(QRect(0, top, m.page.width(), m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, m_footer);
        }
        if (line == 0) startPage(0);  // nothing to list: the page still has its head
    }
    p.end();
    if (!readFailure.isEmpty()) {
        *failure = readFailure;
        return Result::Failed;
    }
    return stopped ? Result::Cancelled : Result::Done;
}

void GridPrinter::print(QPrinter* printer) const {
    QString failure;
    draw(printer, {}, &failure);
}

GridPrinter::Result GridPrinter::printAll(QPrinter* printer, const Progress& progress, QString* failure) const {
    if (printer->outputFormat() == QPrinter::NativeFormat) {
        // The print service's engine sends what was drawn when the painter
        // ends, a stopped print's first pages too: the pages go to a file of
        // our own, sent to the queue once complete.
        QTemporaryFile part(QDir::temp().filePath(QStringLiteral("xinglan-print-XXXXXX.pdf")));
        if (!part.open()) {
            *failure = QStringLiteral("无法写入临时文件：%1").arg(part.fileName());
            return Result::Failed;
        }
        part.close();
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(part.fileName());
        pdf.setPageLayout(printer->pageLayout());
        pdf.setDocName(printer->docName());
        const Result drawn = draw(&pdf, progress, failure);
        if (drawn != Result::Done) return drawn;
        const Outcome sent = SendPdfToQueue(printer->printerName(), part.fileName(), printer->docName());
        if (sent) return Result::Done;
        *failure = sent.displayText();
        return Result::Failed;
    }
    const QString target = printer->outputFileName();
    if (printer->outputFormat() != QPrinter::PdfFormat || target.isEmpty()) return draw(printer, progress, failure);
    // The pages go to a file beside the target, renamed to it once complete.
    QTemporaryFile part(target + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        *failure = QStringLiteral("无法写入文件：%1").arg(target);
        return Result::Failed;
    }
    part.close();
    printer->setOutputFileName(part.fileName());
    Result result = draw(printer, progress, failure);
    printer->setOutputFileName(target);
    if (result != Result::Done) return result;  // the part goes with `part`
    // A temporary file is the owner's alone; the printout is readable as any file the program writes.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (QFileInfo(part.fileName()).size() == 0 ||
        std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        *failure = QStringLiteral("无法写入文件：%1").arg(target);
        return Result::Failed;
    }
    part.setAutoRemove(false);  // it is the target now
    return Result::Done;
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
    QString failure;
    return printAll(&printer, {}, &failure) == Result::Done;
}

bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    return dialog.exec() == QDialog::Accepted;
}

void PrintWithProgress(AppContext& ctx, const GridPrinter& printer, int rows,
                       const std::function<bool(QPrinter&)>& choose, QWidget* parent) {
    ctx.prompter.information(
        QStringLiteral("共%1行，预览这么多页太慢且占用大量内存，将直接打印：请选择打印机，或打印到PDF文件。").arg(rows),
        QStringLiteral("提示"));
    QPrinter target(QPrinter::HighResolution);
    target.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    target.setDocName(printer.title().simplified().remove(QLatin1Char(' ')));
    GridPrinter::Result result;
    QString failure;
    {
        // The widths first, so the page has turned when the operator sees it in the dialog.
        WorkProgress progress(QStringLiteral("print"), QStringLiteral("正在准备打印，请稍候......"), parent);
        result = printer.prepare(&target, [&progress](int done, int total) { return progress.step(done, total); },
                                 &failure);
    }
    if (result == GridPrinter::Result::Done) {
        if (!choose(target)) return;
        WorkProgress progress(QStringLiteral("print"), QStringLiteral("正在打印，请稍候......"), parent);
        result = printer.printAll(&target, [&progress](int done, int total) { return progress.step(done, total); },
                                  &failure);
    }
    if (result == GridPrinter::Result::Failed) ctx.prompter.information(failure, QStringLiteral("错误"));
}
