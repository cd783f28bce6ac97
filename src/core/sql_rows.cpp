/*
 * Holds fully read select results and reads their values by column name or number. SqlColumns maps
 * lower-case names to column numbers, and every SqlRows shares one SqlColumns, falling back to a
 * shared empty one when it has none. SqlRow reads a single row through its SqlRows. An unknown
 * column or an out-of-range row gives an invalid QVariant, so text, number, integer and flag
 * return empty, 0 or false.
 */
#include "core/sql_rows.h"

#include <algorithm>
#include <cmath>

SqlColumns::SqlColumns(QStringList names) : m_names(std::move(names)) {
    m_index.reserve(m_names.size());
    // The first column of a name wins, as a by-name lookup does in a join.
    for (int i = int(m_names.size()) - 1; i >= 0; --i) m_index.insert(m_names[i].toLower(), i);
}

int SqlColumns::indexOf(const QString& column) const {
    // Callers name columns in lower case nearly always: look that up without
    // making a lower-case copy of the name.
    for (const QChar ch : column) {
        // Any non-ASCII character or capital letter means the name must be lowered first: "Name"
        // is looked up as "name".
        if (ch.unicode() >= 0x80 || (ch >= u'A' && ch <= u'Z')) return m_index.value(column.toLower(), -1);
    }
    return m_index.value(column, -1);
}

SqlRows::SqlRows(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::make_shared<const SqlColumns>(std::move(columns))), m_rows(std::move(rows)) {}

// A null column set is replaced by the shared empty one, so m_columns is never null.
SqlRows::SqlRows(std::shared_ptr<const SqlColumns> columns, QList<QVariantList> rows)
    : m_columns(columns ? std::move(columns) : noColumns()), m_rows(std::move(rows)) {}

const std::shared_ptr<const SqlColumns>& SqlRows::noColumns() {
    static const std::shared_ptr<const SqlColumns> none = std::make_shared<const SqlColumns>();
    return none;
}

SqlRows SqlRows::failed(const QString& error) {
    SqlRows rows;
    // An empty driver text still makes ok() false, because ok() only checks that the error is
    // null.
    rows.m_error = error.isEmpty() ? QStringLiteral("?") : error;
    return rows;
}

QVariant SqlRows::scalar() const {
    if (m_rows.isEmpty() || m_columns->size() == 0) return {};
    return m_rows.first().value(0);
}

void SqlRows::append(SqlRows&& more) {
    // Only a result with no rows and no columns takes the pages' columns; otherwise it keeps its
    // own.
    if (m_rows.isEmpty() && m_columns->size() == 0) m_columns = more.m_columns;
    m_rows.append(std::move(more.m_rows));
}

void SqlRows::truncate(int count) {
    // A negative count clears every row, and a count at or past size() changes nothing.
    if (count < m_rows.size()) m_rows.resize(std::max(count, 0));
}

QVariant SqlRow::value(const QString& column) const {
    const int c = m_rows->columnIndex(column);
    if (c < 0 || m_index < 0 || m_index >= m_rows->size()) return {};
    return m_rows->at(m_index, c);
}

QVariant SqlRow::value(int column) const {
    if (column < 0 || column >= m_rows->columns().size() || m_index < 0 || m_index >= m_rows->size())
        return {};
    return m_rows->at(m_index, column);
}

QString SqlRow::text(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A whole double below 1e15 prints as an integer: 12.0 gives "12", while 2.5 falls through
        // to toString().
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    }
    return v.toString();
}

double SqlRow::number(const QString& column) const {
    bool ok = false;
    const double d = value(column).toDouble(&ok);
    // Text that is not a number, infinity and NaN all read as 0.
    return ok && std::isfinite(d) ? d : 0.0;
}

qint64 SqlRow::integer(const QString& column) const {
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return qint64(std::llround(number(column)));
}

bool SqlRow::flag(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return false;
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true")) return true;
    bool ok = false;
    // " TRUE" and "2.5" give true, while "0" and "yes" give false.
    const double d = t.toDouble(&ok);
    return ok && d != 0.0;
}

bool SqlRow::isNull(const QString& column) const {
    return value(column).isNull();
}

int SqlRows::fieldIndex(const QString& field) const {
    const int c = columnIndex(field);
    const int dot = int(field.lastIndexOf(QLatin1Char('.')));
    // "xfxx.czy" that is not found is looked up as "czy"; a name with no dot gets no second
    // lookup.
    return c < 0 && dot >= 0 ? columnIndex(field.mid(dot + 1)) : c;
}
