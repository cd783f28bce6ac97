#include "app/sql_rows.h"

#include <cmath>

SqlRows::SqlRows(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {
    // The first column of a name wins, as a by-name lookup does in a join.
    for (int i = m_columns.size() - 1; i >= 0; --i) m_index.insert(m_columns[i].toLower(), i);
}

SqlRows SqlRows::failed(const QString& error) {
    SqlRows rows;
    rows.m_error = error.isEmpty() ? QStringLiteral("?") : error;
    return rows;
}

int SqlRows::columnIndex(const QString& column) const { return m_index.value(column.toLower(), -1); }

QVariant SqlRows::scalar() const {
    if (m_rows.isEmpty() || m_columns.isEmpty()) return {};
    return m_rows.first().value(0);
}

QVariant SqlRow::value(const QString& column) const {
    const int c = m_rows->columnIndex(column);
    if (c < 0 || m_index < 0 || m_index >= m_rows->size()) return {};
    return m_rows->at(m_index, c);
}

QVariant SqlRow::value(int column) const {
    if (column < 0 || column >= m_rows->columns().size() || m_index < 0 || m_index >= m_rows->size()) return {};
    return m_rows->at(m_index, column);
}

QString SqlRow::text(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    }
    return v.toString();
}

double SqlRow::number(const QString& column) const {
    bool ok = false;
    const double d = value(column).toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

qint64 SqlRow::integer(const QString& column) const { return qint64(std::llround(number(column))); }

bool SqlRow::flag(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return false;
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true")) return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0.0;
}

bool SqlRow::isNull(const QString& column) const { return value(column).isNull(); }
