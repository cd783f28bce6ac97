#include "db/server_copy.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/data_module.h"
#include "db/schema.h"

namespace {

// Many rows per insert statement is what makes a copy of years of sales take
// minutes rather than hours; the server takes at most 65535 bound values in
// one statement.
constexpr int kRowsPerStatement = 500;
constexpr int kValuesPerStatement = 30000;
// The server's rows are read back a few hundred kilobytes at a time.
constexpr int kServerPagesPerRead = 64;
constexpr qint64 kProgressEvery = 200000;

struct Table {
    QString name;
    QStringList columns;
    // The order the file's rows are read in: its row number, or the primary
    // key of a table that has no row numbers.
    QStringList key;
    QString counter;         // the autoincrement column, if any
    qint64 counterLast = 0;  // the last number the file handed out there
};

// A checksum of a table's rows that does not depend on the order they come
// in (the two engines return rows in different orders and sort text
// differently): the sum of the md5 of each row. A value reads the same from
// both engines: NULL is not '', a whole number is the same whether it came
// as an integer or a double.
class TableChecksum final {
public:
    void add(const QVariantList& row, int firstColumn) {
        m_row.clear();
        for (int i = firstColumn; i < row.size(); ++i) appendCell(row[i]);
        const QByteArray digest = QCryptographicHash::hash(m_row, QCryptographicHash::Md5);
        quint64 low = 0;
        quint64 high = 0;
        std::memcpy(&low, digest.constData(), 8);
        std::memcpy(&high, digest.constData() + 8, 8);
        m_low += low;
        m_high += high;
        ++m_rows;
    }
    qint64 rows() const { return m_rows; }
    QString text() const {
        return QStringLiteral("%1%2").arg(m_high, 16, 16, QLatin1Char('0')).arg(m_low, 16, 16, QLatin1Char('0'));
    }
    bool operator==(const TableChecksum& other) const {
        return m_rows == other.m_rows && m_low == other.m_low && m_high == other.m_high;
    }

private:
    // Each value as its kind and its bytes: whole numbers as 64-bit integers,
    // other numbers as their double, text as its UTF-16 with its length.
    void appendCell(const QVariant& value) {
        if (value.isNull()) {
            m_row += 'n';
            return;
        }
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                appendWhole(value.toLongLong());
                return;
            case QMetaType::Double: {
                const double d = value.toDouble();
                if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) {
                    appendWhole(qint64(d));
                } else {
                    m_row += 'r';
                    m_row.append(reinterpret_cast<const char*>(&d), sizeof d);
                }
                return;
            }
            case QMetaType::QByteArray: {
                const auto* bytes = static_cast<const QByteArray*>(value.constData());
                appendSized('b', bytes->constData(), bytes->size());
                return;
            }
            case QMetaType::QString: {
                const auto* text = static_cast<const QString*>(value.constData());
                appendSized('s', reinterpret_cast<const char*>(text->constData()), text->size() * 2);
                return;
            }
            default: {
                const QString text = value.toString();
                appendSized('s', reinterpret_cast<const char*>(text.constData()), text.size() * 2);
                return;
            }
        }
    }
    void appendWhole(qint64 number) {
        m_row += 'i';
        m_row.append(reinterpret_cast<const char*>(&number), sizeof number);
    }
    void appendSized(char kind, const char* data, qsizetype size) {
        const qint64 length = size;
        m_row += kind;
        m_row.append(reinterpret_cast<const char*>(&length), sizeof length);
        m_row.append(data, size);
    }

    QByteArray m_row;
    qint64 m_rows = 0;
    quint64 m_low = 0;
    quint64 m_high = 0;
};

// The tables of the file with their columns and counters.
bool readFileTables(TDataModule5& db, std::vector<Table>* tables) {
    const SqlRows list = db.OpenSQL(QStringLiteral("select name, sql from sqlite_master where type='table'"
                                                   " and name not like 'sqlite\\_%' escape '\\' order by name"));
    const SqlRows counters = db.OpenSQL(QStringLiteral("select name, seq from sqlite_sequence"));
    if (!list.ok() || !counters.ok()) return false;
    for (const SqlRow row : list) {
        Table table;
        table.name = row.text(QStringLiteral("name"));
        const QString sql = row.text(QStringLiteral("sql")).toLower();
        const SqlRows columns = db.OpenSQL(QStringLiteral("pragma table_info(%1)").arg(table.name));
        if (!columns.ok()) return false;
        QStringList primaryKey;
        for (const SqlRow column : columns) {
            table.columns << column.text(QStringLiteral("name"));
            if (column.integer(QStringLiteral("pk")) > 0) primaryKey << column.text(QStringLiteral("name"));
        }
        table.key = sql.contains(QStringLiteral("without rowid")) ? primaryKey : QStringList{QStringLiteral("rowid")};
        if (sql.contains(QStringLiteral("autoincrement")) && primaryKey.size() == 1) {
            table.counter = primaryKey.first();
            for (const SqlRow counter : counters) {
                if (counter.text(QStringLiteral("name")).compare(table.name, Qt::CaseInsensitive) == 0)
                    table.counterLast = counter.integer(QStringLiteral("seq"));
            }
        }
        tables->push_back(table);
    }
    return true;
}

using RowsVisitor = std::function<bool(const SqlRows& rows, int firstColumn)>;

// Reads every row of table in pieces, never the whole table at once.
// The file is read in the order of its key, after the last key read; the
// server by ranges of its pages (its rows have no order of their own).
bool readInPieces(TDataModule5& db, const Table& table, const RowsVisitor& visit) {
    const QString columns = table.columns.join(QLatin1Char(','));
    if (db.engine() == DatabaseEngine::PostgreSQL) {
        const SqlRows size = db.OpenSQL(
            QStringLiteral("select pg_relation_size(cast(? as regclass)) / current_setting('block_size')::bigint"
                           " as pages"),
            {table.name});
        if (!size.ok()) return false;
        const qint64 pages = size.first().integer(QStringLiteral("pages"));
        const QString sql = QStringLiteral("select %1 from %2 where ctid >= cast(? as tid) and ctid < cast(? as tid)")
                                .arg(columns, table.name);
        for (qint64 page = 0; page < pages; page += kServerPagesPerRead) {
            const SqlRows rows = db.OpenSQL(sql, {QStringLiteral("(%1,0)").arg(page),
                                                  QStringLiteral("(%1,0)").arg(page + kServerPagesPerRead)});
            if (!rows.ok() || !visit(rows, 0)) return false;
        }
        return true;
    }
    const int keys = int(table.key.size());
    const int perRead = std::max(1, std::min(kRowsPerStatement, kValuesPerStatement / int(table.columns.size())));
    QStringList marks;
    for (int i = 0; i < keys; ++i) marks << QStringLiteral("?");
    const QString select =
        QStringLiteral("select %1, %2 from %3").arg(table.key.join(QLatin1Char(',')), columns, table.name);
    const QString order = QStringLiteral(" order by %1 limit %2").arg(table.key.join(QLatin1Char(','))).arg(perRead);
    const QString first = select + order;
    const QString next = select +
                         QStringLiteral(" where (%1) > (%2)")
                             .arg(table.key.join(QLatin1Char(',')), marks.join(QLatin1Char(','))) +
                         order;
    QVariantList after;
    for (;;) {
        const SqlRows rows = db.OpenSQL(after.isEmpty() ? first : next, after);
        if (!rows.ok() || !visit(rows, keys)) return false;
        if (rows.size() < perRead) return true;
        after = rows.values(rows.size() - 1).mid(0, keys);
    }
}

// A number goes to the server as its exact text, as every other value does:
// the server reads each value as the type of its column, and a statement
// whose values all arrive alike is prepared once for the whole table
// (the shortest text that gives back the very same double).
QVariant asSent(const QVariant& value) {
    if (value.typeId() != QMetaType::Double) return value;
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString insertStatement(const Table& table, int rows) {
    QStringList marks;
    for (int i = 0; i < table.columns.size(); ++i) marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i) values << row;
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(table.name, table.columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

Outcome failure(const QString& table, const QString& driverText) {
    return Outcome::dbError(QStringLiteral("%1：%2").arg(table, driverText));
}

// Copies the rows of one table and returns their checksum as read from the file.
Outcome copyRows(TDataModule5& source, TDataModule5& target, const Table& table, const CopyProgress& progress,
                 TableChecksum* checksum) {
    QString fullStatement;
    int fullRows = 0;
    QString targetError;
    qint64 lastReport = 0;
    const bool read = readInPieces(source, table, [&](const SqlRows& rows, int firstColumn) {
        if (rows.isEmpty()) return true;
        QVariantList values;
        values.reserve(rows.size() * table.columns.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantList& row = rows.values(i);
            checksum->add(row, firstColumn);
            for (int c = firstColumn; c < row.size(); ++c) values << asSent(row[c]);
        }
        // Every piece but the last is full: one statement text serves them all.
        if (fullStatement.isEmpty()) {
            fullRows = rows.size();
            fullStatement = insertStatement(table, fullRows);
        }
        const QString sql = rows.size() == fullRows ? fullStatement : insertStatement(table, rows.size());
        if (!target.RunSQL(sql, values)) {
            targetError = target.lastError();
            return false;
        }
        if (checksum->rows() - lastReport >= kProgressEvery) {
            lastReport = checksum->rows();
            progress(QStringLiteral("  %1：已复制 %2 行").arg(table.name).arg(lastReport));
        }
        return true;
    });
    if (!read) return targetError.isNull() ? Outcome::readError(source.lastError()) : failure(table.name, targetError);
    return Outcome::ok();
}

qint64 countRows(TDataModule5& db, const QString& table, bool* ok) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select count(*) as n from %1").arg(table));
    *ok = rows.ok();
    return rows.ok() ? rows.first().integer(QStringLiteral("n")) : 0;
}

// The server's counter continues after the last number the file handed out,
// not only after the highest one left: a number whose row was deleted is
// never given again (an employee number names old commissions).
bool continueCounter(TDataModule5& target, const Table& table) {
    if (table.counter.isEmpty()) return true;
    if (!target.continueCounter(table.name, table.counter)) return false;
    if (target.engine() != DatabaseEngine::PostgreSQL) return true;
    const SqlRows highest =
        target.OpenSQL(QStringLiteral("select max(%1) as n from %2").arg(table.counter, table.name));
    if (!highest.ok()) return false;
    if (table.counterLast <= highest.first().integer(QStringLiteral("n"))) return true;
    return target
        .OpenSQL(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), cast(? as bigint)) as n"),
                 {table.name, table.counter, table.counterLast})
        .ok();
}

// Triggers that keep derived rows (the per-day sums) rest while rows are
// copied: those rows come from the file as they are.
bool setTriggers(TDataModule5& target, const std::vector<Table>& tables, bool enabled) {
    if (target.engine() != DatabaseEngine::PostgreSQL) return true;
    for (const Table& table : tables) {
        const QString sql = QStringLiteral("alter table %1 %2 trigger user")
                                .arg(table.name, enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
        if (!target.RunSQL(sql)) return false;
    }
    return true;
}

bool buildIndexes(TDataModule5& target, const QStringList& indexes, const CopyProgress& progress) {
    for (const QString& index : indexes) {
        if (!target.RunSQL(index)) return false;
    }
    if (!indexes.isEmpty()) progress(QStringLiteral("已重建 %1 个索引").arg(indexes.size()));
    return true;
}

}  // namespace

Outcome CopyDatabase(TDataModule5& source, TDataModule5& target, const CopyProgress& progress) {
    std::vector<Table> tables;
    if (!readFileTables(source, &tables)) return Outcome::readError(source.lastError());
    for (const Table& table : tables) {
        if (!target.tableExists(table.name))
            return Outcome::invalid(QStringLiteral("目标数据库中没有数据表 %1，无法复制。").arg(table.name));
    }
    QElapsedTimer clock;
    clock.start();
    // The file stays as it is while it is read: a till still working on it
    // waits instead of writing a sale that would not be copied.
    Transaction reading(source);
    if (!reading.active()) return Outcome::dbError(source.lastError());
    Transaction tx(target);
    QStringList names;
    for (const Table& table : tables) names << table.name;
    QStringList indexes;
    if (!tx.active() || !setTriggers(target, tables, false) ||
        (target.isServer() && !DropServerIndexes(target, names, &indexes)))
        return Outcome::dbError(target.lastError());
    for (const Table& table : tables) {
        if (!target.RunSQL(QStringLiteral("delete from %1").arg(table.name))) return failure(table.name, target.lastError());
    }

    std::vector<TableChecksum> checksums(tables.size());
    qint64 copied = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const Outcome rows = copyRows(source, target, tables[i], progress, &checksums[i]);
        if (!rows) return rows;
        if (!continueCounter(target, tables[i])) return failure(tables[i].name, target.lastError());
        copied += checksums[i].rows();
        progress(QStringLiteral("%1：%2 行").arg(tables[i].name).arg(checksums[i].rows()));
    }
    if (!setTriggers(target, tables, true) || !buildIndexes(target, indexes, progress))
        return Outcome::dbError(target.lastError());
    progress(QStringLiteral("已复制 %1 张表，%2 行（%3 秒），正在核对……")
                 .arg(tables.size())
                 .arg(copied)
                 .arg(clock.elapsed() / 1000.0, 0, 'f', 1));

    // Both sides are counted and summed again, each by its own engine.
    QStringList differences;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const Table& table = tables[i];
        bool sourceOk = false;
        bool targetOk = false;
        const qint64 inFile = countRows(source, table.name, &sourceOk);
        const qint64 onServer = countRows(target, table.name, &targetOk);
        if (!sourceOk) return Outcome::readError(source.lastError());
        if (!targetOk) return failure(table.name, target.lastError());
        TableChecksum written;
        if (!readInPieces(target, table, [&](const SqlRows& rows, int firstColumn) {
                for (int r = 0; r < rows.size(); ++r) written.add(rows.values(r), firstColumn);
                return true;
            })) {
            return failure(table.name, target.lastError());
        }
        if (inFile != onServer || inFile != checksums[i].rows() || !(written == checksums[i])) {
            differences << QStringLiteral("%1：源 %2 行（校验和 %3），目标 %4 行（校验和 %5）")
                               .arg(table.name)
                               .arg(inFile)
                               .arg(checksums[i].text())
                               .arg(onServer)
                               .arg(written.text());
        } else {
            progress(QStringLiteral("核对 %1：%2 行，校验和 %3，相同").arg(table.name).arg(onServer).arg(written.text()));
        }
    }
    if (!differences.isEmpty()) {
        return Outcome::invalid(QStringLiteral("复制后的数据与源数据不一致，复制已撤销：\n") +
                                differences.join(QLatin1Char('\n')));
    }
    if (!tx.commit()) return Outcome::dbError(target.lastError());
    // The server plans the first reports of the copy with statistics of its
    // rows, not before its own background analysis comes round to them.
    if (target.isServer()) target.RunSQL(QStringLiteral("analyze"));
    progress(QStringLiteral("复制完成：%1 张表，%2 行，行数与校验和全部相同（%3 秒）。")
                 .arg(tables.size())
                 .arg(copied)
                 .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    return Outcome::ok();
}

bool DropServerIndexes(TDataModule5& db, const QStringList& tables, QStringList* definitions) {
    const SqlRows indexes = db.OpenSQL(QStringLiteral(
        "select i.relname as name, t.relname as tablename, pg_get_indexdef(i.oid) as definition"
        " from pg_index x join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid"
        " where t.relnamespace = (select oid from pg_namespace where nspname = current_schema())"
        " and not exists (select 1 from pg_constraint c where c.conindid = x.indexrelid)"));
    if (!indexes.ok()) return false;
    for (const SqlRow index : indexes) {
        if (!tables.contains(index.text(QStringLiteral("tablename")), Qt::CaseInsensitive)) continue;
        if (!db.RunSQL(QStringLiteral("drop index %1").arg(index.text(QStringLiteral("name"))))) return false;
        definitions->append(index.text(QStringLiteral("definition")));
    }
    return true;
}

namespace {

// A database with member tables is never copied into: the next attempt needs a new one.
const QString kStartAfresh = QStringLiteral("请删除并重新创建这个数据库（dropdb、createdb）后再复制。");

}  // namespace

Outcome CopyToServer(const QString& dataDir, const QString& url, const CopyProgress& progress) {
    TDataModule5 source(dataDir);
    if (!source.open()) return Outcome::invalid(source.lastError());
    if (const Outcome current = UpgradeSchema(source); !current) return current;
    if (const Outcome made = InitServerDatabase(url); !made) {
        // Most often the tables an earlier, interrupted copy left behind.
        if (made.kind() == Outcome::Kind::Invalid && made.message() == QStringLiteral("数据库中已有会员数据表"))
            return Outcome::invalid(made.message() + QLatin1Char('\n') + kStartAfresh);
        return made;
    }
    TDataModule5 target(dataDir);
    target.setServer(url);
    const Outcome copied = target.open() ? CopyDatabase(source, target, progress) : Outcome::dbError(target.lastError());
    if (copied) return copied;
    // The tables just built stay, empty: a database with member tables is
    // never copied into, so the next attempt needs a new database.
    return Outcome::invalid(copied.displayText() +
                            QStringLiteral("\n服务器数据库中已建好数据表（只有新数据库的初始内容），没有复制任何数据。") +
                            kStartAfresh);
}
