#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "core/sql_rows.h"

class DataGrid;
class QPrinter;
class QWidget;
struct AppContext;

// Rows up to this many are previewed (the preview keeps a picture of every
// page, about 130 A4 pages); a longer listing goes straight to the printer
// or PDF file the operator picks, its pages drawn as its rows are read.
inline constexpr int kPreviewRows = 5000;

// Prints a grid as it is shown (column order, titles, rows in their sort
// order) under a page header, with a line above the grid, a line below it and
// "第N页 共M页" at the foot of each page. Columns get the width their texts
// need and share the rest of the page as the grid's widths do; a grid too
// wide for the page goes landscape, then to a smaller font, before a value
// is cut. The footer row, when there is one, follows the last row.
//
// The rows are gone over twice: once for the widths and the row count (so the
// page count is known before the first page), once as the pages are drawn.
// Rows read page by page from the engine are never held all at once.
class GridPrinter final {
public:
    // Hands the texts of each row (one per printed column), in print order,
    // to `row` until it returns false; returns what a failed read says
    // ("数据库读取失败：…"), empty otherwise.
    using RowSource = std::function<QString(const std::function<bool(const QStringList&)>& row)>;

    // Takes what the grid shows now; the grid may go afterwards.
    explicit GridPrinter(const DataGrid& grid, bool withFooterRow = false);
    // The grid's shown columns, their rows read afresh from `pages` (each
    // page let go of once it is printed). `rows` is what the grid counts, for
    // the progress only.
    GridPrinter(const DataGrid& grid, std::function<MoreRows()> pages, int rows, bool withFooterRow = false);

    void setTitle(const QString& title) { m_title = title; }
    void setSubtitle(const QString& text) { m_subtitle = text; }
    void setFooter(const QString& text) { m_footer = text; }
    // The totals printed after the last row, one text per printed column.
    void setFooterRow(const QStringList& cells) { m_footerRow = cells; }
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }

    // Turns the page to landscape when the columns need it; done before the
    // preview or a print, so the operator can still turn it back.
    void choosePageOrientation(QPrinter* printer) const;
    // Draws every page on the printer (a real printer, a PDF file or a preview).
    void print(QPrinter* printer) const;
    int pageCount(QPrinter* printer) const;
    // The print preview, opened at the page's width; the operator prints from
    // it (to a PDF file when the machine has no printer).
    void preview(QWidget* parent) const;
    // Writes the pages to a PDF file; false when it cannot be written.
    bool printToPdf(const QString& path) const;

    // Told the rows done and the rows to do (both passes); false stops.
    using Progress = std::function<bool(int done, int total)>;
    enum class Result { Done, Cancelled, Failed };
    // Prints every page, asking `progress` as it goes. A PDF file is written
    // beside its name and put in its place only when complete, and a printer
    // queue gets the pages once they are all drawn: a stopped or failed print
    // leaves no file (nor changes one that was there) and sends no job. A
    // failure's message goes to *failure.
    Result printAll(QPrinter* printer, const Progress& progress, QString* failure) const;
    // The pass for the widths (Done once every row was gone over) and the
    // page's orientation, before the print dialog shows the page.
    Result prepare(QPrinter* printer, const Progress& progress, QString* failure) const;

private:
    // The grid's titles, widths, alignments and footer row; its shown columns.
    QList<int> takeColumns(const DataGrid& grid, bool withFooterRow);
    struct Metrics;
    struct Scan;
    // The pass for the widths; kept for the next print of the same rows.
    const Scan& scan(QPrinter* printer, const Progress& progress) const;
    Metrics measure(QPrinter* printer, const Scan& scan) const;
    // Widths the texts of each column need at the font size, in device pixels.
    QList<int> naturalWidths(QPrinter* printer, qreal points, const Scan& scan) const;
    Result draw(QPrinter* printer, const Progress& progress, QString* failure) const;

    QStringList m_titles;
    QList<int> m_widths;
    QList<Qt::Alignment> m_alignments;
    RowSource m_rows;
    int m_expectedRows = 0;
    std::shared_ptr<Scan> m_scan;  // shared by copies: the rows are the same
    QStringList m_footerRow;       // empty when the grid's footer is not printed
    QString m_title;
    QString m_subtitle;
    QString m_footer;
};

// 打印 of a listing too long for the preview: says why in a short message,
// lets the operator pick the printer or a PDF file (`choose`, false when
// cancelled), then prints with a progress window and 取消. A failed read is
// shown; a cancelled print says nothing.
void PrintWithProgress(AppContext& ctx, const GridPrinter& printer, int rows,
                       const std::function<bool(QPrinter&)>& choose, QWidget* parent);
// The print dialog: a printer queue or a PDF file.
bool ChoosePrinter(QPrinter& printer, QWidget* parent);
