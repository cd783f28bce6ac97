/*
 * A print dialog for a report. Two checkable lists split the report's captions into printed and
 * available columns, and the grid below shows the print query's rows for the printed columns so
 * the operator can drag their widths. Moving columns between the lists reruns the query through
 * inilistbox, which also runs once on the first show. preview picks its path by row count: a short
 * listing is fetched whole into the grid and previewed, a long paged one is printed from freshly
 * read pages, and a long one held in the grid is printed with progress. label puts the report's
 * texts and totals on whichever GridPrinter is used.
 */
#include "reports/TFrmDYCT.h"

#include <algorithm>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "widgets/data_grid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget* checkList(const QString& name, const QString& label, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(label);
    return list;
}

// Each caption enters unchecked but checkable, because move decides what goes across by check
// state alone.
void append(QListWidget* list, const QString& caption) {
    auto* item = new QListWidgetItem(caption, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

QStringList captions(const QListWidget* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i) all.append(list->item(i)->text());
    return all;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

TFrmDYCT::TFrmDYCT(AppContext& ctx, ReportPrint print, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_print(std::move(print)) {
    setObjectName(QStringLiteral("TFrmDYCT"));
    setWindowTitle(QStringLiteral("打印窗体"));
    resize(900, 600);
    // choosePrinter defaults to ChoosePrinter with this dialog as parent; preview hands it to
    // PrintWithProgress, so replacing it before preview changes how a long listing's printer is
    // picked.
    choosePrinter = [this](QPrinter& printer) { return ChoosePrinter(printer, this); };

    m_printed = checkList(QStringLiteral("printedList"), QStringLiteral("打印列"), this);
    m_available = checkList(QStringLiteral("availableList"), QStringLiteral("可选列"), this);
    for (const QString& caption : m_print.printed) append(m_printed, caption);
    for (const QString& caption : m_print.available()) append(m_available, caption);

    auto* toPrinted = button(QStringLiteral("<"), "toPrinted", this);
    toPrinted->setAccessibleName(QStringLiteral("加入打印列"));
    auto* toAvailable = button(QStringLiteral(">"), "toAvailable", this);
    toAvailable->setAccessibleName(QStringLiteral("移出打印列"));
    auto* previewButton = button(QStringLiteral("预览"), "preview", this);
    auto* close = button(QStringLiteral("退出"), "close", this);
    connect(toPrinted, &QPushButton::clicked, this, &TFrmDYCT::movePrinted);
    connect(toAvailable, &QPushButton::clicked, this, &TFrmDYCT::moveAvailable);
    connect(previewButton, &QPushButton::clicked, this, &TFrmDYCT::preview);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* printedLabel = new QLabel(QStringLiteral("打印列："), this);
    printedLabel->setBuddy(m_printed);
    auto* availableLabel = new QLabel(QStringLiteral("可选列："), this);
    availableLabel->setBuddy(m_available);
    auto* left = new QVBoxLayout;
    left->addWidget(printedLabel);
    left->addWidget(m_printed);
    auto* right = new QVBoxLayout;
    right->addWidget(availableLabel);
    right->addWidget(m_available);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {toPrinted, toAvailable, previewButton, close}) middle->addWidget(b);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);

    auto* group = new QGroupBox(QStringLiteral("打印列(可以拖动下面的列宽修改宽度)"), this);
    group->setObjectName(QStringLiteral("printGroup"));
    m_grid = new DataGrid(group);
    m_grid->setObjectName(QStringLiteral("printGrid"));
    m_grid->setAccessibleName(group->title());
    m_grid->setFooterVisible(false);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(group, 2);
}

TFrmDYCT::~TFrmDYCT() = default;

void TFrmDYCT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Running the query here rather than in the constructor lets values such as pageRows, set
    // after construction, take effect; m_shown keeps later shows from reading again and undoing
    // the operator's column widths.
    if (m_shown) return;
    m_shown = true;
    inilistbox();
}

QStringList TFrmDYCT::printedCaptions() const { return captions(m_printed); }
QStringList TFrmDYCT::availableCaptions() const { return captions(m_available); }

void TFrmDYCT::inilistbox() {
    const QStringList printed = printedCaptions();
    QList<GridColumn> columns;
    // Each printed caption serves as both the column's field and its title, at width 70, so the
    // grid finds its values under result columns named by caption.
    for (const QString& caption : printed) columns.append(GridColumn(caption, caption, 70));
    m_grid->setColumns(columns);
    // Without a page key, or with nothing printed, the whole query is read at once; a failed read
    // is reported and leaves the grid empty rather than showing stale rows.
    if (m_print.pageKey.isEmpty() || printed.isEmpty()) {
        SqlRows rows = OpenPrintQuery(m_ctx.db, m_print, printed);
        if (!rows.ok()) {
            m_ctx.prompter.information(ReadFailureText(rows.error()), QStringLiteral("错误"));
            rows = SqlRows();
        }
        m_grid->setRows(std::move(rows));
        return;
    }
    // The grid is for sizing the columns: its first page will do.
    MoreRows more = ReadPages(m_ctx.db, PrintQueryPages(m_print, printed), pageRows);
    // Only the first page is read here; the reader goes to the grid only if pages remain,
    // otherwise an empty MoreRows is passed in its place.
    SqlRows first = more.next();
    if (!first.ok()) {
        m_ctx.prompter.information(ReadFailureText(first.error()), QStringLiteral("错误"));
        m_grid->setRows(SqlRows());
        return;
    }
    m_grid->setRows(std::move(first), more.atEnd() ? MoreRows() : std::move(more), SqlRows());
}

void TFrmDYCT::move(QListWidget* from, QListWidget* to) {
    // Checked items are first copied to the end of the target in their order, then removed from
    // the source walking backwards so takeItem's index shifts skip none. Example: items 1 and 3 of
    // 4 checked are appended as 1 then 3, then removed as 3 then 1. The grid is rebuilt afterwards
    // for the new printed set.
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->checkState() == Qt::Checked) append(to, from->item(i)->text());
    for (int i = from->count() - 1; i >= 0; --i)
        if (from->item(i)->checkState() == Qt::Checked) delete from->takeItem(i);
    inilistbox();
}

void TFrmDYCT::movePrinted() { move(m_available, m_printed); }
void TFrmDYCT::moveAvailable() { move(m_printed, m_available); }

void TFrmDYCT::label(GridPrinter& printer) const {
    printer.setTitle(m_print.ReportTitle);
    printer.setSubtitle(m_print.ReportSubtitle);
    printer.setFooter(m_print.ReportFooter);
    QStringList totals;
    // One total per printed caption, in printed order, empty where the report defines none; the
    // footer row is set only when at least one of them has text.
    for (const QString& caption : printedCaptions()) totals.append(m_print.totals.value(caption));
    if (std::any_of(totals.cbegin(), totals.cend(), [](const QString& t) { return !t.isEmpty(); }))
        printer.setFooterRow(totals);
}

GridPrinter TFrmDYCT::printer() const {
    GridPrinter printer(*m_grid);
    label(printer);
    return printer;
}

void TFrmDYCT::preview() {
    const QStringList printed = printedCaptions();
    int rows = m_grid->rowCount();
    // While pages are pending, rowCount is only what has been read, so the true count comes from
    // column n of a totals query over the same print query and parameters.
    if (m_grid->hasMoreRows()) {
        const SqlRows count =
            m_ctx.db.OpenSQL(ListingTotalsSql(PrintQueryText(m_print, printed), {}), m_print.params);
        if (!count.ok()) {
            m_ctx.prompter.information(ReadFailureText(count.error()), QStringLiteral("错误"));
            return;
        }
        rows = count.first().value(QStringLiteral("n")).toInt();
    }
    // Example with previewRows 500: 20000 rows still paging are printed from pages read afresh and
    // never fill the grid; 20000 rows already in the grid are printed with progress; 300 rows
    // still paging are fetched whole and previewed.
    if (rows > previewRows && m_grid->hasMoreRows()) {
        GridPrinter streamed(
            *m_grid,
            [&db = m_ctx.db, pages = PrintQueryPages(m_print, printed), pageRows = pageRows] {
                return ReadPages(db, pages, pageRows);
            },
            rows);
        label(streamed);
        PrintWithProgress(m_ctx, streamed, rows, choosePrinter, this);
        return;
    }
    if (!m_grid->fetchAll()) {
        m_ctx.prompter.information(m_grid->readFailure(), QStringLiteral("错误"));
        return;
    }
    if (rows > previewRows) {
        PrintWithProgress(m_ctx, printer(), rows, choosePrinter, this);
    } else {
        printer().preview(this);
    }
}
