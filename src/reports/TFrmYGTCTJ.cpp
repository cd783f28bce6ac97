/*
 * Lists, for a chosen period and one employee or all of them, the commission each employee earned
 * in one grid. For the employee picked there, it lists their commission lines in a second grid,
 * which the print and export buttons use. The SQL comes from CommissionSummary and CommissionLines
 * and is read through the context's data module. Each run checks the period first and reports a
 * read failure instead of replacing rows. The employee list is filled, and the first summary run,
 * on the first show only. The run behind the lines shown is kept, so printing and export use the
 * title, subtitle and columns of the last lines that loaded.
 */
#include "reports/TFrmYGTCTJ.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmDYCT.h"
#include "reports/commission_report.h"
#include "reports/report_date_range.h"
#include "widgets/data_grid.h"
#include "widgets/permission_check.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Wraps a grid in a titled group box added to the layout with stretch 1; the title also serves as
// the grid's accessible name.
DataGrid* groupedGrid(const QString& title, const char* name, QList<GridColumn> columns, QWidget* parent,
                      QVBoxLayout* layout) {
    auto* group = new QGroupBox(title, parent);
    auto* grid = new DataGrid(group);
    grid->setObjectName(QLatin1String(name));
    grid->setAccessibleName(title);
    grid->setColumns(std::move(columns));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(grid);
    layout->addWidget(group, 1);
    return grid;
}

}  // namespace

TFrmYGTCTJ::TFrmYGTCTJ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmYGTCTJ"));
    setWindowTitle(QStringLiteral("员工提成统计"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 680);
    // Tests replace this; by default the print layout window runs its own event loop until it is
    // closed.
    showModal = [](QDialog& dialog) { dialog.exec(); };

    // Picking a date shortcut reruns the summary at once, with no click on 查询.
    m_period = new ReportDateRange(QStringLiteral("统计日期："), QStringLiteral("commission"), this);
    connect(m_period, &ReportDateRange::shortcutChosen, this, &TFrmYGTCTJ::runSummary);
    m_employees = new QComboBox(this);
    m_employees->setObjectName(QStringLiteral("employees"));
    auto* employeeLabel = new QLabel(QStringLiteral("员工姓名："), this);
    employeeLabel->setBuddy(m_employees);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_period);
    controls->addSpacing(16);
    controls->addWidget(employeeLabel);
    controls->addWidget(m_employees);
    controls->addStretch();
    // Each button is added after the stretch, so the buttons sit at the right end in the order
    // they are made.
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        controls->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("查询"), "query"), &QPushButton::clicked, this, &TFrmYGTCTJ::runSummary);
    connect(button(QStringLiteral("导出"), "export"), &QPushButton::clicked, this, &TFrmYGTCTJ::exportLines);
    connect(button(QStringLiteral("打印"), "print"), &QPushButton::clicked, this, &TFrmYGTCTJ::print);
    connect(button(QStringLiteral("退出"), "close"), &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    m_summary = groupedGrid(
        QStringLiteral("员工提成汇总"), "summaryGrid",
        {GridColumn(QStringLiteral("yg"), QStringLiteral("员工编号")).footer(QStringLiteral("合计：")),
         GridColumn(QStringLiteral("ygmc"), QStringLiteral("员工姓名"), 120),
         GridColumn(QStringLiteral("xfzje"), QStringLiteral("服务总额"), 110).money().sum(),
         GridColumn(QStringLiteral("tczje"), QStringLiteral("提成金额"), 110).money().sum()},
        this, layout);
    m_lines = groupedGrid(
        QStringLiteral("员工提成明细"), "linesGrid",
        {GridColumn(QStringLiteral("rq"), QStringLiteral("消费日期"), 140).footer(QStringLiteral("合计：")),
         GridColumn(QStringLiteral("spid"), QStringLiteral("商品编号")),
         GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
         GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")),
         GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")),
         GridColumn(QStringLiteral("tclb"), QStringLiteral("提成类别"), 90),
         GridColumn(QStringLiteral("xfze"), QStringLiteral("消费总额")).money().sum(),
         GridColumn(QStringLiteral("tcje"), QStringLiteral("提成比例")).number(),
         GridColumn(QStringLiteral("tczje"), QStringLiteral("提成金额")).money().sum()},
        this, layout);
    // Index 0 is the control row, 1 the summary group and 2 the lines group; stretch 2 against the
    // summary's 1 gives the lines two thirds of the spare height.
    layout->setStretch(2, 2);

    // A click (or Enter) on an employee lists their lines; moving the cursor
    // alone, or a new summary, leaves the lines shown.
    connect(m_summary->tableView(), &QTableView::clicked, this, [this] { showLines(m_summary->currentRow()); });
    connect(m_summary, &DataGrid::activated, this, &TFrmYGTCTJ::showLines);
}

void TFrmYGTCTJ::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fills the list and runs the summary, so hiding and showing again keeps
    // the operator's choice and the rows.
    if (m_shown) return;
    m_shown = true;
    bool ok = true;
    m_employees->clear();
    // Each employee entry carries the employee's id as its data, so two employees with one name
    // stay apart.
    m_employees->addItem(kAllEmployees);
    for (const EmployeeChoice& e : EmployeeChoices(m_ctx.db, &ok)) m_employees->addItem(e.name, e.id);
    // On a failed read the error is shown and no summary runs; the list keeps what was added.
    if (!ok) {
        m_ctx.prompter.information(ReadFailureText(m_ctx.db.lastError()), QStringLiteral("错误"));
        return;
    }
    runSummary();
}

bool TFrmYGTCTJ::runSummary() {
    const QDate start = m_period->start();
    const QDate end = m_period->end();
    // A period the check rejects is reported through ReportOutcome and leaves both grids as they
    // were.
    if (!ReportOutcome(m_ctx, CheckPeriod(start, end))) return false;
    const QVariant id = m_employees->currentData();
    // The 所有员工 entry has no data, so its invalid QVariant turns into no employee filter, that is,
    // every employee.
    const ReportRun run = CommissionSummary(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt,
                                            start, end);
    SqlRows rows = m_ctx.db.OpenSQL(run.sql, run.params);
    // On a read failure the summary grid keeps its old rows.
    if (!ReportReadFailure(m_ctx, rows)) return false;
    m_summary->setRows(std::move(rows));
    return true;
}

bool TFrmYGTCTJ::showLines(int summaryRow) {
    // A negative row, as currentRow gives with nothing selected, lists nothing.
    if (summaryRow < 0) return false;
    const QDate start = m_period->start();
    const QDate end = m_period->end();
    if (!ReportOutcome(m_ctx, CheckPeriod(start, end))) return false;
    // Id and name come from the summary row's yg and ygmc fields, but the dates are read again, so
    // the lines follow the period now shown even if the summary ran with another.
    ReportRun run = CommissionLines(m_summary->value(summaryRow, QStringLiteral("yg")).toLongLong(),
                                    m_summary->value(summaryRow, QStringLiteral("ygmc")).toString(), start, end);
    SqlRows rows = m_ctx.db.OpenSQL(run.sql, run.params);
    if (!ReportReadFailure(m_ctx, rows)) return false;
    m_lines->setRows(std::move(rows));
    // Stored only after a successful read, so print and export always match the rows in the lines
    // grid.
    m_linesRun = std::move(run);
    return true;
}

void TFrmYGTCTJ::print() {
    // Nothing happens before any lines were listed, or when the last listing was empty.
    if (!m_linesRun || m_lines->rowCount() == 0) return;
    TFrmDYCT layout(m_ctx, m_linesRun->print, this);
    showModal(layout);
}

void TFrmYGTCTJ::exportLines() {
    // Export needs only a listing to have run; an empty lines grid still goes to the exporter.
    if (!m_linesRun) return;
    TDBGridEhToExcel exporter(m_ctx, this);
    exporter.DBGridEh = m_lines;
    exporter.TitleName = m_linesRun->print.ReportTitle;
    exporter.ShowProgress = true;
    // The test seam may adjust the exporter after the defaults are set and before it runs.
    if (configureExport) configureExport(exporter);
    exporter.RunExport();
}
