#pragma once

#include <QString>

#include <functional>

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

    // How the file is chosen (proposed name in, chosen path out, empty when
    // cancelled) and opened (false when nothing can open it). Tests replace them.
    std::function<QString(const QString& proposed)> chooseFile;
    std::function<bool(const QString& path)> openFile;

    // The grid's columns in screen order, then its hidden ones; its rows in
    // their sort order; its footer row when it shows one.
    static SpreadsheetTable TableOf(const DataGrid& grid, const QString& title);

private:
    QString defaultChooseFile(const QString& proposed);
    bool fileInUse(const QString& path) const;

    AppContext& m_ctx;
    QWidget* m_parent;
};
