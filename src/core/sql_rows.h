#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class SqlRows;

// The column names of a result and their index by name. A statement kept
// prepared builds it once and every result of that statement shares it.
class SqlColumns final {
public:
    SqlColumns() = default;
    explicit SqlColumns(QStringList names);

    const QStringList& names() const { return m_names; }
    int size() const { return int(m_names.size()); }
    int indexOf(const QString& column) const;  // -1 when absent

private:
    QStringList m_names;
    QHash<QString, int> m_index;  // lower-case name -> column
};

// One row of a result, read by column name (names are matched without regard
// to letter case, as the database does).
class SqlRow final {
public:
    SqlRow(const SqlRows* rows, int index) : m_rows(rows), m_index(index) {}

    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    QString text(const QString& column) const;   // empty for NULL
    double number(const QString& column) const;  // 0 for NULL or text that is no number
    qint64 integer(const QString& column) const;
    bool flag(const QString& column) const;  // true for a non-zero number or "1"/"true"
    bool isNull(const QString& column) const;

private:
    const SqlRows* m_rows;
    int m_index;
};

// The rows of one select, fully read. A failed select gives an empty result
// with ok() false and the driver's text in error().
class SqlRows final {
public:
    SqlRows() = default;
    SqlRows(QStringList columns, QList<QVariantList> rows);
    SqlRows(std::shared_ptr<const SqlColumns> columns, QList<QVariantList> rows);
    static SqlRows failed(const QString& error);

    bool ok() const { return m_error.isNull(); }
    const QString& error() const { return m_error; }

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QStringList& columns() const { return m_columns->names(); }
    int columnIndex(const QString& column) const { return m_columns->indexOf(column); }
    // The column a grid's field names: the field itself, else its part after
    // "table." (a select names its columns without their table); -1 when none.
    int fieldIndex(const QString& field) const;

    SqlRow row(int index) const { return SqlRow(this, index); }
    SqlRow first() const { return row(0); }
    const QVariant& at(int row, int column) const { return m_rows[row][column]; }
    const QVariantList& values(int row) const { return m_rows[row]; }

    // Value of the first column of the first row, or an invalid QVariant.
    QVariant scalar() const;

    // Rows read later from the same select (a list read a page at a time)
    // join these; their columns are the same.
    void append(SqlRows&& more);
    // Keeps the first rows only.
    void truncate(int count);

    class const_iterator {
    public:
        const_iterator(const SqlRows* rows, int index) : m_rows(rows), m_index(index) {}
        SqlRow operator*() const { return SqlRow(m_rows, m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

    private:
        const SqlRows* m_rows;
        int m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    static const std::shared_ptr<const SqlColumns>& noColumns();

    std::shared_ptr<const SqlColumns> m_columns = noColumns();
    QList<QVariantList> m_rows;
    QString m_error;
};

// The rest of a list that is read a page at a time: next() reads the rows
// that follow (a failed read ends the list), atEnd() tells when none are
// left. sorted(), when set, reads the same list again from its start in the
// order of one of its fields (an empty field: the list's own order), also a
// page at a time: it returns the first page and puts what follows into rest.
// A grid then never needs every row to sort a long list. sortsBy() tells the
// fields sorted() can order by; a grid reads every row to sort by another.
struct MoreRows {
    std::function<bool()> atEnd;
    std::function<SqlRows()> next;
    std::function<SqlRows(const QString& field, bool descending, MoreRows& rest)> sorted;
    std::function<bool(const QString& field)> sortsBy;
};

// A list as a grid shows it at first: every row, or the first page, the
// pages after it and the figures of the whole list for the footer (one row:
// the row count in "n", each summed column's total under its field name).
struct PagedRows {
    SqlRows first;
    MoreRows more;
    SqlRows totals;
};
