#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "reports/grid_printer.h"
#include "reports/report_query.h"
#include "reports/takings_report.h"
#include "widgets/grid_column.h"

class DataGrid;
class QHBoxLayout;
class QPrinter;
class QTabWidget;
class TakingsPanel;
class TakingsSheet;
class TDBGridEhToExcel;
struct AppContext;

// What the comprehensive and the shift report share: the sales tab, the
// recharges tab and the summary tab 综合数据, the buttons 统计, 打印, 导出
// and 退出, and printing by tab (a list, or the summary sheet). The rows and
// figures shown always come from one 统计, read in full before any is shown.
class TakingsWindow : public QDialog {
    Q_OBJECT
public:
    QTabWidget* tabs() const { return m_tabs; }
    DataGrid* salesGrid() const { return m_sales; }
    DataGrid* rechargeGrid() const { return m_recharges; }
    TakingsPanel* panel() const { return m_panel; }

    // 统计.
    virtual bool compute() = 0;
    // 打印: the list of the tab showing, or the summary sheet; nothing
    // before the first 统计.
    void print();
    // 导出: the list of the tab showing.
    void exportGrid();

    // Seams for tests: how the print layout window, a grid's preview and the
    // sheet's preview are shown, and the export adjusted before it runs.
    std::function<void(QDialog&)> showModal;
    std::function<void(const GridPrinter&)> showGridPreview;
    // How a list too long for the preview picks its printer or PDF file, and from how many rows.
    std::function<bool(QPrinter&)> choosePrinter;
    int previewRows = kPreviewRows;
    std::function<void(const TakingsSheet&)> showSheet;
    std::function<void(TDBGridEhToExcel&)> configureExport;

protected:
    // A list printed straight from its grid (footer row included) instead of
    // through the print layout window.
    enum class ListPrint { Layout, Direct };
    TakingsWindow(AppContext& ctx, const QString& objectName, const QString& caption, ListPrint listPrint,
                  QWidget* parent);

    void addTabs(const QString& salesTitle, QList<GridColumn> salesColumns, const QString& rechargeTitle,
                 QList<GridColumn> rechargeColumns);
    // The row of filter controls above the tabs, before the buttons.
    QHBoxLayout* controls() const { return m_controls; }
    // Reads both lists and the takings; shows them all, or on a failed read
    // its message and nothing new.
    bool showResults(ReportRun sales, ReportRun recharges, const TakingsPeriod& period, const QString& operatorName,
                     const QString& periodLabel);

    AppContext& m_ctx;

private:
    ListPrint m_listPrint;
    QHBoxLayout* m_controls;
    QTabWidget* m_tabs;
    DataGrid* m_sales = nullptr;
    DataGrid* m_recharges = nullptr;
    TakingsPanel* m_panel = nullptr;
    std::optional<ReportRun> m_salesRun;
    std::optional<ReportRun> m_rechargeRun;
};
