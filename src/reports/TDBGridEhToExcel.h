#pragma once

#include <QString>

#include <functional>

#include "core/sql_rows.h"
#include "reports/spreadsheet.h"

class DataGrid;
class QWidget;
struct AppContext;

// Writes what a grid shows into an .xlsx file the operator names, then opens
// it with the desktop's program for spreadsheets.
class TDBGridEhToExcel final {
public:
    explicit TDBGridEhToExcel(AppContext& ctx, QWidget* parent = nullptr);

    DataGrid* DBGridEh = nullptr;
    QString TitleName;
    bool ShowProgress = true;

    // Asks for the file, writes it and opens it; every outcome is shown.
    void RunExport();

    // The listing read afresh from its first row, a page at a time, in the
    // order the grid shows it before any sort by a column title. When set and
    // the grid holds only its first pages, the export writes each page as it
    // is read and lets go of it, instead of reading the whole listing into
    // the grid first.
    std::function<MoreRows()> readAgain;

    // How the file is chosen (proposed name in, chosen path out, empty when
    // cancelled) and opened (false when nothing can open it). Tests replace them.
    std::function<QString(const QString& proposed)> chooseFile;
    std::function<bool(const QString& path)> openFile;

    // The grid's columns in screen order, then its hidden ones; its rows in
    // their sort order; its footer row when it shows one.
    static SpreadsheetTable TableOf(const DataGrid& grid, const QString& title);
    // The same with the rows from pages instead of the grid (its columns,
    // footer and expected row count still from the grid); a failed read
    // stops the rows and leaves its error in *failure.
    static SpreadsheetTable TableOfPages(const DataGrid& grid, const QString& title, MoreRows pages,
                                         QString* failure);

private:
    QString defaultChooseFile(const QString& proposed);
    bool fileInUse(const QString& path) const;

    AppContext& m_ctx;
    QWidget* m_parent;
};
