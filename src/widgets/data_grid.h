#pragma once

#include "core/sql_rows.h"
#include "widgets/grid_column.h"
#include "widgets/rows_model.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressDialog;
class QLineEdit;
class QScrollBar;
class QTableView;
class GridFooter;

// The list control of every window: a read-only table of the rows of one
// select with whole-row selection, title-click sorting, a footer row (record
// count, sums, fixed texts) and a find bar (Ctrl+F, F3 for the next match).
//
// Rows are addressed by their index in the SqlRows ("source row"), whatever
// the sort order on screen.
class DataGrid final : public QWidget {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Without declared columns every column of the rows is shown as it is.
    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn>& columns() const;  // declared, or derived from the rows
    int columnIndex(const QString& field) const;

    // Shows new rows. With a key field the cursor stays on the record with the
    // same key (lists reload after every save); otherwise it goes to the first row.
    void setRows(SqlRows rows);
    // Reads the rows again with fetch and shows them as setRows does, but lets
    // go of the rows shown first: a long list is never held twice while the
    // new one is read. The cursor comes back by the key field.
    void reload(const std::function<SqlRows()>& fetch);
    // A long list shown a page at a time: the first rows now, the others as
    // the operator scrolls down to them; the footer from the totals of the
    // whole list (RowsModel::setRows). Sorting by a title asks the source for
    // the new order when it can (MoreRows::sorted), else reads the rest first,
    // as finding a text and selecting a record do.
    void setRows(SqlRows first, MoreRows more, SqlRows totals);
    // As reload, for a list that may come a page at a time.
    void reloadPages(const std::function<PagedRows()>& fetch);
    bool hasMoreRows() const;
    // Rows of the whole list, those not read yet included (RowsModel::listRowCount).
    int listRowCount() const;
    // Reads the rest of a list shown a page at a time, as printing and
    // export need every row; false when a read failed (the grid shows why).
    bool fetchAll();
    // The whole list again from its source, a page at a time, in the order
    // the grid shows it (RowsModel::readAgain).
    MoreRows readAgain() const;
    // The rows read so far (all of them unless hasMoreRows()).
    const SqlRows& rows() const;
    int rowCount() const;
    // "数据库读取失败：…" while the rows shown come from a read that failed (the
    // grid shows it above the empty list), else empty.
    QString readFailure() const;
    void setKeyField(const QString& field);

    void setFooterVisible(bool visible);
    bool isFooterVisible() const;

    int currentRow() const;  // source row, -1 when none
    // Valid until the next setRows.
    std::optional<SqlRow> currentRecord() const;
    QList<int> selectedRows() const;  // source rows in screen order
    void selectRow(int sourceRow);    // -1 clears the selection
    bool selectWhere(const QString& field, const QVariant& value);
    QVariant value(int sourceRow, const QString& field) const;
    // The box of a tickable column as the operator left it.
    bool isTicked(int sourceRow, const QString& field) const;
    void setTicked(int sourceRow, const QString& field, bool ticked);
    // Text colour of each row (an invalid colour: the normal one).
    void setRowColor(std::function<QColor(const SqlRow&)> color);

    // What printing and export read: the shown columns in screen order (logical
    // column indices), their titles and current widths, rows in screen order.
    QList<int> visibleColumns() const;
    QStringList columnTitles() const;
    QList<int> columnWidths() const;
    int sourceRow(int screenRow) const;
    QString displayText(int sourceRow, int column) const;
    QString footerText(int column) const;
    QString footerText(const QString& field) const;

    // Moves to the next row (after the current one, wrapping) whose shown text
    // contains the text; false when no row does. A list shown a page at a
    // time is read on page by page only until a row matches, with a progress
    // window that can stop the search.
    bool findNext(const QString& text);
    void showFindBar();

    QTableView* tableView() const;
    // Screen readers land on the table inside, so it carries the list's name
    // too (QWidget's own setter is not virtual: call this one on a DataGrid).
    void setAccessibleName(const QString& name);

signals:
    void currentRowChanged(int sourceRow);
    void activated(int sourceRow);  // double click or Enter
    void readFailed(const QString& message);  // "数据库读取失败：…"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumnLayout();
    void fitFooterFigures();
    void replaceRows(const std::function<PagedRows()>& fetch, bool dropFirst);
    void showReadFailure(const QString& failure);
    void restoreCurrent(const QVariant& key, int viewRow, int scrollPosition);
    void selectViewRow(int viewRow);
    void reportCurrent(bool always);
    bool findFrom(const QString& text, int startViewRow);
    bool rowMatches(int viewRow, const QString& text, bool numberText) const;
    // Whether a row shows the text; value(column) gives its cells.
    bool matches(const std::function<QVariant(int column)>& value, const QString& text, bool numberText) const;
    // Searches the rows the grid has not read yet on a reader of its own
    // (showing how far in `progress`), so that a search that finds nothing
    // leaves the grid with the rows it held:
    // the list's row of the first match, or NoMatch, Stopped (by the
    // operator) or Unread (no reader of its own; a read failed).
    enum : int { NoMatch = -1, Stopped = -2, Unread = -3 };
    int findAhead(const QString& text, bool numberText, QProgressDialog& progress);
    void hideFindBar();
    void syncScrollBar();

    RowsModel* m_model;
    QTableView* m_table;
    GridFooter* m_footer;
    QScrollBar* m_hScroll;
    QWidget* m_findBar;
    QLineEdit* m_findEdit;
    QLabel* m_findStatus;
    QLabel* m_readFailure;
    QString m_keyField;
    QVariant m_resortKey;  // the record under the cursor while the source sorts the list
    int m_reported = -1;
    bool m_reloading = false;
};
