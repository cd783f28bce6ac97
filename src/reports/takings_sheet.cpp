/*
 * Lays out and paints the takings summary sheet on a printer. layout turns the texts into a list
 * of blocks (heading, rules, period and operator, the figure rows from TakingsRows, the print
 * date), measures each against the printer's paint area and marks a page break before any block
 * that would overflow a page already holding something. pageCount and print both recompute that
 * layout from the printer they are given, so the breaks they use agree. preview and printToPdf
 * only prepare a portrait printer with 20 mm margins and hand it to print.
 */
#include "reports/takings_sheet.h"

#include "core/formatting.h"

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

// preview and printToPdf call this after setting the page size, so the paint area that layout
// measures is the one print draws into.
void setUp(QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
}

}  // namespace

// One piece of the sheet: a heading, a rule, or a row of texts in equal
// columns (wrapped inside their column when narrow). A piece is never split
// between two pages.
struct TakingsSheet::Block {
    // A Rule carries no cells and no font; a Heading has exactly one cell, drawn centred across
    // the page.
    enum class Kind { Heading, Rule, Cells };
    Kind kind = Kind::Cells;
    QStringList cells;
    QFont font;
    // In printer device pixels; it is filled in by layout's measuring pass.
    int height = 0;
    bool pageBreak = false;  // starts a new page
};

TakingsSheet::TakingsSheet(TakingsTexts texts, const QDate& printed)
    : m_texts(std::move(texts)), m_printed(printed) {}

QList<TakingsSheet::Block> TakingsSheet::layout(QPrinter* printer) const {
    using Kind = Block::Kind;
    QList<Block> blocks;
    const auto add = [&](Kind kind, QStringList cells, const QFont& font) {
        Block b;
        b.kind = kind;
        b.cells = std::move(cells);
        b.font = font;
        blocks.append(b);
    };
    add(Kind::Heading, {kTakingsHeading}, sized(20, true));
    add(Kind::Rule, {}, {});
    add(Kind::Cells,
        {QStringLiteral("统计日期：") + m_texts.period, QStringLiteral("操作员：") + m_texts.operatorName}, sized(11));
    add(Kind::Rule, {}, {});
    for (const auto& row : TakingsRows(m_texts)) {
        QStringList cells;
        for (const auto& [caption, text] : row) cells.append(caption + text);
        while (cells.size() < 4) cells.append(QString());  // the totals line up under the first columns
        add(Kind::Cells, cells, sized(11));
    }
    add(Kind::Rule, {}, {});
    add(Kind::Cells, {QStringLiteral("打印日期：") + DateText(m_printed)}, sized(11));

    // The area inside the margins, in device pixels at the printer's resolution, which are the
    // units QPainter uses on that printer.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // A sixth of an inch; at 1200 dpi that is 200 px.
    const int ruleHeight = printer->resolution() / 6;  // about 4 mm
    int y = 0;
    for (Block& b : blocks) {
        if (b.kind == Kind::Rule) {
            b.height = ruleHeight;
        } else {
            const QFontMetrics metrics(b.font, printer);
            // The max with 1 keeps a block without cells from dividing by zero.
            const int width = page.width() / int(std::max<qsizetype>(1, b.cells.size()));
            int tallest = metrics.height();
            for (const QString& cell : b.cells)
                tallest = std::max(tallest, metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                                                 Qt::TextWordWrap, cell).height());
            // Spacing is added below the text: a third of a line for the heading, two thirds
            // otherwise. For example, a one-line cell row with a 60 px line gets 60 + 40 = 100 px.
            b.height = tallest + metrics.height() * (b.kind == Kind::Heading ? 1 : 2) / 3;
        }
        // The y > 0 test keeps a block taller than a page on the current page, so no blank page is
        // emitted before it.
        if (y > 0 && y + b.height > page.height()) {
            b.pageBreak = true;
            y = 0;
        }
        y += b.height;
    }
    return blocks;
}

int TakingsSheet::pageCount(QPrinter* printer) const {
    const QList<Block> blocks = layout(printer);
    return 1 + int(std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.pageBreak; }));
}

void TakingsSheet::print(QPrinter* printer) const {
    const QList<Block> blocks = layout(printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    QPainter p;
    if (!p.begin(printer)) return;
    // The pen is 1/150 inch wide and at least one pixel.
    p.setPen(QPen(Qt::black, std::max(1, printer->resolution() / 150)));
    int y = 0;
    for (const Block& b : blocks) {
        if (b.pageBreak) {
            // y restarts at 0 here exactly where layout restarted it, so the measured heights
            // still fit.
            printer->newPage();
            y = 0;
        }
        switch (b.kind) {
            case Block::Kind::Rule:
                p.drawLine(0, y + b.height / 2, page.width(), y + b.height / 2);
                break;
            case Block::Kind::Heading:
                p.setFont(b.font);
                p.drawText(QRect(0, y, page.width(), b.height), Qt::AlignCenter | Qt::TextWordWrap, b.cells.first());
                break;
            case Block::Kind::Cells: {
                p.setFont(b.font);
                // Every Cells block built by layout has at least one cell, so this division never
                // meets zero.
                const int width = page.width() / int(b.cells.size());
                for (int c = 0; c < b.cells.size(); ++c)
                    p.drawText(QRect(c * width, y, width, b.height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                               b.cells[c]);
                break;
            }
        }
        y += b.height;
    }
    p.end();
}

void TakingsSheet::preview(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("sheetPreview"));
    // The preview can ask for rendering more than once; each time, print lays the sheet out again
    // for the dialog's printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { print(target); });
    dialog.exec();
}

bool TakingsSheet::printToPdf(const QString& path, const QPageSize& size) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(size);
    setUp(printer);
    print(&printer);
    // Success is judged by the file having content after painting. A path that could not be
    // written leaves no file or an empty one, and QFileInfo reports size 0.
    return QFileInfo(path).size() > 0;
}
