#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/sql_rows.h"
#include "reports/grid_printer.h"
#include "reports/report_pages.h"
#include "reports/report_query.h"
#include "widgets/grid_column.h"
#include "widgets/rows_model.h"

class DataGrid;
class QDialog;
class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPrinter;
class QPushButton;
class QVBoxLayout;
class ReportDateRange;
class TDBGridEhToExcel;
class TDataModule5;
struct AppContext;

// What a grid shows of a report query at first: every row, or for a listing
// read in pages the first page, the pages after it and the footer figures of
// the whole listing. A failed read leaves `first` failed.
struct ReportRows {
    SqlRows first;
    MoreRows more;
    SqlRows totals;
};
ReportRows ReadReportRows(TDataModule5& db, const ReportRun& run, const DataGrid& grid,
                          int pageRows = kReportPageRows);
void ShowReportRows(DataGrid& grid, ReportRows rows);
// The statement of the footer figures of a listing read in pages, for the
// summed columns of grid.
std::pair<QString, QVariantList> ReportTotalsStatement(const ReportRun& run, const DataGrid& grid);

// How a list is printed straight from its grid, footer row included.
struct GridPrint {
    QString title;
    QString subtitle;
    int previewRows = kPreviewRows;
    std::function<bool(QPrinter&)> choosePrinter;
    std::function<void(const GridPrinter&)> showPreview;
};
// 打印 of the grid: the preview for a list of up to previewRows rows (read
// whole first); a longer one goes straight to the print dialog
// (PrintWithProgress), a listing read in pages read again page by page, in the
// grid's order, as it is printed. A failed read shows its message.
void PrintGridListing(AppContext& ctx, DataGrid& grid, const ReportRun& run, const GridPrint& how, QWidget* parent);

// One tab of a report window: its filter controls, its period with the date
// shortcuts, the buttons 查询, 打印, 导出 and 退出, and its grid. The tab owns
// what its last query was, so printing and export always use this tab's own
// filter.
class ReportTab final : public QWidget {
    Q_OBJECT
public:
    // Object names of the tab's controls begin with prefix.
    ReportTab(AppContext& ctx, const QString& prefix, QWidget* parent);
    ~ReportTab() override;

    // Filter controls, in the order their conditions enter the query.
    enum class Filter { CardType, Operator, Category, CardNo, GoodsName };
    QComboBox* addChoice(Filter filter, const QString& label);
    QLineEdit* addText(Filter filter, const QString& label);
    ReportDateRange* addPeriod(const QString& label);
    // Any other control, with its label (may be empty).
    void addControl(QWidget* control, const QString& label, const QString& trailing = {});
    // A further button in the row of 查询, right after it.
    QPushButton* addButton(const QString& text, const QString& name);

    void setColumns(QList<GridColumn> columns);
    // Makes the query from the tab's filter values.
    void setQuery(std::function<ReportRun(const ReportFilters&)> query) { m_query = std::move(query); }
    // A test that 查询 (not a date shortcut) runs first, such as a permission.
    void setButtonGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // Prints the grid itself, footer row included, instead of opening the
    // print layout window.
    void setDirectPrint(const QString& title) { m_directTitle = title; }
    // Rows per page of a listing read in pages.
    void setPageRows(int rows) { m_pageRows = rows; }

    ReportFilters filters() const;
    // 查询: runs the query and shows its rows; a refused period or a failed
    // read shows its message and keeps the rows shown.
    bool runQuery();
    // Shows the rows of a query made elsewhere (an advanced search) as the
    // tab's last query, so that printing and export follow it.
    bool showRun(ReportRun run);
    // 打印: the print layout window with this tab's last query, or the
    // grid's own preview; nothing before the tab's query has run.
    void print();
    // The grid as printed, every row of it (read first).
    GridPrinter directPrinter() const;
    void exportGrid();

    DataGrid* grid() const { return m_grid; }
    QVBoxLayout* body() const { return m_body; }
    const std::optional<ReportRun>& lastRun() const { return m_run; }
    ReportDateRange* period() const { return m_period; }

    // Seam for tests: how 打印 shows the print layout window or the preview.
    std::function<void(QDialog&)> showModal;
    // Seam for tests: how a listing too long for the preview picks its
    // printer or PDF file (the print dialog), and from how many rows.
    std::function<bool(QPrinter&)> choosePrinter;
    int previewRows = kPreviewRows;
    // Seam for tests: adjusts the export (file choice, opening) before it runs.
    std::function<void(TDBGridEhToExcel&)> configureExport;

signals:
    void queried();

private:
    QWidget* field(QWidget* control, const QString& label);
    QComboBox* findChoice(Filter filter) const;
    QLineEdit* findText(Filter filter) const;

    AppContext& m_ctx;
    QString m_prefix;
    QHBoxLayout* m_filters;
    QHBoxLayout* m_periodRow;
    QVBoxLayout* m_body;
    DataGrid* m_grid;
    ReportDateRange* m_period = nullptr;
    QList<std::pair<Filter, QWidget*>> m_controls;
    std::function<ReportRun(const ReportFilters&)> m_query;
    std::function<bool()> m_guard;
    QString m_directTitle;
    int m_pageRows = kReportPageRows;
    std::optional<ReportRun> m_run;
};

// Fills a drop-down with its "all" entry and the names after it, the first selected.
void FillChoices(QComboBox* box, const QString& allEntry, const QStringList& names);
