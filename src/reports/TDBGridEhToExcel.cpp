#include "reports/TDBGridEhToExcel.h"

#include "core/app_context.h"
#include "core/prompter.h"
#include "widgets/data_grid.h"
#include "widgets/grid_column.h"
#include "widgets/work_progress.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

#include <memory>

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TDBGridEhToExcel::TDBGridEhToExcel(AppContext& ctx, QWidget* parent) : m_ctx(ctx), m_parent(parent) {
    chooseFile = [this](const QString& proposed) { return defaultChooseFile(proposed); };
    openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

namespace {

// What a cell of the column holding value becomes in the sheet: figures go
// over as numbers; dates, codes ("0012") and the rest as the text shown.
QVariant sheetValue(const GridColumn& column, const QVariant& value) {
    const bool plainFigure = column.format == CellFormat::Text || column.isNumeric();
    if (plainFigure && IsNumericValue(value)) return value;
    // An empty figure is a figure all the same: sums over the column count it as 0.
    if (column.isNumeric() && (value.isNull() || value.toString().trimmed().isEmpty())) return 0.0;
    return column.display(value);
}

// The grid's columns in screen order (the hidden ones in their places) as
// the sheet's titles, its footer, and the order itself.
QList<int> sheetLayout(const DataGrid& grid, const QString& title, SpreadsheetTable& table) {
    QList<int> order;
    const QHeaderView* header = grid.tableView()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) order.append(header->logicalIndex(v));
    table.title = title;
    for (int c : order) table.headers.append(grid.columns()[c].title);
    table.rowCount = grid.rowCount();
    if (grid.isFooterVisible()) {
        QStringList footer;
        for (int c : order) footer.append(grid.footerText(c));
        table.footers.append(footer);
    }
    return order;
}

}  // namespace

SpreadsheetTable TDBGridEhToExcel::TableOf(const DataGrid& grid, const QString& title) {
    SpreadsheetTable table;
    const QList<int> order = sheetLayout(grid, title, table);
    table.cell = [&grid, order](int screenRow, int column) -> QVariant {
        const GridColumn& declared = grid.columns()[order[column]];
        return sheetValue(declared, grid.value(grid.sourceRow(screenRow), declared.field));
    };
    return table;
}

SpreadsheetTable TDBGridEhToExcel::TableOfPages(const DataGrid& grid, const QString& title, MoreRows pages,
                                                QString* failure) {
    SpreadsheetTable table;
    const QList<int> order = sheetLayout(grid, title, table);
    table.rowCount = grid.listRowCount();
    struct Page {
        SqlRows rows;
        int first = 0;           // the listing's row number of its first row
        QList<int> sourceColumn;  // per sheet column, the page's column or -1
    };
    auto page = std::make_shared<Page>();
    auto more = std::make_shared<MoreRows>(std::move(pages));
    table.readRow = [&grid, order, page, more, failure](int row) {
        while (row >= page->first + page->rows.size()) {
            if (more->atEnd()) return false;
            page->first += page->rows.size();
            page->rows = more->next();
            if (!page->rows.ok()) {
                *failure = page->rows.error();
                return false;
            }
            page->sourceColumn.clear();
            for (int c : order) page->sourceColumn.append(page->rows.fieldIndex(grid.columns()[c].field));
        }
        return true;
    };
    table.cell = [&grid, order, page](int row, int column) -> QVariant {
        const int source = page->sourceColumn[column];
        const QVariant value = source < 0 ? QVariant() : page->rows.at(row - page->first, source);
        return sheetValue(grid.columns()[order[column]], value);
    };
    return table;
}

QString TDBGridEhToExcel::defaultChooseFile(const QString& proposed) {
    QFileDialog dialog(m_parent, QStringLiteral("导出"), QDir::home().filePath(proposed),
                       QStringLiteral("Excel文件 (*.xlsx)"));
    dialog.setObjectName(QStringLiteral("exportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // We ask about an existing file ourselves, once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool TDBGridEhToExcel::fileInUse(const QString& path) const {
    if (!QFile::exists(path)) return false;
    QFile file(path);
    return !file.open(QIODevice::ReadWrite);
}

void TDBGridEhToExcel::RunExport() {
    if (!DBGridEh) return;
    // A list shown a page at a time is exported whole, or not at all: read
    // again page by page as it is written, or (once the grid holds every
    // row, or sorts them itself) from the grid.
    const bool streamed = readAgain && DBGridEh->hasMoreRows();
    if (!streamed && !DBGridEh->fetchAll()) {
        m_ctx.prompter.information(DBGridEh->readFailure(), QStringLiteral("错误"));
        return;
    }
    const QString path = chooseFile(ProposedSpreadsheetName(TitleName, QDateTime::currentDateTime()));
    if (path.trimmed().isEmpty()) return;
    while (fileInUse(path)) {
        if (!m_ctx.prompter.question(QStringLiteral("目标文件使用中，请退出目标文件后点击确定继续！"),
                                     QStringLiteral("注意")))
            return;
    }
    if (QFile::exists(path)) {
        if (!m_ctx.prompter.confirmRisk(QStringLiteral("已存在文件（%1），是否覆盖？").arg(path), QStringLiteral("提示")))
            return;
        if (!QFile::remove(path)) {
            m_ctx.prompter.information(QStringLiteral("无法覆盖文件：%1").arg(path), QStringLiteral("错误"));
            return;
        }
    }

    Outcome written = Outcome::ok();
    {
        WaitCursor wait;
        QString failure;
        const SpreadsheetTable table =
            streamed ? TableOfPages(*DBGridEh, TitleName, readAgain(), &failure) : TableOf(*DBGridEh, TitleName);
        std::unique_ptr<WorkProgress> progress;
        if (ShowProgress)
            progress = std::make_unique<WorkProgress>(QStringLiteral("export"), QStringLiteral("正在导出Excel，请稍候......"),
                                                      m_parent);
        written = WriteSpreadsheet(path, table, [&progress, rows = table.rowCount](int row) {
            return !progress || progress->step(row, rows);
        });
        // Stopped by the operator: the half file is gone, nothing to say.
        if (progress && progress->cancelled()) return;
        if (!failure.isNull()) {
            QFile::remove(path);
            written = Outcome::invalid(ReadFailureText(failure));
        }
    }
    if (!written) {
        m_ctx.prompter.information(written.displayText(), QStringLiteral("错误"));
        return;
    }
    if (!openFile(path)) {
        m_ctx.prompter.information(
            QStringLiteral("文件已导出到 %1，但本机没有可以打开 Excel 文件的程序。请安装电子表格软件后再打开它。").arg(path),
            QStringLiteral("提示"));
    }
}
