/*
 * Serves the rows of an SQL read to a grid view as a flat table model, with the columns either
 * declared by the owning window or taken from the rows as they come. A list may arrive in pages:
 * MoreRows supplies the next page on demand through fetchMore, and it can also reread the list in
 * a given order when the source is able to sort. The list is sorted either by the source
 * (m_sortedBySource, rows already in screen order) or here, where m_order maps screen rows to
 * stored rows and m_rowOf maps them back. Footers come from a separate totals row when one is
 * given, otherwise from the rows held. Ticks live only in m_ticks and are dropped on each reset.
 */
#include "widgets/rows_model.h"

#include <QCursor>
#include <QGuiApplication>

#include "core/formatting.h"

#include <QCollator>
#include <QLocale>
#include <QtDebug>

#include <algorithm>
#include <optional>

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Declared columns replace any earlier ones and drop the sort, because the old column index may
// now name another field; columns, footers and order are rebuilt inside one model reset.
void RowsModel::setColumns(QList<GridColumn> columns) {
    beginResetModel();
    m_declared = std::move(columns);
    m_sortColumn = -1;
    resolveColumns();
    computeFooters();
    applySort();
    endResetModel();
}

void RowsModel::setRows(SqlRows rows) {
    setRows(std::move(rows), {}, {});
}

// Replaces the whole list inside one reset; ticks, the page reader, the totals and any earlier
// page failure are discarded first, so nothing from the old list survives.
void RowsModel::setRows(SqlRows rows, MoreRows more, SqlRows totals) {
    beginResetModel();
    m_ticks.clear();
    m_more = std::move(more);
    m_totals = std::move(totals);
    m_moreFailure.clear();
    m_sortedBySource = false;
    // An order the operator chose stays: the source reads the list in that
    // order when it can, else every row is read and sorted here.
    if (m_sortColumn >= 0 && sourceSorts(m_sortColumn)) {
        // When the source can reread in the kept order, its first page replaces the rows given
        // here. If that read fails, the given rows stay, no more pages follow, and applySort sorts
        // them locally.
        m_sortedBySource = readSorted(m_sortColumn, m_sortOrder, rows, m_more);
        if (!m_sortedBySource) m_more = {};
    } else if (m_sortColumn >= 0) {
        // Sorting here needs every row, so all remaining pages are read now; a failed page stops
        // the reading and keeps its error in m_moreFailure, while the pages already read are still
        // shown.
        while (m_more.next && !m_more.atEnd()) {
            SqlRows page = m_more.next();
            if (!page.ok()) {
                m_moreFailure = page.error();
                m_more = {};
                break;
            }
            rows.append(std::move(page));
        }
    }
    const QStringList before = m_rows.columns();
    m_rows = std::move(rows);
    // A list without declared columns whose column names changed loses its sort, since the old
    // index may now point at a different field.
    if (m_declared.isEmpty() && m_rows.columns() != before) m_sortColumn = -1;
    resolveColumns();
    computeFooters();
    applySort();
    endResetModel();
}

// Empties the list but keeps its column names, so the resolved columns and m_sourceColumn stay
// valid and the sort column carries over to the next rows.
void RowsModel::clearRows() {
    beginResetModel();
    m_ticks.clear();
    m_more = {};
    m_totals = {};
    m_rows = SqlRows(m_rows.columns(), {});
    m_order.clear();
    m_rowOf.clear();
    computeFooters();
    endResetModel();
}

int RowsModel::listRowCount() const {
    // While more pages remain, a totals row lets the count cover the whole list: with 200 rows
    // read and n = 5000 in the totals, 5000 is returned. Once every page is in, or without totals,
    // it is the number of rows held.
    if (canFetchMore() && !m_totals.isEmpty()) {
        const int n = m_totals.first().value(QStringLiteral("n")).toInt();
        if (n > m_rows.size()) return n;
    }
    return m_rows.size();
}

bool RowsModel::canFetchMore(const QModelIndex& parent) const {
    // Only the root has rows; more can be read while a reader is set and reports that it is not at
    // its end.
    return !parent.isValid() && m_more.next && !m_more.atEnd();
}

void RowsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // A page takes milliseconds, but the second page of a list sorted by the
    // engine first copies the list in that order: seconds for a year.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    SqlRows page = m_more.next();
    // The cursor is restored before the result is checked, so the failure path never leaves the
    // wait cursor up.
    QGuiApplication::restoreOverrideCursor();
    // A failed page ends the paging: the reader is dropped so canFetchMore turns false and the
    // view stops asking, and the error is kept for fetchAll and sent to listeners.
    if (!page.ok()) {
        m_moreFailure = page.error();
        m_more = {};
        emit moreRowsFailed(m_moreFailure);
        return;
    }
    appendRows(std::move(page));
}

void RowsModel::continueWith(SqlRows rows, MoreRows reader) {
    // Only the paging functions are taken from the reader; the current sorted and sortsBy stay as
    // they were, so the rows continue the current list instead of starting a new one.
    m_more.atEnd = std::move(reader.atEnd);
    m_more.next = std::move(reader.next);
    appendRows(std::move(rows));
}

void RowsModel::appendRows(SqlRows rows) {
    if (rows.isEmpty()) return;
    // A list read in pages is unsorted or comes in its sort order (sorting
    // here reads the rest first), so the new rows go to the end on screen as
    // in the rows.
    beginInsertRows({}, m_rows.size(), m_rows.size() + rows.size() - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
    // A totals row already covers the whole list, so footers are recomputed only when they come
    // from the rows held.
    if (m_totals.isEmpty()) computeFooters();
}

bool RowsModel::fetchAll() {
    while (canFetchMore()) fetchMore();
    // True when no failure is recorded, and that includes a failure kept from an earlier read of
    // this same list.
    return m_moreFailure.isEmpty();
}

void RowsModel::resolveColumns() {
    if (m_declared.isEmpty()) {
        // Shown as they come: numbers are recognised from the first value that is not NULL.
        m_columns.clear();
        const QStringList names = m_rows.columns();
        for (int c = 0; c < names.size(); ++c) {
            GridColumn column(names[c], names[c]);
            for (int r = 0; r < m_rows.size(); ++r) {
                const QVariant& v = m_rows.at(r, c);
                if (v.isNull()) continue;
                // The type is judged from the first non-NULL value: a column whose first value is
                // 12.5 becomes a Number column whatever follows, while a column that is all NULL
                // stays Text.
                if (IsNumericValue(v)) column.number();
                break;
            }
            m_columns.append(column);
        }
    } else {
        m_columns = m_declared;
    }

    // Each shown column maps to its index in the rows, or -1 when the rows lack the field; such a
    // column reads as NULL and sums to 0. The warning is skipped while the rows have no columns at
    // all.
    m_sourceColumn.clear();
    for (const GridColumn& column : std::as_const(m_columns)) {
        const int c = m_rows.fieldIndex(column.field);
        if (c < 0 && !m_rows.columns().isEmpty())
            qWarning("DataGrid: the rows have no column %s", qPrintable(column.field));
        m_sourceColumn.append(c);
    }
}

void RowsModel::computeFooters() {
    m_footers.clear();
    // Given totals supply the count from field n and each sum from the totals field named after
    // the column; without totals, counts and sums cover the rows held.
    const bool whole = !m_totals.isEmpty();
    const qint64 count = whole ? m_totals.first().integer(QStringLiteral("n")) : m_rows.size();
    int firstShown = -1;
    // The default footer goes to the first column that is not hidden, so a hidden column in front
    // does not swallow the record count.
    for (int c = 0; c < m_columns.size() && firstShown < 0; ++c)
        if (!m_columns[c].hidden) firstShown = c;

    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn& column = m_columns[c];
        QString text;
        switch (column.footerKind) {
            case FooterKind::Default:
                if (c == firstShown) text = QStringLiteral("记录数：") + QString::number(count);
                break;
            case FooterKind::Count:
                text = QString::number(count);
                break;
            case FooterKind::Text:
                text = column.footerText;
                break;
            case FooterKind::Sum: {
                if (whole) {
                    const QString& field = column.field;
                    // The totals field is the column's field after its last dot: a.sl reads sl,
                    // and xfje, which has no dot, is read whole because lastIndexOf gives -1.
                    text = column.displaySum(m_totals.first().number(field.mid(field.lastIndexOf(QLatin1Char('.')) + 1)));
                    break;
                }
                // long double keeps a long column of cents from drifting before it is rounded for display
                long double sum = 0;
                const int sc = m_sourceColumn[c];
                for (int r = 0; sc >= 0 && r < m_rows.size(); ++r) {
                    const QVariant& v = m_rows.at(r, sc);
                    // Numeric values add directly and numeric text goes through ParseNumber; text
                    // that cannot be read counts as 0 instead of stopping the sum.
                    if (IsNumericValue(v))
                        sum += v.toDouble();
                    else if (!v.isNull())
                        sum += ParseNumber(v.toString()).value_or(0.0);
                }
                text = column.displaySum(double(sum));
                break;
            }
            case FooterKind::None:
                break;
        }
        m_footers.append(text);
    }
}

namespace {

enum class SortClass { Empty, Number, Text };

struct SortValue {
    SortClass kind;
    double number = 0;
};

SortValue classify(const QVariant& v, const GridColumn& column) {
    if (v.isNull()) return {SortClass::Empty};
    if (IsNumericValue(v)) return {SortClass::Number, v.toDouble()};
    const QString text = v.toString();
    if (text.isEmpty()) return {SortClass::Empty};
    // Text counts as a number only in a Number or Money column: "007" and "10" sort as text in a
    // Text column, but as 7 and 10 in a number column.
    if (column.isNumeric())
        if (const std::optional<double> d = ParseNumber(text)) return {SortClass::Number, *d};
    return {SortClass::Text};
}

}  // namespace

QString RowsModel::sortField(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

bool RowsModel::sourceSorts(int column) const {
    // The source can sort only when it offers a sorted reread, and, when it declares sortsBy, only
    // by the fields that sortsBy accepts.
    return m_more.sorted && (!m_more.sortsBy || m_more.sortsBy(sortField(column)));
}

MoreRows RowsModel::readAgain() const {
    // Returns an empty reader when the source cannot reread, or when the order was made here and
    // the source could not reproduce it. Otherwise the first page is read at once, while the
    // reader is built, and the returned reader hands that page out before the rest.
    if (!m_more.sorted || (m_sortColumn >= 0 && !m_sortedBySource)) return {};
    auto rest = std::make_shared<MoreRows>();
    auto first = std::make_shared<std::optional<SqlRows>>(
        m_more.sorted(sortField(m_sortColumn), m_sortOrder == Qt::DescendingOrder, *rest));
    MoreRows again;
    again.atEnd = [first, rest] { return !first->has_value() && rest->atEnd(); };
    again.next = [first, rest] {
        if (!first->has_value()) return rest->next();
        // The first page is handed out once and then cleared; that is what lets atEnd defer to the
        // rest reader afterwards.
        SqlRows rows = std::move(**first);
        first->reset();
        // A failed first read ends the list as a failed page does.
        if (!rows.ok()) *rest = {[] { return true; }, {}, {}, {}};
        return rows;
    };
    return again;
}

bool RowsModel::readSorted(int column, Qt::SortOrder order, SqlRows& rows, MoreRows& more) {
    const QString field = sortField(column);
    MoreRows rest;
    SqlRows first = m_more.sorted(field, order == Qt::DescendingOrder, rest);
    // On failure the outputs are left untouched and only m_moreFailure is set, so the caller keeps
    // its current rows.
    if (!first.ok()) {
        m_moreFailure = first.error();
        return false;
    }
    rows = std::move(first);
    more = std::move(rest);
    return true;
}

void RowsModel::applySort() {
    // Fills m_order with the stored row for each screen row, and m_rowOf with the reverse. Both
    // stay empty, meaning screen row equals stored row, when the list is unsorted, sorted by the
    // source, or the sort column has no field in the rows.
    m_order.clear();
    m_rowOf.clear();
    if (m_sortedBySource) return;
    if (m_sortColumn < 0 || m_sortColumn >= m_columns.size() || m_rows.isEmpty()) return;
    const int sc = m_sourceColumn[m_sortColumn];
    if (sc < 0) return;
    const GridColumn& column = m_columns[m_sortColumn];
    const int n = m_rows.size();
    const bool ascending = m_sortOrder == Qt::AscendingOrder;

    // Empty values first, then numbers by value, then texts; each group keeps
    // the order of the select among equal values.
    std::vector<int> empty, numbers, texts;
    // numberKey is indexed by stored row so the comparators can look keys up by row number.
    std::vector<double> numberKey(n);
    for (int r = 0; r < n; ++r) {
        const SortValue s = classify(m_rows.at(r, sc), column);
        if (s.kind == SortClass::Empty) {
            empty.push_back(r);
        } else if (s.kind == SortClass::Number) {
            numberKey[r] = s.number;
            numbers.push_back(r);
        } else {
            texts.push_back(r);
        }
    }
    // Descending swaps the operands instead of reversing the result, so equal keys keep their read
    // order in both directions.
    std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
        return ascending ? numberKey[a] < numberKey[b] : numberKey[b] < numberKey[a];
    });

    if (column.format == CellFormat::Date) {
        // stored dates are ISO text: plain comparison is date order
        std::vector<QString> keys(n);
        for (int r : texts) keys[r] = m_rows.at(r, sc).toString();
        std::stable_sort(texts.begin(), texts.end(),
                         [&](int a, int b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    } else if (!texts.empty()) {
        // Names sort the way a Chinese reader looks them up: by pinyin.
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        // Each text gets its collator sort key once, so the collator does not rerun on every
        // comparison; pos sorts positions in keys and is then mapped back to stored rows.
        for (int r : texts) keys.push_back(collator.sortKey(m_rows.at(r, sc).toString()));
        std::vector<int> pos(texts.size());
        for (size_t i = 0; i < pos.size(); ++i) pos[i] = int(i);
        std::stable_sort(pos.begin(), pos.end(), [&](int a, int b) {
            return ascending ? keys[a].compare(keys[b]) < 0 : keys[b].compare(keys[a]) < 0;
        });
        std::vector<int> sorted(texts.size());
        for (size_t i = 0; i < pos.size(); ++i) sorted[i] = texts[pos[i]];
        texts.swap(sorted);
    }

    m_order.reserve(n);
    const std::vector<int>* groups[] = {&empty, &numbers, &texts};
    // Descending reverses the groups as well: rows holding "", 3, 1 and "abc" sort ascending as
    // "", 1, 3, "abc" and descending as "abc", 3, 1, "".
    if (!ascending) std::swap(groups[0], groups[2]);
    for (const std::vector<int>* g : groups) m_order.insert(m_order.end(), g->begin(), g->end());
    m_rowOf.resize(n);
    // m_rowOf inverts m_order: if m_order is [2, 0, 1], stored row 2 shows at screen row 0, so
    // m_rowOf is [1, 2, 0].
    for (int v = 0; v < n; ++v) m_rowOf[m_order[v]] = v;
}

void RowsModel::sort(int column, Qt::SortOrder order) {
    // Column -1 means the list's own order, because sortField gives an empty field for it.
    if (column == m_sortColumn && order == m_sortOrder) return;
    if (m_sortedBySource && m_sortColumn >= 0 && !sourceSorts(column)) {
        // The rows came in another column's order: a column sorted here
        // starts from the list's own order, as a list read whole does.
        sort(-1, Qt::AscendingOrder);
        // When that reread fails, it has already emitted moreRowsFailed and left the old sort
        // column set, so the new sort is abandoned.
        if (m_sortColumn >= 0) return;  // that read failed, and says so
    }
    if (sourceSorts(column)) {
        // A long list comes again from its source in the new order, a page at
        // a time; the grid puts the cursor back on its record if it was read.
        SqlRows rows;
        MoreRows more;
        if (!readSorted(column, order, rows, more)) {
            emit moreRowsFailed(m_moreFailure);
            return;
        }
        // This is a full reset because the rows themselves are replaced, so persistent indexes
        // cannot be carried across it.
        beginResetModel();
        m_ticks.clear();
        m_rows = std::move(rows);
        m_more = std::move(more);
        m_sortColumn = column;
        m_sortOrder = order;
        m_sortedBySource = true;
        applySort();
        // applySort only clears the mapping because the rows already come in order; footers follow
        // the new first page unless totals cover the whole list.
        if (m_totals.isEmpty()) computeFooters();
        endResetModel();
        return;
    }
    // Sorting a list read in pages sorts all of it, exactly as a list read
    // whole: the same order of empty values, numbers and names.
    if (column >= 0) fetchAll();
    // Here the rows are only reordered, not replaced, so a layout change lets views keep their
    // selection and current cell through persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current cell stay on their records.
    const QModelIndexList before = persistentIndexList();
    QList<int> records;
    records.reserve(before.size());
    // Each persistent index is translated to its stored row under the old order, and after
    // applySort back to its new screen row.
    for (const QModelIndex& i : before) records.append(sourceRow(i.row()));

    m_sortColumn = column;
    m_sortOrder = order;
    m_sortedBySource = false;
    applySort();

    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) after.append(index(viewRow(records[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.size();
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int RowsModel::sourceRow(int viewRow) const {
    // Returns -1 outside the list, and the same row while m_order is empty.
    if (viewRow < 0 || viewRow >= m_rows.size()) return -1;
    return m_order.empty() ? viewRow : m_order[viewRow];
}

int RowsModel::viewRow(int sourceRow) const {
    if (sourceRow < 0 || sourceRow >= m_rows.size()) return -1;
    return m_rowOf.empty() ? sourceRow : m_rowOf[sourceRow];
}

QVariant RowsModel::value(int sourceRow, int column) const { return valueIn(m_rows, sourceRow, column); }

QVariant RowsModel::valueIn(const SqlRows& rows, int row, int column) const {
    // The rows are passed in, so values can be read from any rows with the same column layout as
    // m_rows.
    if (row < 0 || row >= rows.size() || column < 0 || column >= m_columns.size()) return {};
    const int sc = m_sourceColumn[column];
    return sc < 0 ? QVariant() : rows.at(row, sc);
}

QString RowsModel::displayText(int sourceRow, int column) const {
    if (column < 0 || column >= m_columns.size()) return {};
    if (sourceRow < 0 || sourceRow >= m_rows.size()) return {};
    return m_columns[column].display(value(sourceRow, column));
}

QString RowsModel::footerText(int column) const {
    // QList::value gives an empty text for a column out of range.
    return m_footers.value(column);
}

int RowsModel::columnIndex(const QString& field) const {
    // Field names match without regard to letter case, and the first match wins.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            // A tickable column shows only its box, with no text beside it.
            if (m_columns[index.column()].tickable) return {};
            return displayText(sourceRow(index.row()), index.column());
        case Qt::CheckStateRole:
            if (!m_columns[index.column()].tickable) return {};
            return ticked(sourceRow(index.row()), index.column()) ? Qt::Checked : Qt::Unchecked;
        case Qt::ForegroundRole:
            if (!m_rowColor) return {};
            // The row colour callback sees the whole stored row; an invalid colour leaves the
            // view's default.
            if (const QColor c = m_rowColor(m_rows.row(sourceRow(index.row()))); c.isValid()) return c;
            return {};
        case Qt::TextAlignmentRole:
            return int(m_columns[index.column()].effectiveAlignment());
        default:
            return {};
    }
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns[section].title;
    return {};
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns[index.column()].tickable) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool RowsModel::ticked(int sourceRow, int column) const {
    // A tick the operator set overrides the stored value; otherwise "true" or any nonzero number
    // reads as ticked. The key packs stored row and column: with 5 columns, row 3, column 2 is 17.
    const auto it = m_ticks.constFind(qint64(sourceRow) * m_columns.size() + column);
    if (it != m_ticks.constEnd()) return *it;
    const QVariant v = value(sourceRow, column);
    return v.toString() == QLatin1String("true") || v.toDouble() != 0;
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !m_columns[index.column()].tickable) return false;
    const int row = sourceRow(index.row());
    // Ticks are kept only in the model, keyed by stored row so they follow their record through a
    // local sort; the next reset drops them.
    m_ticks[qint64(row) * m_columns.size() + index.column()] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
