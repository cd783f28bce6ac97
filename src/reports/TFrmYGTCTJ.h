#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "reports/report_query.h"

class DataGrid;
class QComboBox;
class ReportDateRange;
class TDBGridEhToExcel;
struct AppContext;

// 员工提成统计: the commission each employee earned in a period and, for the
// employee clicked, the commission lines behind it, which print and export.
class TFrmYGTCTJ final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYGTCTJ(AppContext& ctx, QWidget* parent = nullptr);

    // 查询 and the date shortcuts.
    bool runSummary();
    // The lines of the employee on a row of the summary.
    bool showLines(int summaryRow);
    // 打印: the print layout window with the lines shown; nothing without lines.
    void print();
    // 导出: the lines shown, titled "员工提成统计明细表".
    void exportLines();

    ReportDateRange* period() const { return m_period; }
    QComboBox* employees() const { return m_employees; }
    DataGrid* summaryGrid() const { return m_summary; }
    DataGrid* linesGrid() const { return m_lines; }

    // Seams for tests, as in the other reports.
    std::function<void(QDialog&)> showModal;
    std::function<void(TDBGridEhToExcel&)> configureExport;

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_ctx;
    ReportDateRange* m_period;
    QComboBox* m_employees;
    DataGrid* m_summary;
    DataGrid* m_lines;
    std::optional<ReportRun> m_linesRun;
    bool m_shown = false;
};
