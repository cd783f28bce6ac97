/*
 * A report tab widget: a row of filters, a period row with the query, print, export and close
 * buttons, and a result grid. A report adds its filters with addChoice, addText and addPeriod and
 * sets m_query; runQuery gathers them into ReportFilters, checks the period and hands m_query's
 * ReportRun to showRun. ReadReportRows reads a run whole or as a first page, a pager for the rest
 * and the footer totals. The run last shown is kept in m_run, which print and exportGrid need;
 * print goes either straight from the grid or through the TFrmDYCT layout.
 */
#include "reports/report_tab.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmDYCT.h"
#include "reports/grid_printer.h"
#include "reports/report_date_range.h"
#include "widgets/data_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// The "all" entry is first and selected, so a fresh drop-down adds no condition.
void FillChoices(QComboBox* box, const QString& allEntry, const QStringList& names) {
    box->clear();
    box->addItem(allEntry);
    box->addItems(names);
    box->setCurrentIndex(0);
}

// showModal and choosePrinter are replaceable members; by default a dialog runs modally and the
// printer is chosen through ChoosePrinter.
ReportTab::ReportTab(AppContext& ctx, const QString& prefix, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_prefix(prefix) {
    setObjectName(prefix + QStringLiteral("Tab"));
    showModal = [](QDialog& dialog) { dialog.exec(); };
    choosePrinter = [this](QPrinter& printer) { return ChoosePrinter(printer, this); };

    m_filters = new QHBoxLayout;
    m_periodRow = new QHBoxLayout;
    const auto button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(prefix + name);
        return b;
    };
    QPushButton* query = button(QStringLiteral("查询"), QStringLiteral("Query"));
    QPushButton* print = button(QStringLiteral("打印"), QStringLiteral("Print"));
    QPushButton* exportButton = button(QStringLiteral("导出"), QStringLiteral("Export"));
    QPushButton* close = button(QStringLiteral("退出"), QStringLiteral("Close"));
    // When m_guard is set, the query runs only if it returns true.
    connect(query, &QPushButton::clicked, this, [this] {
        if (!m_guard || m_guard()) runQuery();
    });
    connect(print, &QPushButton::clicked, this, &ReportTab::print);
    connect(exportButton, &QPushButton::clicked, this, &ReportTab::exportGrid);
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    // The stretch comes first, so the buttons sit on the right; addPeriod later puts the date
    // range at index 0, before it.
    m_periodRow->addStretch();
    for (QPushButton* b : {query, print, exportButton, close}) m_periodRow->addWidget(b);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(prefix + QStringLiteral("Grid"));
    m_grid->setAccessibleName(QStringLiteral("查询结果"));

    m_body = new QVBoxLayout(this);
    // The stretch stays the last item of m_filters: addControl inserts before it, so filters line
    // up on the left in the order they are added.
    m_filters->addStretch();
    m_body->addLayout(m_filters);
    m_body->addLayout(m_periodRow);
    m_body->addWidget(m_grid, 1);
}

ReportTab::~ReportTab() = default;

// The label is the control's buddy, so its shortcut focuses the control; the control is moved into
// the box beside it.
QWidget* ReportTab::field(QWidget* control, const QString& label) {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, box);
        caption->setBuddy(control);
        layout->addWidget(caption);
    }
    control->setParent(box);
    layout->addWidget(control);
    // Each label stays next to its control; the row's stretch takes the rest.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return box;
}

void ReportTab::addControl(QWidget* control, const QString& label, const QString& trailing) {
    QWidget* box = field(control, label);
    if (!trailing.isEmpty()) box->layout()->addWidget(new QLabel(trailing, box));
    // The accessible name is the label plus the trailing text, unless the control already has one.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(label + trailing);
    m_filters->insertWidget(m_filters->count() - 1, box);
}

// Each new button goes right after the query button, so later buttons come before earlier ones:
// adding A and then B gives query, B, A, print.
QPushButton* ReportTab::addButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(m_prefix + name);
    const int query = m_periodRow->indexOf(findChild<QPushButton*>(m_prefix + QStringLiteral("Query")));
    m_periodRow->insertWidget(query + 1, button);
    return button;
}

// ok is only set by the operator and category reads; a failed read shows the error, yet the
// drop-down is still added with its "all" entry and whatever names the read gave.
QComboBox* ReportTab::addChoice(Filter filter, const QString& label) {
    auto* box = new QComboBox(this);
    QString name;
    bool ok = true;
    switch (filter) {
        case Filter::CardType:
            name = QStringLiteral("CardType");
            FillChoices(box, kAllCardTypes,
                        {QStringLiteral("折扣卡"), QStringLiteral("储值卡"), QStringLiteral("计次卡")});
            break;
        case Filter::Operator:
            name = QStringLiteral("Operator");
            FillChoices(box, kAllOperators, OperatorNames(m_ctx.db, &ok));
            break;
        case Filter::Category:
            name = QStringLiteral("Category");
            FillChoices(box, kAllCategories, CategoryNames(m_ctx.db, &ok));
            break;
        default:
            break;
    }
    if (!ok) m_ctx.prompter.information(ReadFailureText(m_ctx.db.lastError()), QStringLiteral("错误"));
    box->setObjectName(m_prefix + name);
    addControl(box, label);
    // filters() reads the value of each filter from the controls recorded here.
    m_controls.append({filter, box});
    return box;
}

QLineEdit* ReportTab::addText(Filter filter, const QString& label) {
    auto* edit = new QLineEdit(this);
    // Any filter other than CardNo is named GoodsName.
    edit->setObjectName(m_prefix + (filter == Filter::CardNo ? QStringLiteral("CardNo") : QStringLiteral("GoodsName")));
    edit->setMaximumWidth(160);
    addControl(edit, label);
    // Enter in the field runs the query as the button does, under the same guard.
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        if (!m_guard || m_guard()) runQuery();
    });
    m_controls.append({filter, edit});
    return edit;
}

ReportDateRange* ReportTab::addPeriod(const QString& label) {
    m_period = new ReportDateRange(label, m_prefix, this);
    m_periodRow->insertWidget(0, m_period);
    // A chosen shortcut runs the query at once, without m_guard.
    connect(m_period, &ReportDateRange::shortcutChosen, this, &ReportTab::runQuery);
    return m_period;
}

void ReportTab::setColumns(QList<GridColumn> columns) { m_grid->setColumns(std::move(columns)); }

// Each control is a drop-down or a line edit; a drop-down hands over its text, "all" entry
// included, and ReportConditions::addChoice compares it with that entry. Filters the tab lacks
// keep ReportFilters' defaults, and the dates stay invalid without a period.
ReportFilters ReportTab::filters() const {
    ReportFilters f;
    for (const auto& [filter, control] : m_controls) {
        const auto* box = qobject_cast<const QComboBox*>(control);
        const auto* edit = qobject_cast<const QLineEdit*>(control);
        const QString value = box ? box->currentText() : edit->text();
        switch (filter) {
            case Filter::CardType: f.cardType = value; break;
            case Filter::Operator: f.operatorName = value; break;
            case Filter::Category: f.category = value; break;
            case Filter::CardNo: f.cardNo = value; break;
            case Filter::GoodsName: f.goodsName = value; break;
        }
    }
    if (m_period) {
        f.start = m_period->start();
        f.end = m_period->end();
    }
    f.engine = m_ctx.db.engine();
    return f;
}

// False without a query function, after an invalid period (its message shown) or when showRun
// fails.
bool ReportTab::runQuery() {
    if (!m_query) return false;
    const ReportFilters f = filters();
    if (m_period) {
        const Outcome period = CheckPeriod(f.start, f.end);
        if (!period) {
            m_ctx.prompter.information(period.displayText(), QStringLiteral("错误"));
            return false;
        }
    }
    return showRun(m_query(f));
}

// Without pages the whole select is read at once. With pages the first page comes from the pager;
// when it fails or the listing ends within it, no totals are read and no pager is kept. The totals
// are read only for a visible footer, and a failed totals read turns the first page into a
// failure, so nothing is shown.
ReportRows ReadReportRows(TDataModule5& db, const ReportRun& run, const DataGrid& grid, int pageRows) {
    ReportRows rows;
    if (!run.pages) {
        rows.first = db.OpenSQL(run.sql, run.params);
        return rows;
    }
    MoreRows more = ReadPages(db, *run.pages, pageRows);
    rows.first = more.next();
    if (!rows.first.ok() || more.atEnd()) return rows;
    if (grid.isFooterVisible()) {
        const auto [sql, params] = ReportTotalsStatement(run, grid);
        rows.totals = db.OpenSQL(sql, params);
        if (!rows.totals.ok()) {
            rows.first = SqlRows::failed(rows.totals.error());
            return rows;
        }
    }
    rows.more = std::move(more);
    return rows;
}

// The run's own totals query when pages has one; else the listing's select is wrapped and the
// grid's Sum columns are totalled, bound with the listing's own values.
std::pair<QString, QVariantList> ReportTotalsStatement(const ReportRun& run, const DataGrid& grid) {
    if (run.pages && !run.pages->totalsSql.isEmpty()) return {run.pages->totalsSql, run.pages->totalsParams};
    QStringList sums;
    for (const GridColumn& column : grid.columns())
        if (column.footerKind == FooterKind::Sum) sums.append(column.field);
    return {ListingTotalsSql(run.sql, sums), run.params};
}

void ShowReportRows(DataGrid& grid, ReportRows rows) {
    grid.setRows(std::move(rows.first), std::move(rows.more), std::move(rows.totals));
}

// On failure the grid and m_run keep the previous run; only a shown run replaces m_run and emits
// queried.
bool ReportTab::showRun(ReportRun run) {
    ReportRows rows = ReadReportRows(m_ctx.db, run, *m_grid, m_pageRows);
    if (!rows.first.ok()) {
        m_ctx.prompter.information(ReadFailureText(rows.first.error()), QStringLiteral("错误"));
        return false;
    }
    ShowReportRows(*m_grid, std::move(rows));
    m_run = std::move(run);
    emit queried();
    return true;
}

GridPrinter ReportTab::directPrinter() const {
    // Every row is fetched first, so the printout is not limited to the pages read so far.
    m_grid->fetchAll();
    GridPrinter printer(*m_grid, true);
    printer.setTitle(m_directTitle);
    if (m_run) printer.setSubtitle(m_run->print.ReportSubtitle);
    return printer;
}

// A paged listing with unread rows and more rows than how.previewRows is printed by reading it
// again, with progress, without loading it into the grid; otherwise every row is fetched and the
// printout is previewed, or printed with progress above previewRows. With previewRows 200, 150
// rows are previewed.
void PrintGridListing(AppContext& ctx, DataGrid& grid, const ReportRun& run, const GridPrint& how, QWidget* parent) {
    const auto labelled = [&how](GridPrinter printer) {
        printer.setTitle(how.title);
        printer.setSubtitle(how.subtitle);
        return printer;
    };
    const int rows = grid.listRowCount();
    if (rows > how.previewRows && run.pages && grid.hasMoreRows()) {
        // In the order the grid shows, sorted by the engine when it was.
        const GridPrinter printer = labelled(GridPrinter(grid, [&grid] { return grid.readAgain(); }, rows, true));
        PrintWithProgress(ctx, printer, rows, how.choosePrinter, parent);
        return;
    }
    if (!grid.fetchAll()) {
        ctx.prompter.information(grid.readFailure(), QStringLiteral("错误"));
        return;
    }
    const GridPrinter printer = labelled(GridPrinter(grid, true));
    if (grid.rowCount() > how.previewRows) {
        PrintWithProgress(ctx, printer, grid.rowCount(), how.choosePrinter, parent);
    } else {
        how.showPreview(printer);
    }
}

// With a direct title the grid is printed as it is; otherwise the layout dialog gets the run's
// print, each column's footer text under its title in totals, and the tab's paging and printer
// settings.
void ReportTab::print() {
    if (!m_run) return;
    if (!m_directTitle.isEmpty()) {
        PrintGridListing(m_ctx, *m_grid, *m_run,
                         {m_directTitle, m_run->print.ReportSubtitle, previewRows, choosePrinter,
                          [this](const GridPrinter& printer) { printer.preview(this); }},
                         this);
        return;
    }
    ReportPrint print = m_run->print;
    const QList<GridColumn>& columns = m_grid->columns();
    for (int c = 0; c < columns.size(); ++c) print.totals.insert(columns[c].title, m_grid->footerText(c));
    TFrmDYCT layout(m_ctx, print, this);
    layout.pageRows = m_pageRows;
    layout.previewRows = previewRows;
    layout.choosePrinter = choosePrinter;
    showModal(layout);
}

void ReportTab::exportGrid() {
    if (!m_run) return;
    TDBGridEhToExcel exporter(m_ctx, this);
    exporter.DBGridEh = m_grid;
    exporter.TitleName = m_run->print.ReportTitle;
    exporter.ShowProgress = true;
    // In the order the grid shows, sorted by the engine when it was.
    if (m_run->pages) exporter.readAgain = [grid = m_grid] { return grid->readAgain(); };
    if (configureExport) configureExport(exporter);
    exporter.RunExport();
}
