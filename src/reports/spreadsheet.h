#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/outcome.h"

// A list as it goes into a workbook: a title row merged over every column,
// the column titles (a title "上|下" takes two title rows, neighbours with
// the same upper part share one merged cell), the rows and the footer rows.
struct SpreadsheetTable {
    QString title;
    QStringList headers;
    int rowCount = 0;
    // A number (int, double …) is written as a number, anything else as text.
    std::function<QVariant(int row, int column)> cell;
    // Rows read as they are written: called before each row, in order, it
    // makes the row ready for cell() and answers false after the last one
    // (rowCount is then only how many are expected, for the progress).
    // Unset: the rows 0 … rowCount-1.
    std::function<bool(int row)> readRow;
    QList<QStringList> footers;
};

// Writes the table as an .xlsx file whose one sheet is named after the
// title. progress(row) is called while the rows are written; when it answers
// false the export stops, the half-written file is removed and the outcome
// says "导出已取消".
Outcome WriteSpreadsheet(const QString& path, const SpreadsheetTable& table,
                         const std::function<bool(int row)>& progress = {});

// title + "_" + yyMMddHHmmss + ".xlsx"
QString ProposedSpreadsheetName(const QString& title, const QDateTime& now);
