#pragma once

#include <QDialog>

#include <functional>

#include "reports/grid_printer.h"
#include "reports/report_pages.h"
#include "reports/report_query.h"

class DataGrid;
class QListWidget;
class QPrinter;
struct AppContext;

// 打印窗体: the operator picks and orders the printed columns of a report,
// sizes them in the grid below and opens the print preview. A listing read in
// pages shows its first page here; one too long for the preview is printed
// straight from its pages (PrintWithProgress).
class TFrmDYCT final : public QDialog {
    Q_OBJECT
public:
    TFrmDYCT(AppContext& ctx, ReportPrint print, QWidget* parent = nullptr);
    ~TFrmDYCT() override;

    QStringList printedCaptions() const;
    QStringList availableCaptions() const;
    // Runs the print query for the printed columns again.
    void inilistbox();
    // "<": the checked available columns go to the end of the printed list.
    void movePrinted();
    // ">": the checked printed columns go back to the available list.
    void moveAvailable();
    // What 预览 shows: the grid as it is now with the report's texts.
    GridPrinter printer() const;
    // 预览: the preview, or for a listing longer than previewRows the print
    // dialog and a print with progress.
    void preview();

    DataGrid* grid() const { return m_grid; }

    // Rows read per page of a listing read in pages.
    int pageRows = kReportPageRows;
    int previewRows = kPreviewRows;
    // How the printer or PDF file of a long listing is chosen (the print dialog).
    std::function<bool(QPrinter&)> choosePrinter;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The report's texts and totals on a printout.
    void label(GridPrinter& printer) const;
    void move(QListWidget* from, QListWidget* to);

    AppContext& m_ctx;
    ReportPrint m_print;
    QListWidget* m_printed;
    QListWidget* m_available;
    DataGrid* m_grid;
    bool m_shown = false;
};
