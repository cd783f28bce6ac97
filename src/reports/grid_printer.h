#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DataGrid;
class QPrinter;
class QWidget;

// Prints a grid as it is shown (column order, titles, rows in their sort
// order) under a page header, with a line above the grid, a line below it and
// "第N页 共M页" at the foot of each page. Columns get the width their texts
// need and share the rest of the page as the grid's widths do; a grid too
// wide for the page goes landscape, then to a smaller font, before a value
// is cut. The footer row, when there is one, follows the last row.
class GridPrinter final {
public:
    // Takes what the grid shows now; the grid may go afterwards.
    explicit GridPrinter(const DataGrid& grid, bool withFooterRow = false);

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

private:
    struct Metrics;
    Metrics measure(QPrinter* printer) const;
    // Widths the texts of each column need at the font size, in device pixels.
    QList<int> naturalWidths(QPrinter* printer, qreal points) const;

    QStringList m_titles;
    QList<int> m_widths;
    QList<Qt::Alignment> m_alignments;
    QList<QStringList> m_rows;
    QStringList m_footerRow;  // empty when the grid's footer is not printed
    QString m_title;
    QString m_subtitle;
    QString m_footer;
};
