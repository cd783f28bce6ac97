#pragma once

#include <QDialog>

#include "reports/report_query.h"

class DataGrid;
class GridPrinter;
class QListWidget;
struct AppContext;

// 打印窗体: the operator picks and orders the printed columns of a report,
// sizes them in the grid below and opens the print preview.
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
    void preview();

    DataGrid* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void move(QListWidget* from, QListWidget* to);

    AppContext& m_ctx;
    ReportPrint m_print;
    QListWidget* m_printed;
    QListWidget* m_available;
    DataGrid* m_grid;
    bool m_shown = false;
};
