/*
 * Copies an old Jet member database into this program's database, either a new local file or a
 * server, and either all of it lands or none of it does. ImportAccessToFile and
 * ImportAccessToServer open the old file through openOld, prepare the target and call ImportJet.
 * ImportJet runs an Importer inside one transaction. Its plan step matches old tables and columns
 * to target ones by name, ignoring case. SetAside then puts indexes and triggers away, and copy
 * streams each table's rows through convert into batched multi-row inserts while summing money
 * columns. SetAside rebuilds what it put away, the counters are continued, and prove recounts
 * everything before the commit.
 */
#include "db/jet_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/data_module.h"
#include "core/file_use.h"
#include "core/formatting.h"
#include "core/passwords.h"
#include "db/jet_file.h"
#include "db/day_sums.h"
#include "db/schema.h"
#include "db/server_copy.h"

namespace {

// Many rows per insert statement, as for a copy to a server (which takes at
// most 65535 bound values in one statement).
constexpr int kRowsPerStatement = 500;
// Bounds the values bound in one statement. copy takes min(500, 30000 / written columns) rows per
// statement: 80 columns give 375 rows, or 30000 values, well under the server's limit.
constexpr int kValuesPerStatement = 30000;
// report is called after every row but only passes on to the callback once at least this many rows
// have been copied since the last call, or when a table ends.
constexpr qint64 kProgressEvery = 2000;

// Tables this program keeps for itself: the layout's version, the file
// engine's counters, and the per-day sums its triggers keep (the tables the
// statements that make them afresh empty first).
QSet<QString> ownTables() {
    // The two fixed names are always own. The day-sum tables are found by stripping the "delete
    // from " prefix off the fill statements, so a statement "delete from xfrhz" adds "xfrhz". An
    // own table is never matched to an old table, and it is never listed as a created one.
    QSet<QString> own{QStringLiteral("xl_version"), QStringLiteral("sqlite_sequence")};
    const QString emptied = QStringLiteral("delete from ");
    for (const QString& statement : DaySumsFillSql())
        if (statement.startsWith(emptied)) own.insert(statement.mid(emptied.size()).trimmed().toLower());
    return own;
}

// Columns that hold a day, not a moment: written "yyyy-MM-dd" as the program
// writes them when the old value is at midnight.
const QSet<QString> kDayColumns{QStringLiteral("hyxx.csrq"),  QStringLiteral("hyxx.jrrq"),
                                QStringLiteral("hyczk.khrq"), QStringLiteral("hyczk.jzrq"),
                                QStringLiteral("hyzkk.khrq"), QStringLiteral("hyzkk.jzrq"),
                                QStringLiteral("tx.lrrq")};

// The figures whose sums prove that nothing of the money was lost: balances
// and uses left, points, amounts paid, sales and their payment parts.
const QHash<QString, QStringList> kCheckedSums{
    {QStringLiteral("hyxx"), {QStringLiteral("knje"), QStringLiteral("hyjf"), QStringLiteral("hyje")}},
    {QStringLiteral("hyczk"), {QStringLiteral("dqje"), QStringLiteral("ljje")}},
    {QStringLiteral("hyzkk"), {QStringLiteral("jf"), QStringLiteral("ljje")}},
    {QStringLiteral("hyjf"),
     {QStringLiteral("jfje"), QStringLiteral("yhje"), QStringLiteral("sjjf"), QStringLiteral("xj"),
      QStringLiteral("czk"), QStringLiteral("xyk"), QStringLiteral("djq")}},
    {QStringLiteral("xfxx"),
     {QStringLiteral("xfje"), QStringLiteral("dzhje"), QStringLiteral("sdjf"), QStringLiteral("xj"),
      QStringLiteral("czk"), QStringLiteral("xyk"), QStringLiteral("djq")}},
    {QStringLiteral("xfsp"), {QStringLiteral("sl"), QStringLiteral("hjje")}},
    {QStringLiteral("dhspjl"), {QStringLiteral("dhjf")}},
};

// Values that identify a row where this program keeps them unique.
const QHash<QString, QString> kUniqueColumns{{QStringLiteral("hyxx"), QStringLiteral("hykh")},
                                             {QStringLiteral("xfxx"), QStringLiteral("id")}};

// The kind of value a target column takes, judged by kindOf from its declared type text; convert
// chooses its branch by it.
enum class Kind { Text, Real, Integer, Blob };

// notNull is set from is_nullable "NO" on the server, and from a primary key or notnull flag in
// the file.
struct TargetColumn {
    QString name;
    Kind kind = Kind::Text;
    bool notNull = false;
};

// A counter is a column whose default starts with "nextval(" on the server, or a key column of a
// file table whose create statement mentions autoincrement. An empty counter makes continueCounter
// do nothing.
struct TargetTable {
    QString name;
    QList<TargetColumn> columns;
    QString counter;  // the column numbered by the database, if any
};

// One old table and where its columns go.
struct Mapping {
    const JetTable* old = nullptr;
    TargetTable target;
    // sources, written and dayColumn run in step, so position i pairs target column written[i]
    // with old column sources[i]. checkedAt, uniqueAt and passwordAt are positions in written, and
    // -1 means none.
    QList<int> sources;           // old column of each target column written
    QList<TargetColumn> written;  // the target columns written
    QList<bool> dayColumn;        // of each written column: it holds a day
    int passwordAt = -1;          // the operator password, in written
    QStringList checked;          // money columns summed on both sides
    QList<int> checkedAt;         // their place in written
    int uniqueAt = -1;            // the column kept unique, in written
    // Counted in plan, before copy deletes anything. copy reads it to note a kept table, and prove
    // expects it as the count of a table the old file has empty.
    qint64 startingRows = 0;      // rows the new database started with
};

// Substring tests run in this order, so "integer", "bigint" and "smallint" give Integer and
// "double precision" or "numeric(12,2)" give Real. "bytea" gives Blob. "varchar", "timestamp" or
// an empty declared type fall through to Text.
Kind kindOf(QString type) {
    type = type.toLower();
    if (type.contains(QLatin1String("int"))) return Kind::Integer;
    if (type.contains(QLatin1String("real")) || type.contains(QLatin1String("double")) ||
        type.contains(QLatin1String("numeric")) || type.contains(QLatin1String("float")))
        return Kind::Real;
    if (type.contains(QLatin1String("blob")) || type.contains(QLatin1String("bytea"))) return Kind::Blob;
    return Kind::Text;
}

bool readTargetTables(TDataModule5& db, QList<TargetTable>* tables) {
    // information_schema serves the server: one row per column, with a nextval default marking the
    // counter.
    if (db.isServer()) {
        const SqlRows columns = db.OpenSQL(QStringLiteral(
            "select table_name, column_name, data_type, is_nullable, column_default from information_schema.columns"
            " where table_schema = current_schema() order by table_name, ordinal_position"));
        if (!columns.ok()) return false;
        for (const SqlRow column : columns) {
            const QString table = column.text(QStringLiteral("table_name"));
            // Rows come ordered by table name, so a new TargetTable starts whenever the name
            // changes from the last row's.
            if (tables->isEmpty() || tables->last().name != table) tables->append({table, {}, {}});
            const QString name = column.text(QStringLiteral("column_name"));
            tables->last().columns.append({name, kindOf(column.text(QStringLiteral("data_type"))),
                                           column.text(QStringLiteral("is_nullable")) == QLatin1String("NO")});
            if (column.text(QStringLiteral("column_default")).startsWith(QLatin1String("nextval(")))
                tables->last().counter = name;
        }
        return true;
    }
    // On the file, each table's create statement is read for autoincrement, then its columns are
    // read through table_info.
    const SqlRows list = db.OpenSQL(QStringLiteral("select name, sql from sqlite_master where type='table' order by name"));
    if (!list.ok()) return false;
    for (const SqlRow row : list) {
        TargetTable table{row.text(QStringLiteral("name")), {}, {}};
        // The test looks at the whole create statement, so any key column of such a table becomes
        // its counter, the last one when there are several.
        const bool counted = row.text(QStringLiteral("sql")).contains(QLatin1String("autoincrement"), Qt::CaseInsensitive);
        const SqlRows columns = db.OpenSQL(QStringLiteral("pragma table_info(%1)").arg(table.name));
        if (!columns.ok()) return false;
        for (const SqlRow column : columns) {
            const QString name = column.text(QStringLiteral("name"));
            // A primary key column counts as not null even when it is not declared so.
            const bool key = column.integer(QStringLiteral("pk")) > 0;
            table.columns.append({name, kindOf(column.text(QStringLiteral("type"))),
                                  key || column.integer(QStringLiteral("notnull")) != 0});
            if (key && counted) table.counter = name;
        }
        tables->append(table);
    }
    return true;
}

// --- values ------------------------------------------------------------------

struct Converted {
    QVariant value;
    QString problem;  // why the value does not fit, empty when it does
};

// An invalid value with the reason. copy turns any non-empty problem into a refusal of the whole
// import.
Converted misfit(const QString& problem) {
    return {QVariant(), problem};
}

// Binary data is reported by its byte count alone; anything else is shown by its text in corner
// brackets.
QString shown(const QVariant& value) {
    if (value.typeId() == QMetaType::QByteArray) return QStringLiteral("%1 字节的二进制数据").arg(value.toByteArray().size());
    return QStringLiteral("「%1」").arg(value.toString());
}

// The empty flag sets blank text, which the callers store as NULL, apart from text that is no
// number. A bool gives 1 or 0, and a double only when finite. Text goes through ParseNumber after
// trimming, and any other type, such as a date or bytes, gives nothing.
std::optional<double> numberIn(const QVariant& value, bool* empty) {
    *empty = false;
    switch (value.typeId()) {
        case QMetaType::Bool: return value.toBool() ? 1.0 : 0.0;
        case QMetaType::LongLong: return double(value.toLongLong());
        case QMetaType::Double: {
            const double number = value.toDouble();
            return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
        }
        case QMetaType::QString: {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) {
                *empty = true;
                return std::nullopt;
            }
            return ParseNumber(text);
        }
        default: return std::nullopt;
    }
}

// A value that stands for a date and time, as this program writes it.
Converted dateText(const QDateTime& moment, bool dayColumn) {
    // A value in a day column drops its time only when that time is exactly midnight. So
    // 2001-05-03 00:00:00 becomes "2001-05-03", but 2001-05-03 08:30:00 keeps its time even there.
    const QDateTime utc = moment.toUTC();
    if (dayColumn && utc.time() == QTime(0, 0)) return {utc.date().toString(QStringLiteral("yyyy-MM-dd")), {}};
    return {utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), {}};
}

// Turns one old value into what the target column takes, or gives the reason it cannot.
Converted convert(const QVariant& value, JetType from, const TargetColumn& to, bool dayColumn) {
    // NULL stays NULL with no problem. copy refuses it afterwards only when the column is notNull.
    if (!value.isValid() || value.isNull()) return {};
    // A day number Jet cannot show: a damaged or mistyped date.
    if (from == JetType::DateTime && value.typeId() == QMetaType::Double)
        return misfit(QStringLiteral("日期超出范围（日期数值 %1）").arg(FormatNumber(value.toDouble())));
    // JetRow hands a date outside Jet's range back as a double, so the check above catches it
    // before any kind is chosen.
    switch (to.kind) {
        case Kind::Text:
            switch (value.typeId()) {
                case QMetaType::QString: return {value, {}};
                case QMetaType::QDateTime: return dateText(value.toDateTime(), dayColumn);
                case QMetaType::Bool: return {value.toBool() ? QStringLiteral("1") : QStringLiteral("0"), {}};
                case QMetaType::LongLong: return {QString::number(value.toLongLong()), {}};
                case QMetaType::Double: {
                    const double number = value.toDouble();
                    if (!std::isfinite(number)) return misfit(QStringLiteral("不是有效的数字"));
                    // A whole number (a time stamp kept as a number) keeps every digit.
                    if (number == std::trunc(number) && std::fabs(number) < 1e18)
                        return {QString::number(number, 'f', 0), {}};
                    return {FormatNumber(number), {}};
                }
                default: return misfit(QStringLiteral("%1不能放入文字列").arg(shown(value)));
            }
        case Kind::Real: {
            if (value.typeId() == QMetaType::QDateTime) return misfit(QStringLiteral("日期不能放入数字列"));
            bool empty = false;
            const std::optional<double> number = numberIn(value, &empty);
            if (empty) return {};
            if (!number) return misfit(QStringLiteral("%1不是数字").arg(shown(value)));
            // Bools, whole numbers and numeric text all end up as doubles passed through
            // NormalizeMoney.
            return {NormalizeMoney(*number), {}};
        }
        case Kind::Integer: {
            if (value.typeId() == QMetaType::QDateTime) return misfit(QStringLiteral("日期不能放入整数列"));
            // The words true and false, trimmed and in any case, give 1 and 0 before any attempt
            // to read a number.
            if (value.typeId() == QMetaType::QString) {
                const QString word = value.toString().trimmed().toLower();
                if (word == QLatin1String("true")) return {qint64(1), {}};
                if (word == QLatin1String("false")) return {qint64(0), {}};
            }
            bool empty = false;
            const std::optional<double> number = numberIn(value, &empty);
            if (empty) return {};
            // Only whole numbers up to 9e15 pass, a range where a double holds every integer
            // exactly. "3.0" gives 3, while "2.5" is refused.
            if (!number || *number != std::trunc(*number) || std::fabs(*number) > 9e15)
                return misfit(QStringLiteral("%1不是整数").arg(shown(value)));
            return {qint64(*number), {}};
        }
        case Kind::Blob:
            if (value.typeId() != QMetaType::QByteArray)
                return misfit(QStringLiteral("%1不是图片或二进制数据").arg(shown(value)));
            // Only bytes go into a blob column. JetOlePicture takes off Access's OLE wrapper when
            // a known picture is inside and otherwise returns the bytes as stored.
            return {JetOlePicture(value.toByteArray()), {}};
    }
    return {};
}

// A money figure in millionths, as both sides sum it: the old side from the
// value as stored (a currency exactly), the new side from the stored double.
qint64 micros(const JetRow& row, int column, JetType type) {
    const QVariant value = row.value(column);
    if (!value.isValid() || value.isNull()) return 0;
    if (type == JetType::Currency) return row.currencyUnits(column) * 100;
    bool empty = false;
    const std::optional<double> number = numberIn(value, &empty);
    return number ? std::llround(*number * 1e6) : 0;
}

// Turns millionths back into units for the proof's table.
QString microsText(qint64 micros) {
    return FormatNumber(double(micros) / 1e6);
}

// --- the target's triggers and indexes -----------------------------------

// Indexes are built once from all rows and the per-day sums summed once,
// instead of both being kept up to date row by row: on the file they are
// dropped and made again from their own statements, on the server the
// triggers rest and the indexes are dropped, in the same transaction.
class SetAside final {
public:
    // run calls begin before the first copy and end after the last, both inside the import's one
    // transaction.
    explicit SetAside(TDataModule5& db) : m_db(db) {}

    bool begin(const QStringList& tables) {
        m_tables = tables;
        if (!m_db.isServer()) {
            // Only objects with a create statement are taken, since SQLite gives the indexes of
            // unique constraints none. Those indexes stay, while each index or trigger taken is
            // dropped and its statement kept for end.
            const SqlRows objects = m_db.OpenSQL(QStringLiteral(
                "select type, name, sql from sqlite_master where type in ('index','trigger') and sql is not null"));
            if (!objects.ok()) return false;
            for (const SqlRow object : objects) {
                const bool index = object.text(QStringLiteral("type")) == QLatin1String("index");
                (index ? m_indexes : m_triggers) << object.text(QStringLiteral("sql"));
                if (!m_db.RunSQL(QStringLiteral("drop %1 %2").arg(object.text(QStringLiteral("type")),
                                                                 object.text(QStringLiteral("name")))))
                    return false;
            }
            return true;
        }
        // On the server, only user triggers are disabled per written table. The index statements
        // DropServerIndexes collects into m_indexes are run again by end.
        for (const QString& table : tables) {
            if (!m_db.RunSQL(QStringLiteral("alter table %1 disable trigger user").arg(table))) return false;
        }
        return DropServerIndexes(m_db, tables, &m_indexes);
    }

    // Indexes come back first. The day sums are then made afresh from all copied rows while no
    // trigger is back, and only after that are the triggers recreated (file) or enabled again
    // (server) to keep the sums from then on.
    bool end() {
        for (const QString& index : std::as_const(m_indexes))
            if (!m_db.RunSQL(index)) return false;
        if (!FillDaySums(m_db, AllDaySums())) return false;
        for (const QString& trigger : std::as_const(m_triggers))
            if (!m_db.RunSQL(trigger)) return false;
        if (m_db.isServer()) {
            for (const QString& table : std::as_const(m_tables))
                if (!m_db.RunSQL(QStringLiteral("alter table %1 enable trigger user").arg(table))) return false;
        }
        return true;
    }

private:
    TDataModule5& m_db;
    QStringList m_tables;
    QStringList m_indexes;
    QStringList m_triggers;
};

// --- the import ----------------------------------------------------------------

struct OldSums {
    // Counts and sums of one old table, in millionths. sums runs in step with its mapping's
    // checked columns.
    qint64 rows = 0;
    QList<qint64> sums;
};

// Used once per import: run calls plan, then copy for each mapping, then prove. The members keep
// what each step hands to the next and to the summary.
class Importer final {
public:
    Importer(JetFile& old, TDataModule5& db, const ImportProgress& progress)
        : m_old(old), m_db(db), m_progress(progress) {}

    Outcome run(QString* summary);

private:
    Outcome plan();
    Outcome copy(Mapping& mapping, OldSums* sums);
    Outcome insert(const Mapping& mapping, int rows, const QVariantList& values);
    bool continueCounter(const Mapping& mapping);
    Outcome prove(QStringList* lines);
    bool report(const QString& table, bool tableDone);

    JetFile& m_old;
    TDataModule5& m_db;
    const ImportProgress& m_progress;
    QList<Mapping> m_mappings;
    std::vector<OldSums> m_sums;
    QStringList m_skippedTables;
    QStringList m_skippedColumns;
    QStringList m_createdTables;
    QStringList m_keptStartingRows;
    int m_hashed = 0;
    // m_done counts rows copied in all tables, and m_total is the sum of the mapped old tables'
    // rows, as the progress shows them.
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_lastReport = 0;
    // The text of the last insert, reused as long as the table and row count stay the same.
    QString m_fullStatement;
    QString m_fullStatementTable;
    int m_fullStatementRows = 0;
};

// Returned when the progress callback says stop. The transaction is then never committed, so
// nothing stays written.
Outcome cancelled() {
    return Outcome::invalid(QStringLiteral("导入已取消，没有写入任何数据。"));
}

// The old file must hold the members: a Jet file of anything else is refused
// before anything is made for it.
Outcome requireMembers(const JetFile& old) {
    // The lookup ignores case. When it fails, the message lists every table the file holds, or 无
    // when it holds none.
    if (old.table(QStringLiteral("hyxx"))) return Outcome::ok();
    QStringList names;
    for (const JetTable& table : old.tables()) names << table.name;
    return Outcome::invalid(QStringLiteral("这个文件不是旧程序的会员数据库：其中没有会员表 hyxx（文件中的表：%1）。"
                                           "没有导入任何数据。")
                                .arg(names.isEmpty() ? QStringLiteral("无") : names.join(QStringLiteral("、"))));
}

Outcome Importer::plan() {
    // Decides which old tables and columns go where, and refuses a target that already holds
    // members or sales.
    if (Outcome members = requireMembers(m_old); !members) return members;
    QList<TargetTable> targets;
    if (!readTargetTables(m_db, &targets)) return Outcome::readError(m_db.lastError());
    const QSet<QString> own = ownTables();
    QSet<QString> matched;
    // An old table that matches no target table, or only one of this program's own, is skipped and
    // listed in the summary.
    for (const JetTable& old : m_old.tables()) {
        const auto target = std::find_if(targets.begin(), targets.end(), [&](const TargetTable& t) {
            return t.name.compare(old.name, Qt::CaseInsensitive) == 0 && !own.contains(t.name.toLower());
        });
        if (target == targets.end()) {
            m_skippedTables << old.name;
            continue;
        }
        Mapping mapping;
        mapping.old = &old;
        mapping.target = *target;
        const QString table = target->name.toLower();
        // Columns are matched ignoring case, and an old column with no target column is skipped
        // and listed.
        for (int i = 0; i < old.columns.size(); ++i) {
            const auto column = std::find_if(target->columns.begin(), target->columns.end(), [&](const TargetColumn& c) {
                return c.name.compare(old.columns[i].name, Qt::CaseInsensitive) == 0;
            });
            if (column == target->columns.end()) {
                m_skippedColumns << old.name + QLatin1Char('.') + old.columns[i].name;
                continue;
            }
            // A second old column whose name differs only in case maps to a target column already
            // written, so it is passed over to keep each target column written once.
            if (std::any_of(mapping.written.begin(), mapping.written.end(),
                            [&](const TargetColumn& c) { return c.name == column->name; }))
                continue;
            const QString name = column->name.toLower();
            // Checked, unique and password columns are recognised by lower-case table and column
            // names.
            if (kCheckedSums.value(table).contains(name)) {
                mapping.checked << name;
                mapping.checkedAt << int(mapping.written.size());
            }
            if (kUniqueColumns.value(table) == name) mapping.uniqueAt = int(mapping.written.size());
            if (table == QLatin1String("gly") && name == QLatin1String("mm"))
                mapping.passwordAt = int(mapping.written.size());
            mapping.dayColumn << kDayColumns.contains(table + QLatin1Char('.') + name);
            mapping.sources << i;
            mapping.written << *column;
        }
        // A table none of whose columns this program knows is no table of its own.
        if (mapping.written.isEmpty()) {
            m_skippedTables << old.name;
            continue;
        }
        // The target's own rows are counted now, before copy deletes anything.
        const SqlRows rows = m_db.OpenSQL(QStringLiteral("select count(*) as n from %1").arg(target->name));
        if (!rows.ok()) return Outcome::readError(m_db.lastError());
        mapping.startingRows = rows.first().integer(QStringLiteral("n"));
        m_total += old.rows;
        matched.insert(table);
        m_mappings << mapping;
    }
    // A target table matched by no old table keeps the new database's initial contents, and the
    // summary names it.
    for (const TargetTable& target : targets) {
        const QString name = target.name.toLower();
        if (!matched.contains(name) && !own.contains(name)) m_createdTables << target.name;
    }
    // Runs inside run's transaction and before anything is set aside, so a target already holding
    // members or sales is left untouched.
    const SqlRows sales = m_db.OpenSQL(QStringLiteral("select (select count(*) from hyxx) + (select count(*) from xfxx) as n"));
    if (!sales.ok()) return Outcome::readError(m_db.lastError());
    if (sales.first().integer(QStringLiteral("n")) > 0)
        return Outcome::invalid(QStringLiteral("目标数据库中已有会员或消费记录，导入只能放进新建的空数据库。"
                                               "没有导入任何数据。"));
    return Outcome::ok();
}

// With no callback the copy just goes on. Within a table a call is skipped until 2000 rows have
// passed: with m_lastReport at 0, m_done 1999 passes silently and 2000 reports. A false answer
// from the callback means cancel.
bool Importer::report(const QString& table, bool tableDone) {
    if (!m_progress) return true;
    if (!tableDone && m_done - m_lastReport < kProgressEvery) return true;
    m_lastReport = m_done;
    return m_progress({m_done, m_total, table, tableDone});
}

// Three written columns and two rows give "insert into t (a,b,c) values (?,?,?),(?,?,?)". The
// values are bound row after row, in the order copy appends them.
QString insertStatement(const Mapping& mapping, int rows) {
    QStringList names;
    QStringList marks;
    for (const TargetColumn& column : mapping.written) {
        names << column.name;
        marks << QStringLiteral("?");
    }
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i) values << row;
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(mapping.target.name, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

Outcome Importer::insert(const Mapping& mapping, int rows, const QVariantList& values) {
    // Nothing is sent for zero rows: a table that ended on a full batch, or an empty one.
    if (rows == 0) return Outcome::ok();
    // Every statement but a table's last is full: its text is made once.
    if (m_fullStatementRows != rows || m_fullStatementTable != mapping.target.name) {
        m_fullStatement = insertStatement(mapping, rows);
        m_fullStatementRows = rows;
        m_fullStatementTable = mapping.target.name;
    }
    // A failed insert names the target table, and copy stops reading at once.
    if (!m_db.RunSQL(m_fullStatement, values))
        return Outcome::dbError(QStringLiteral("%1：%2").arg(mapping.target.name, m_db.lastError()));
    return Outcome::ok();
}

Outcome Importer::copy(Mapping& mapping, OldSums* sums) {
    const JetTable& old = *mapping.old;
    const QString table = mapping.target.name.toLower();
    // One running sum per checked column, starting at zero.
    sums->sums = QList<qint64>(mapping.checked.size(), 0);
    // The target's rows give way only when the old table has rows. An empty old table leaves the
    // initial contents, which the summary reports.
    if (old.rows > 0 && !m_db.RunSQL(QStringLiteral("delete from %1").arg(mapping.target.name)))
        return Outcome::dbError(m_db.lastError());
    if (old.rows == 0 && mapping.startingRows > 0) m_keptStartingRows << mapping.target.name;

    // With 12 columns, 30000/12 = 2500 is capped at 500 rows per statement, and 100 columns give
    // 300. The floor of 1 covers a table wider than 30000 columns.
    const int perStatement =
        std::max(1, std::min(kRowsPerStatement, kValuesPerStatement / int(mapping.written.size())));
    QVariantList values;
    int pending = 0;
    Outcome failed = Outcome::ok();
    const bool server = m_db.isServer();
    // Each key's text maps to the 1-based row of its first occurrence, and every repeat is
    // gathered, so one message names them all.
    QHash<QString, qint64> seen;  // unique values and their first row
    QStringList duplicates;
    bool cancel = false;
    // The visitor returns false to stop the read. failed and cancel then tell copy which kind of
    // stop it was.
    const bool read = m_old.readRows(old, [&](const JetRow& row) {
        // The running count doubles as the 1-based row number that messages name.
        ++sums->rows;
        for (int i = 0; i < mapping.written.size(); ++i) {
            const TargetColumn& column = mapping.written[i];
            const int source = mapping.sources[i];
            const JetType type = old.columns[source].type;
            Converted converted = convert(row.value(source), type, column, mapping.dayColumn[i]);
            // Only a value that converted is hashed, and m_hashed counts the hashed passwords for
            // the summary.
            if (i == mapping.passwordAt && converted.problem.isEmpty()) {
                // The old program kept operator passwords in plain text; here
                // they are hashed like every other, and never shown.
                converted.value = HashPassword(converted.value.toString());
                ++m_hashed;
            }
            // A NULL bound for a notNull column is refused here, naming the row, rather than left
            // for the insert to fail.
            if (converted.problem.isEmpty() && converted.value.isNull() && column.notNull)
                converted.problem = QStringLiteral("不能为空");
            if (!converted.problem.isEmpty()) {
                failed = Outcome::invalid(
                    QStringLiteral("旧数据库表 %1 第 %2 行的列 %3：%4。\n请在旧程序中改正这个值后再导入；没有导入任何数据。")
                        .arg(old.name)
                        .arg(sums->rows)
                        .arg(old.columns[source].name, converted.problem));
                return false;
            }
            // A number goes to the server as its exact text, as every other
            // value does: a statement whose values all arrive alike is
            // prepared once for the whole table, wherever NULLs fall.
            if (server && converted.value.typeId() == QMetaType::Double)
                converted.value = QString::number(converted.value.toDouble(), 'g', QLocale::FloatingPointShortest);
            values << converted.value;
        }
        // values holds the whole pending batch row after row, so the current row starts this many
        // values from its front.
        const int firstValue = int(values.size() - mapping.written.size());
        // Sums come from the old row as read, not from the converted values, so the proof compares
        // the old file with what the database stored.
        for (int s = 0; s < mapping.checked.size(); ++s) {
            const int source = mapping.sources[mapping.checkedAt[s]];
            sums->sums[s] += micros(row, source, old.columns[source].type);
        }
        // Keys are compared as converted text. "A01" on rows 3 and 7 is listed as 「A01」（第 3 行与第 7
        // 行）.
        if (mapping.uniqueAt >= 0) {
            const QString key = values[firstValue + mapping.uniqueAt].toString();
            const auto first = seen.constFind(key);
            if (first != seen.constEnd()) {
                duplicates << QStringLiteral("「%1」（第 %2 行与第 %3 行）").arg(key).arg(first.value()).arg(sums->rows);
            } else {
                seen.insert(key, sums->rows);
            }
        }
        // A full batch goes out as soon as it fills, and a failed insert stops the read.
        if (++pending == perStatement) {
            failed = insert(mapping, pending, values);
            values.clear();
            pending = 0;
            if (!failed) return false;
        }
        ++m_done;
        if (!report(old.name, false)) {
            cancel = true;
            return false;
        }
        return true;
    });
    // Checked in order: a cancel, then a conversion or insert failure, then a file the library
    // could not read, then the last partial batch. Duplicates are refused only after every row is
    // in, and the transaction discards those rows with the rest.
    if (cancel) return cancelled();
    if (!failed) return failed;
    if (!read) return Outcome::invalid(m_old.error() + QStringLiteral("没有导入任何数据。"));
    if (const Outcome last = insert(mapping, pending, values); !last) return last;
    if (!duplicates.isEmpty()) {
        const bool members = table == QLatin1String("hyxx");
        return Outcome::invalid(
            QStringLiteral("旧数据库表 %1 中%2重复：%3。\n本程序中每个%2只能用一次。请在旧程序中把重复的%4后再导入；"
                           "没有导入任何数据。")
                .arg(old.name, members ? QStringLiteral("会员卡号") : QStringLiteral("消费单号"),
                     duplicates.join(QStringLiteral("、")),
                     members ? QStringLiteral("会员改用新的卡号（或删除多余的一个）")
                             : QStringLiteral("消费记录删除或改正单号")));
    }
    // One report per finished table, even within the 2000-row gap.
    if (!report(old.name, true)) return cancelled();
    return Outcome::ok();
}

// The counter goes on after the last number the old file handed out, not
// only after the highest one left: a number whose row was deleted is never
// given again. Employee numbers also pass every number commissions name.
bool Importer::continueCounter(const Mapping& mapping) {
    // Old lastAutoNumber 120 with highest id 97 left sets the counter to 120, so the next row gets
    // 121.
    const QString column = mapping.target.counter;
    if (column.isEmpty()) return true;
    const QString table = mapping.target.name;
    QString highestSql = QStringLiteral("select coalesce(max(%1),0) as n from %2").arg(column, table);
    // Employee numbers must also pass every yg named in ygtc and tempygtc, read as integers, so a
    // new employee never takes one of them.
    if (table.compare(QLatin1String("ygxx"), Qt::CaseInsensitive) == 0) {
        highestSql = QStringLiteral(
            "select max(n) as n from (select coalesce(max(id),0) as n from ygxx union all"
            " select coalesce(max(cast(yg as integer)),0) from ygtc union all"
            " select coalesce(max(cast(yg as integer)),0) from tempygtc) as numbers");
    }
    const SqlRows highest = m_db.OpenSQL(highestSql);
    if (!highest.ok()) return false;
    const qint64 last = std::max(highest.first().integer(QStringLiteral("n")), mapping.old->lastAutoNumber);
    if (m_db.isServer()) {
        // Nothing is set for a table with no number yet, since setval would refuse 0 for a
        // sequence starting at 1.
        if (last <= 0) return true;
        return m_db
            .OpenSQL(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), cast(? as bigint)) as n"),
                     {table, column, last})
            .ok();
    }
    // The table's sequence row is replaced, and autoincrement then hands out seq+1.
    return m_db.RunSQL(QStringLiteral("delete from sqlite_sequence where name=?"), {table}) &&
           m_db.RunSQL(QStringLiteral("insert into sqlite_sequence (name,seq) values (?,?)"), {table, last});
}

// Counts and sums every table again, on the new side by its own engine, and
// sets them beside the old file's.
Outcome Importer::prove(QStringList* lines) {
    // Collects each table's counts and sums, and collects every line that differs.
    QStringList differences;
    // Padded by hand: a Chinese character takes two columns of the console.
    *lines << QStringLiteral("表") + QString(18, QLatin1Char(' ')) + QStringLiteral("旧文件") +
                  QString(6, QLatin1Char(' ')) + QStringLiteral("新数据库");
    for (int m = 0; m < m_mappings.size(); ++m) {
        const Mapping& mapping = m_mappings[m];
        const OldSums& old = m_sums[m];
        QStringList selects{QStringLiteral("count(*) as n")};
        for (const QString& column : mapping.checked)
            selects << QStringLiteral("sum(cast(round(%1*1000000) as bigint)) as %1").arg(column);
        const SqlRows now =
            m_db.OpenSQL(QStringLiteral("select %1 from %2").arg(selects.join(QStringLiteral(", ")), mapping.target.name));
        if (!now.ok()) return Outcome::readError(m_db.lastError());
        // A table the old file has without rows keeps the starting rows.
        const qint64 expected = old.rows > 0 ? old.rows : mapping.startingRows;
        const qint64 rows = now.first().integer(QStringLiteral("n"));
        const QString name = mapping.target.name;
        // The name is padded on the right to 12, and both counts on the left to 12.
        QString line = QStringLiteral("%1  %2  %3").arg(name, -12).arg(old.rows, 12).arg(rows, 12);
        if (old.rows == 0 && rows > 0) line += QStringLiteral("（新数据库的初始内容）");
        if (rows != expected) {
            line += QStringLiteral("  不同");
            differences << line;
        }
        *lines << line;
        for (int s = 0; s < mapping.checked.size(); ++s) {
            const qint64 newSum = now.first().integer(mapping.checked[s]);
            // An empty old table is compared with itself, so initial contents never count as a
            // difference.
            const qint64 oldSum = old.rows > 0 ? old.sums[s] : newSum;
            QString sumLine = QStringLiteral("  %1  %2  %3")
                                  .arg(name + QLatin1Char('.') + mapping.checked[s], -12)
                                  .arg(microsText(oldSum), 12)
                                  .arg(microsText(newSum), 12);
            if (oldSum != newSum) {
                sumLine += QStringLiteral("  不同");
                differences << sumLine.trimmed();
            }
            *lines << sumLine;
        }
    }
    // Any difference refuses the whole import before the commit and lists every differing line.
    if (!differences.isEmpty()) {
        return Outcome::invalid(QStringLiteral("导入后的行数或金额与旧数据库不一致，导入已撤销，没有写入任何数据：\n") +
                                differences.join(QLatin1Char('\n')));
    }
    return Outcome::ok();
}

// Every early return below leaves the transaction uncommitted. The proof runs after the day sums
// and counters are in place, and only a proven import is committed.
Outcome Importer::run(QString* summary) {
    // Planned inside the write transaction: what decides that the target
    // may be filled (no members, no sales) stays true until the commit.
    Transaction tx(m_db);
    if (!tx.active()) return Outcome::dbError(m_db.lastError());
    if (Outcome planned = plan(); !planned) return planned;
    QStringList written;
    for (const Mapping& mapping : m_mappings) written << mapping.target.name;
    SetAside setAside(m_db);
    if (!setAside.begin(written)) return Outcome::dbError(m_db.lastError());
    // m_sums runs in step with m_mappings by index, as prove reads it.
    m_sums.resize(m_mappings.size());
    for (int m = 0; m < m_mappings.size(); ++m) {
        if (Outcome copied = copy(m_mappings[m], &m_sums[m]); !copied) return copied;
    }
    // The last steps take a while on years of sales: they are shown too.
    if (!report(QStringLiteral("索引与每日汇总"), true)) return cancelled();
    if (!setAside.end()) return Outcome::dbError(m_db.lastError());
    for (const Mapping& mapping : m_mappings) {
        if (!continueCounter(mapping)) return Outcome::dbError(m_db.lastError());
    }
    if (!report(QStringLiteral("核对行数与金额"), true)) return cancelled();
    QStringList lines;
    if (Outcome proven = prove(&lines); !proven) return proven;
    // The summary's skipped and created lists are added only once the commit succeeds.
    if (!tx.commit()) return Outcome::dbError(m_db.lastError());

    if (!m_skippedTables.isEmpty())
        lines << QStringLiteral("未导入的表（本程序不用）：") + m_skippedTables.join(QStringLiteral("、"));
    if (!m_skippedColumns.isEmpty())
        lines << QStringLiteral("未导入的列（本程序不用）：") + m_skippedColumns.join(QStringLiteral("、"));
    if (!m_createdTables.isEmpty())
        lines << QStringLiteral("旧文件中没有、按新数据库初始内容建立的表：") + m_createdTables.join(QStringLiteral("、"));
    if (!m_keptStartingRows.isEmpty())
        lines << QStringLiteral("旧文件中为空、保留新数据库初始内容的表：") + m_keptStartingRows.join(QStringLiteral("、"));
    if (m_hashed > 0) lines << QStringLiteral("操作员密码已加密保存：%1 个。").arg(m_hashed);
    // The total counts the rows copied from every mapped table.
    lines << QStringLiteral("导入完成：%1 张表，%2 行；行数与金额全部相同。").arg(m_mappings.size()).arg(m_done);
    if (summary) *summary = lines.join(QLatin1Char('\n'));
    return Outcome::ok();
}

// Opens the old file and refuses one that is no member database before
// anything is made for it.
Outcome openOld(JetFile& old, const QString& path) {
    // A missing path is named before JetFile is asked, and a file without hyxx is refused before
    // any target is made.
    if (!QFileInfo::exists(path)) return Outcome::invalid(QStringLiteral("找不到旧数据库文件：%1").arg(path));
    if (!old.open(path)) return Outcome::invalid(old.error() + QStringLiteral("没有导入任何数据。"));
    return requireMembers(old);
}

// Only a successful import gets the two paths put in front of its summary.
Outcome withSource(const QString& oldFile, const QString& target, Outcome outcome, QString* summary) {
    if (outcome && summary) {
        *summary = QStringLiteral("旧数据库：%1\n新数据库：%2\n").arg(QDir::toNativeSeparators(oldFile), target) + *summary;
    }
    return outcome;
}

}  // namespace

// Works on a target already opened. The callers decide where it lives and what happens to it on
// failure.
Outcome ImportJet(JetFile& old, TDataModule5& target, const ImportProgress& progress, QString* summary) {
    return Importer(old, target, progress).run(summary);
}

Outcome ImportAccessToFile(const QString& oldFile, const QString& dataDir, const ImportProgress& progress,
                           QString* summary) {
    JetFile old;
    if (Outcome opened = openOld(old, oldFile); !opened) return opened;
    const QString dir = QDir(dataDir).absolutePath();
    const QString path = QDir(dir).filePath(TDataModule5::databaseFileName());
    // An existing database is opened to check that it is empty. An empty one is replaced by the
    // rename at the end, while one holding members or sales is refused.
    if (QFileInfo::exists(path)) {
        // Only an empty database gives way; anything else is the shop's data.
        TDataModule5 existing(dir);
        if (!existing.open())
            return Outcome::invalid(QStringLiteral("数据文件夹中已有无法打开的 %1，导入不会覆盖它。").arg(path));
        const SqlRows held =
            existing.OpenSQL(QStringLiteral("select (select count(*) from hyxx) + (select count(*) from xfxx) as n"));
        if (!held.ok()) return Outcome::readError(existing.lastError());
        if (held.first().integer(QStringLiteral("n")) > 0)
            return Outcome::invalid(QStringLiteral("%1 中已有会员或消费记录，导入只能放进新建的空数据库。"
                                                   "没有导入任何数据。")
                                        .arg(QDir::toNativeSeparators(path)));
    }
    // Noted so a failure removes only a folder this call made.
    const bool madeFolder = !QFileInfo::exists(dir);
    if (madeFolder && !QDir().mkpath(dir))
        return Outcome::invalid(QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(dir)));
    // The import is built in a side file next to the target, and any side file left from before is
    // removed first.
    const QString sideName = TDataModule5::databaseFileName() + QStringLiteral(".import");
    const QString side = QDir(dir).filePath(sideName);
    QFile::remove(side);
    Outcome outcome = CreateDatabase(side);
    if (outcome) {
        TDataModule5 db(dir, sideName);
        outcome = db.open() ? ImportJet(old, db, progress, summary) : Outcome::dbError(db.lastError());
        // Closed before the rename, so the whole database file is in place when it moves.
        db.close();
        // The side file's use mark goes with it, whatever becomes of the file.
        QFile::remove(FileUseLock::lockPath(side));
    }
    if (outcome) {
        std::error_code error;
        // The rename puts the side file in the target's place, replacing an empty existing
        // database.
        std::filesystem::rename(QFile::encodeName(side).toStdString(), QFile::encodeName(path).toStdString(), error);
        if (error) outcome = Outcome::invalid(QStringLiteral("无法写入数据库文件：%1").arg(path));
    }
    // On any failure the side file and its journal go, and the folder too if this call made it; a
    // target file already there stays as it was.
    if (!outcome) {
        QFile::remove(side);
        QFile::remove(side + QStringLiteral("-journal"));
        if (madeFolder) QDir().rmdir(dir);
    }
    return withSource(oldFile, QDir::toNativeSeparators(path), outcome, summary);
}

Outcome ImportAccessToServer(const QString& oldFile, const QString& url, const ImportProgress& progress,
                             QString* summary) {
    JetFile old;
    if (Outcome opened = openOld(old, oldFile); !opened) return opened;
    TDataModule5 db(QDir::tempPath());
    db.setServer(url);
    // The server is opened once just to see whether hyxx exists. Tables are built only when it
    // does not.
    if (!db.openNew()) return Outcome::dbError(db.lastError());
    const bool built = db.tableExists(QStringLiteral("hyxx"));
    db.close();
    // The tables are built first in their own transaction; a failed import
    // leaves them as --init-db makes them, which a later import accepts.
    if (!built) {
        if (Outcome made = InitServerDatabase(url); !made) return made;
    }
    if (!db.open()) return Outcome::dbError(db.lastError());
    // The layout is brought up to date before the import checks and fills it.
    if (Outcome current = UpgradeSchema(db); !current) return current;
    const Outcome imported = ImportJet(old, db, progress, summary);
    // Statistics of the rows for the server's first plans (as after a copy).
    if (imported) db.RunSQL(QStringLiteral("analyze"));
    // The server is named in the summary by its display form from ServerUrlForDisplay.
    return withSource(oldFile, ServerUrlForDisplay(url), imported, summary);
}
