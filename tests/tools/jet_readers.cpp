/*
 * Reads Jet database files with independent tools so tests can compare the program against them:
 * the mdb-export, mdb-tables and mdb-schema command-line programs, libmdb called directly, and a
 * node script using mdb-reader. Every external program goes through run(), which sets TZ=UTC for
 * the child and turns a crash, a timeout or a nonzero exit into a test failure with empty output.
 * mdbExport parses the export's CSV itself so that a NULL can be told apart from an empty text.
 */
#include "tools/jet_readers.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

extern "C" {
#include <mdbtools.h>
}

namespace jet_readers {
namespace {

QByteArray run(const QString& program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"),
               QStringLiteral("UTC"));  // mdb-reader's dates, whatever the machine's zone
    // TZ is set for the child only; the test process keeps its own zone.
    process.setProcessEnvironment(env);
    process.start(program, args);
    // Waits up to five minutes; on failure the empty output shows up in the callers as no rows, no
    // tables or a parse error.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << ' ' << qPrintable(args.join(' '))
                      << " failed: " << process.readAllStandardError().toStdString()
                      << qPrintable(process.errorString());
        return {};
    }
    return process.readAllStandardOutput();
}

// mdb-export's CSV: fields quoted with doubled quotes (and may span lines),
// a NULL printed as the marker character outside quotes.
constexpr char kNullMarker = '\x01';

// A row is appended only at an unquoted newline, and a newline inside quotes stays in the field.
// Traced: a,"b""c",\x01 then a newline gives one row of "a", b"c and NULL.
QList<QVariantList> parseCsv(const QString& text) {
    QList<QVariantList> rows;
    QVariantList row;
    QString field;
    bool quoted = false, inQuotes = false;
    const auto endField = [&] {
        // quoted lets a marker character inside quotes stay text; only the bare marker becomes
        // NULL.
        if (!quoted && field == QChar(kNullMarker))
            row.append(QVariant());
        else
            row.append(field);
        field.clear();
        quoted = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            endField();
            rows.append(row);
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

}  // namespace

QList<QVariantList> mdbExport(const QString& file, const QString& table, QStringList* header) {
    const QByteArray out =
        run(QStringLiteral("mdb-export"),
            {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-0"), QString(QChar(kNullMarker)),
             QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
             QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    QList<QVariantList> rows = parseCsv(QString::fromUtf8(out));
    if (rows.isEmpty()) {
        ADD_FAILURE() << "mdb-export printed no header for " << qPrintable(table);
        return rows;
    }
    // The first row holds the column names; only the rows after it are data.
    const QVariantList names = rows.takeFirst();
    if (header) {
        header->clear();
        for (const QVariant& name : names) header->append(name.toString());
    }
    return rows;
}

QStringList mdbTables(const QString& file) {
    // -1 lists one table per line; empty lines, including the one after the final newline, are
    // dropped.
    return QString::fromUtf8(run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file}))
        .split(u'\n', Qt::SkipEmptyParts);
}

QMap<QString, QString> mdbSchemaTypes(const QString& file, const QString& table) {
    const QString schema = QString::fromUtf8(
        run(QStringLiteral("mdb-schema"), {QStringLiteral("-T"), table, file, QStringLiteral("access")}));
    // Picks out column lines of the Access-dialect schema: a tab-indented [Price] then Double and
    // a comma gives Price mapped to Double, and [Name] Text (50), gives Text (50); lines without a
    // bracketed name are skipped.
    static const QRegularExpression line(QStringLiteral(R"(^\s*\[([^\]]+)\]\s+([^,\n]+?),?\s*$)"),
                                         QRegularExpression::MultilineOption);
    QMap<QString, QString> types;
    for (auto it = line.globalMatch(schema); it.hasNext();) {
        const auto m = it.next();
        types.insert(m.captured(1), m.captured(2).trimmed());
    }
    return types;
}

// Reads a date column's stored eight-byte doubles through libmdb rather than any text export; a
// value whose length is not 8 bytes becomes NaN.
QList<double> libmdbDays(const QString& file, const QString& table, const QString& column) {
    QList<double> days;
    MdbHandle* mdb = mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS);
    if (!mdb) {
        ADD_FAILURE() << "libmdb cannot open " << qPrintable(file);
        return days;
    }
    QByteArray tableName = table.toUtf8();
    MdbTableDef* def = mdb_read_table_by_name(mdb, tableName.data(), MDB_TABLE);
    if (!def) {
        ADD_FAILURE() << "libmdb finds no table " << qPrintable(table);
    } else {
        mdb_read_columns(def);
        MdbColumn* col = nullptr;
        // The loop runs over every column, so the last exact match on the name is used.
        for (unsigned i = 0; i < def->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            if (column == QString::fromUtf8(c->name)) col = c;
        }
        // Only MDB_DATETIME columns are read, since the raw eight bytes are decoded as a double.
        if (!col || col->col_type != MDB_DATETIME) {
            ADD_FAILURE() << "libmdb finds no date column " << qPrintable(column);
        } else {
            mdb_rewind_table(def);
            // After a fetch the column's value sits in the page buffer as stored.
            while (mdb_fetch_row(def))
                days.append(col->cur_value_len == 8 ? mdb_get_double(mdb->pg_buf, col->cur_value_start)
                                                    : std::nan(""));
        }
        mdb_free_tabledef(def);
    }
    // The handle is closed whether or not the table was found.
    mdb_close(mdb);
    return days;
}

QJsonObject mdbReader(const QString& file) {
    const QString readers = QStringLiteral(XINGLAN_JET_READERS);
    // Checked before running node, so a missing module gives this failure with its install hint
    // instead of a script error.
    if (!QFileInfo::exists(readers + QStringLiteral("/node_modules/mdb-reader"))) {
        ADD_FAILURE() << "mdb-reader is not installed in " << qPrintable(readers)
                      << ": ./test.sh installs it (or run npm ci there)";
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        run(QStringLiteral("node"), {readers + QStringLiteral("/dump.mjs"), file}), &error);
    // A failed run gives empty output, which fails here as a parse error and leaves an empty
    // object.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    return doc.object();
}

}  // namespace jet_readers
