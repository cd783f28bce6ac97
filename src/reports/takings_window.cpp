/*
 * Builds the dialog shared by the comprehensive and the shift takings reports. The constructor
 * puts the button row above a tab widget and installs default hooks for showing dialogs and
 * previews, which tests can replace. A derived window adds its filters through controls(), calls
 * addTabs to create the two grids and the summary panel, and has its compute call showResults.
 * showResults reads everything before touching any tab and stores the two ReportRuns only on full
 * success. print and exportGrid choose their list by the current tab and use those stored runs.
 */
#include "reports/takings_window.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "core/session.h"
#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmDYCT.h"
#include "reports/grid_printer.h"
#include "reports/takings_panel.h"
#include "reports/takings_sheet.h"
#include "reports/report_tab.h"
#include "widgets/data_grid.h"
#include "widgets/permission_check.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TakingsWindow::TakingsWindow(AppContext& ctx, const QString& objectName, const QString& caption,
                             ListPrint listPrint, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_listPrint(listPrint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);
    // By default dialogs run modally and previews are parented to this window.
    showModal = [](QDialog& dialog) { dialog.exec(); };
    showGridPreview = [this](const GridPrinter& printer) { printer.preview(this); };
    choosePrinter = [this](QPrinter& printer) { return ChoosePrinter(printer, this); };
    showSheet = [this](const TakingsSheet& sheet) { sheet.preview(this); };

    m_controls = new QHBoxLayout;
    m_controls->addStretch();
    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        m_controls->addWidget(b);
        return b;
    };
    // compute is pure virtual, so this click reaches the derived report's override.
    connect(button(QStringLiteral("统计"), "compute"), &QPushButton::clicked, this, &TakingsWindow::compute);
    connect(button(QStringLiteral("打印"), "print"), &QPushButton::clicked, this, &TakingsWindow::print);
    connect(button(QStringLiteral("导出"), "export"), &QPushButton::clicked, this, &TakingsWindow::exportGrid);
    connect(button(QStringLiteral("退出"), "close"), &QPushButton::clicked, this, &QDialog::reject);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_controls);
    layout->addWidget(m_tabs, 1);
}

void TakingsWindow::addTabs(const QString& salesTitle, QList<GridColumn> salesColumns, const QString& rechargeTitle,
                            QList<GridColumn> rechargeColumns) {
    const auto grid = [this](const QString& title, const char* name, QList<GridColumn> columns) {
        auto* g = new DataGrid(m_tabs);
        g->setObjectName(QLatin1String(name));
        g->setAccessibleName(title);
        g->setColumns(std::move(columns));
        m_tabs->addTab(g, title);
        return g;
    };
    m_sales = grid(salesTitle, "salesGrid", std::move(salesColumns));
    m_recharges = grid(rechargeTitle, "rechargeGrid", std::move(rechargeColumns));
    // print and exportGrid recognise the summary tab by comparing currentWidget with this pointer.
    m_panel = new TakingsPanel(m_tabs);
    m_tabs->addTab(m_panel, QStringLiteral("综合数据"));
}

bool TakingsWindow::showResults(ReportRun sales, ReportRun recharges, const TakingsPeriod& period,
                                const QString& operatorName, const QString& periodLabel) {
    // Both lists and the takings are read before anything is shown. On the first failure its
    // message is reported and false is returned, leaving the grids, the panel and the stored runs
    // unchanged.
    ReportRows salesRows = ReadReportRows(m_ctx.db, sales, *m_sales);
    if (!ReportReadFailure(m_ctx, salesRows.first)) return false;
    SqlRows rechargeRows = m_ctx.db.OpenSQL(recharges.sql, recharges.params);
    if (!ReportReadFailure(m_ctx, rechargeRows)) return false;
    Takings takings;
    if (!ReportOutcome(m_ctx, ReadTakings(m_ctx.db, period, operatorName, &takings))) return false;

    ShowReportRows(*m_sales, std::move(salesRows));
    m_recharges->setRows(std::move(rechargeRows));
    // The panel names the session's current operator; operatorName is used only to narrow
    // ReadTakings.
    m_panel->setTexts(MakeTakingsTexts(takings, periodLabel, m_ctx.session.CurrentOperator));
    // The runs are stored last, so m_salesRun exists only after a complete read.
    m_salesRun = std::move(sales);
    m_rechargeRun = std::move(recharges);
    return true;
}

void TakingsWindow::print() {
    // Both runs are always set together, so checking one is enough.
    if (!m_salesRun) return;
    if (m_tabs->currentWidget() == m_panel) {
        showSheet(TakingsSheet(m_panel->texts(), QDate::currentDate()));
        return;
    }
    // Once the panel is ruled out, any tab other than the sales grid is treated as the recharges
    // tab.
    const bool sales = m_tabs->currentWidget() == m_sales;
    const ReportRun& run = sales ? *m_salesRun : *m_rechargeRun;
    const ReportPrint& print = run.print;
    // Direct prints the grid with the run's title and subtitle. A list longer than previewRows
    // goes through choosePrinter instead of the preview.
    if (m_listPrint == ListPrint::Direct) {
        PrintGridListing(m_ctx, sales ? *m_sales : *m_recharges, run,
                         {print.ReportTitle, print.ReportSubtitle, previewRows, choosePrinter,
                          showGridPreview},
                         this);
        return;
    }
    TFrmDYCT layout(m_ctx, print, this);
    showModal(layout);
}

void TakingsWindow::exportGrid() {
    if (!m_salesRun || m_tabs->currentWidget() == m_panel) return;
    const bool sales = m_tabs->currentWidget() == m_sales;
    TDBGridEhToExcel exporter(m_ctx, this);
    exporter.DBGridEh = sales ? m_sales : m_recharges;
    // The spaced-out page header of a printout reads oddly as a sheet's title.
    exporter.TitleName = QString((sales ? m_salesRun : m_rechargeRun)->print.ReportTitle).remove(QLatin1Char(' '));
    exporter.ShowProgress = true;
    // The hook runs after the settings above, so it can override any of them before the export
    // starts.
    if (configureExport) configureExport(exporter);
    exporter.RunExport();
}
