#pragma once

#include <QDate>
#include <QPageSize>

#include "reports/takings_report.h"

class QPrinter;
class QWidget;

// The takings summary on paper: heading, period and operator, the figures
// by payment kind, the two totals and the day it was printed. One A4 page;
// on a page too small for it the rest goes on the next page instead of
// being cut off.
class TakingsSheet final {
public:
    TakingsSheet(TakingsTexts texts, const QDate& printed);

    void print(QPrinter* printer) const;
    int pageCount(QPrinter* printer) const;
    void preview(QWidget* parent) const;
    // Writes the pages to a PDF file; false when it cannot be written.
    bool printToPdf(const QString& path, const QPageSize& size = QPageSize(QPageSize::A4)) const;

private:
    struct Block;
    QList<Block> layout(QPrinter* printer) const;

    TakingsTexts m_texts;
    QDate m_printed;
};
