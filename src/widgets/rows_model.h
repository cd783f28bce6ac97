#pragma once

#include "core/sql_rows.h"
#include "widgets/grid_column.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

#include <functional>
#include <QList>
#include <QStringList>

#include <vector>

// Table model over the rows of one select. It keeps a shared reference to the
// rows (no copy) and formats a cell only when the view asks for it. Sorting is
// a permutation of row numbers kept here, so "view row" and "source row" (the
// index into the SqlRows) are mapped without a proxy model.
class RowsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RowsModel(QObject* parent = nullptr);

    // Declared columns; an empty list shows every column of the rows as it is.
    void setColumns(QList<GridColumn> columns);
    void setRows(SqlRows rows);
    // The first rows of a long list; the view asks for the others as it
    // scrolls (canFetchMore / fetchMore). The footer shows the figures of the
    // whole list from totals: one row with the row count in "n" and each
    // summed column's total under the column's field name (without any
    // "table." part); without a row there, from the rows read so far. When
    // the list can be read again in another order (MoreRows::sorted), a sort
    // by a title asks for that order a page at a time instead of reading
    // every row.
    void setRows(SqlRows first, MoreRows more, SqlRows totals);
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // Reads the rest of the list; false (with the reason in moreFailure())
    // when a read failed and the list stays incomplete.
    bool fetchAll();
    const QString& moreFailure() const { return m_moreFailure; }
    // How many rows the whole list has: the totals' count while only its
    // first pages are read, else the rows held.
    int listRowCount() const;
    // The whole list again from its source, a page at a time, in the order
    // shown; empty (no next) when the rows are sorted here or have no source.
    MoreRows readAgain() const;
    // Takes the rows after those held that such a reader has read, and goes
    // on with that reader.
    void continueWith(SqlRows rows, MoreRows reader);
    // Lets go of the rows, keeping their columns and the sort order.
    void clearRows();

    const SqlRows& rows() const { return m_rows; }
    const QList<GridColumn>& columns() const { return m_columns; }
    bool hasDeclaredColumns() const { return !m_declared.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Ticks in tickable columns; kept here until the next setRows.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool ticked(int sourceRow, int column) const;
    void setRowColor(std::function<QColor(const SqlRow&)> color) { m_rowColor = std::move(color); }
    // Keeps the order across setRows; column -1 restores the order of the select.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;

    QVariant value(int sourceRow, int column) const;
    // The value of a grid column in a row read apart from the grid from the
    // same source (a page read ahead), which has the same columns.
    QVariant valueIn(const SqlRows& rows, int row, int column) const;
    QString displayText(int sourceRow, int column) const;
    QString footerText(int column) const;
    int columnIndex(const QString& field) const;  // -1 when no such column

signals:
    void moreRowsFailed(const QString& error);

private:
    void appendRows(SqlRows rows);
    void resolveColumns();
    void computeFooters();
    void applySort();
    QString sortField(int column) const;
    // Whether the source reads the list in the order of the column (-1: its own).
    bool sourceSorts(int column) const;
    // The list again from its start in the order of the column (-1: its own
    // order), read by its source; false when that read failed.
    bool readSorted(int column, Qt::SortOrder order, SqlRows& rows, MoreRows& more);

    QList<GridColumn> m_declared;
    QList<GridColumn> m_columns;  // declared, or derived from the rows
    QList<int> m_sourceColumn;    // grid column -> column of m_rows, -1 when missing
    SqlRows m_rows;
    MoreRows m_more;
    SqlRows m_totals;
    QString m_moreFailure;
    QStringList m_footers;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortedBySource = false;  // the rows came in the sort order: nothing to sort here
    std::vector<int> m_order;  // view row -> source row; empty while unsorted
    std::vector<int> m_rowOf;  // source row -> view row; empty while unsorted
    QHash<qint64, bool> m_ticks;  // source row * columns + column -> ticked by the operator
    std::function<QColor(const SqlRow&)> m_rowColor;
};
