#pragma once

// Reads Jet files back through two readers that have nothing to do with our
// writer: mdbtools (its command-line tools and, where those cannot show a
// value, its library libmdb) and the npm package mdb-reader.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace jet_readers {

// The rows of a table as mdb-export prints them (binary as hex, dates as
// yyyy-MM-dd HH:mm:ss); a NULL is an invalid QVariant, anything else a QString.
QList<QVariantList> mdbExport(const QString& file, const QString& table, QStringList* header = nullptr);

// Table names as mdb-tables lists them, and each column's type as mdb-schema names it.
QStringList mdbTables(const QString& file);
QMap<QString, QString> mdbSchemaTypes(const QString& file, const QString& table);

// The stored day numbers of a date column, read through libmdb (mdb-export
// prints no date before 1899-12-30 or after about 4600); NULL as NaN.
QList<double> libmdbDays(const QString& file, const QString& table, const QString& column);

// Every user table as mdb-reader gives it: {name: {columns: [{name, type}], rows: [[...]]}},
// dates as {"date": ISO text in UTC}, binary as {"hex": ...}.
QJsonObject mdbReader(const QString& file);

}  // namespace jet_readers
