#include "core/data_module.h"

#include "core/pinyin_key.h"

#include <QAtomicInt>
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/formatting.h"
#include "core/network_module.h"
#include "core/server_connection.h"

namespace {

QAtomicInt g_connectionCounter;

// Statements kept prepared; a program runs far fewer distinct texts, the
// bound keeps a runaway caller from holding every statement it ever ran.
constexpr size_t kKeptStatements = 256;

// A restore holds the file for the moment it takes to put the new one in
// place; a program starting meanwhile waits this long for it.
constexpr int kRestoreWaitMs = 10000;

// How long a till whose connection broke during a commit tries to reach the
// server again (a restart takes a few seconds) before it says that whether
// the work was saved cannot be known.
constexpr int kReconnectWaitMs = 10000;

QString driverText(const QSqlError& error) {
    QString text = error.driverText();
    if (!error.databaseText().isEmpty() && error.databaseText() != text) {
        text = text.isEmpty() ? error.databaseText() : text + QStringLiteral(": ") + error.databaseText();
    }
    return text.isEmpty() ? error.text() : text;
}

int bindText(sqlite3_stmt* statement, int position, const QString& text) {
    if (text.isNull()) return sqlite3_bind_null(statement, position);
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Dates and times are stored as ISO text without the 'T'; yes/no as 0/1. A
// null string, date or byte array is stored as NULL, as Qt's driver did.
int bindValue(sqlite3_stmt* statement, int position, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            return sqlite3_bind_null(statement, position);
        case QMetaType::QString:
            return bindText(statement, position, *static_cast<const QString*>(value.constData()));
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            if (bytes->isNull()) return sqlite3_bind_null(statement, position);
            // The caller's list outlives the statement's use; the bindings are cleared after it.
            return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()),
                                     SQLITE_STATIC);
        }
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            return moment.isValid() ? bindText(statement, position, DateTimeText(moment))
                                    : sqlite3_bind_null(statement, position);
        }
        case QMetaType::QDate:
            return bindText(statement, position, DateText(value.toDate()));
        case QMetaType::Bool:
            return sqlite3_bind_int64(statement, position, value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return sqlite3_bind_int64(statement, position, value.toLongLong());
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            if (number <= qulonglong(std::numeric_limits<qint64>::max()))
                return sqlite3_bind_int64(statement, position, qint64(number));
            return bindText(statement, position, value.toString());
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement, position, value.toDouble());
        case QMetaType::QTime:
            if (!value.toTime().isValid()) return sqlite3_bind_null(statement, position);
            return bindText(statement, position, value.toString());
        default:
            if (value.isNull()) return sqlite3_bind_null(statement, position);
            return bindText(statement, position, value.toString());
    }
}

// Short texts that repeat down a column (sex, card kind and level, the
// operator, a day) are decoded once and shared by the rows: a long list then
// holds one string for each of them instead of one for each row.
class ColumnTexts final {
public:
    QString read(const char* utf8, int size) {
        if (m_off || size > kLongest) return QString::fromUtf8(utf8, size);
        for (Slot& slot : m_slots) {
            if (slot.size == size && std::memcmp(slot.bytes, utf8, size_t(size)) == 0) {
                ++m_hits;
                return slot.text;
            }
        }
        QString text = QString::fromUtf8(utf8, size);
        Slot& slot = m_slots[m_next++ % kSlots];
        slot.size = size;
        std::memcpy(slot.bytes, utf8, size_t(size));
        slot.text = text;
        // A column of values that hardly repeat (card numbers, phones) is not worth the comparisons.
        if (++m_misses >= 32 && m_hits < m_misses) m_off = true;
        return text;
    }

private:
    static constexpr int kLongest = 24;
    static constexpr int kSlots = 8;
    struct Slot {
        int size = -1;
        char bytes[kLongest];
        QString text;
    };
    Slot m_slots[kSlots];
    int m_next = 0;
    int m_hits = 0;
    int m_misses = 0;
    bool m_off = false;
};

// A cell by its storage class. NULL reads as a null string value, as it did
// through Qt's driver: valid, isNull(), text "".
// With texts, short repeated texts are shared.
QVariant cellValue(sqlite3_stmt* statement, int column, ColumnTexts* texts) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_NULL: {
            static const QVariant null{QMetaType::fromType<QString>()};
            return null;
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
        }
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const int size = sqlite3_column_bytes(statement, column);
            return QVariant(texts ? texts->read(text, size) : QString::fromUtf8(text, size));
        }
    }
}

std::shared_ptr<const SqlColumns> columnsOf(sqlite3_stmt* statement) {
    const int count = sqlite3_column_count(statement);
    QStringList names;
    names.reserve(count);
    // Qt's driver dropped the quotes of a quoted alias; names are looked up that way.
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i)).remove(u'"');
    return std::make_shared<const SqlColumns>(std::move(names));
}

// normalize_money(x) in SQL: NormalizeMoney for relative updates; NULL stays NULL.
void normalizeMoneyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_double(context, NormalizeMoney(sqlite3_value_double(arguments[0])));
}

// The collation "pinyin": texts in the order the grids sort them (ICU's
// Chinese collation), so that the engine can hand out a long list in that
// order a page at a time. Texts the collation takes as equal are told apart
// by their bytes: only equal texts compare equal, as on the server.
int pinyinCollation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    thread_local const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const int order = collator.compare(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                                       QString::fromUtf8(static_cast<const char*>(b), lengthB));
    if (order != 0) return order;
    const int bytes = std::memcmp(a, b, size_t(std::min(lengthA, lengthB)));
    return bytes != 0 ? bytes : lengthA - lengthB;
}

int reprepareCount(sqlite3_stmt* statement) {
    return sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
}

}  // namespace

// A statement kept prepared, with its column names.
struct TDataModule5::Statement {
    sqlite3_stmt* handle = nullptr;
    std::shared_ptr<const SqlColumns> columns;
    int prepares = 0;  // the engine's re-prepare count when the names were read

    explicit Statement(sqlite3_stmt* statement)
        : handle(statement), columns(columnsOf(statement)), prepares(reprepareCount(statement)) {}
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A change of the schema (a column added by an upgrade) makes the engine
    // prepare the statement again during a step; "select *" then has other columns.
    void refreshColumns() {
        const int now = reprepareCount(handle);
        if (now == prepares) return;
        columns = columnsOf(handle);
        prepares = now;
    }
};

// One use of a kept statement: binds the values and, whatever happens, resets
// it and clears its values afterwards, so that no read lock and no value of
// this call outlives it.
class TDataModule5::Use final {
public:
    explicit Use(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Use() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // An error text, or a null string when every value is bound.
    QString bind(const QVariantList& params) {
        const int expected = sqlite3_bind_parameter_count(m_statement);
        if (expected != params.size()) {
            return QStringLiteral("parameter count mismatch: %1 values for %2 placeholders")
                .arg(params.size())
                .arg(expected);
        }
        for (int i = 0; i < expected; ++i) {
            if (bindValue(m_statement, i + 1, params[i]) != SQLITE_OK)
                return QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
        }
        return {};
    }

private:
    sqlite3_stmt* m_statement;
};

bool NetworkInterfaceOnline() {
    const NetworkModule* network = LoadNetworkModule();
    return network && network->interfaceOnline();
}

TDataModule5::TDataModule5(const QString& appDir, const QString& fileName)
    : m_appDir(QDir::cleanPath(QDir(appDir).absolutePath()) + QLatin1Char('/')),
      m_fileName(fileName),
      m_connectionName(QStringLiteral("xinglan-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_onlineProbe(&NetworkInterfaceOnline) {}

TDataModule5::~TDataModule5() {
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TDataModule5::databasePath() const {
    return isServer() ? ServerUrlForDisplay(m_serverUrl) : m_appDir + m_fileName;
}

void TDataModule5::setServer(const QString& url) {
    close();
    m_serverUrl = url.trimmed();
}

QString ServerUrlForDisplay(const QString& url) {
    QString shown = url;
    // postgresql://user:secret@host/… and password=secret / password='se cret'
    static const QRegularExpression inUrl(QStringLiteral("^([a-z]+://[^:/@?]*):[^@/?]*@"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression asKey(QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|[^\\s&]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    shown.replace(inUrl, QStringLiteral("\\1:***@"));
    shown.replace(asKey, QStringLiteral("\\1***"));
    return shown;
}

bool TDataModule5::tableExists(const QString& table) {
    const QString sql =
        isServer() ? QStringLiteral("select 1 from pg_catalog.pg_tables where schemaname = current_schema()"
                                    " and tablename = lower(?)")
                   : QStringLiteral("select 1 from sqlite_master where type='table' and lower(name)=lower(?)");
    return OpenSQL(sql, {table}).size() == 1;
}

bool TDataModule5::continueCounter(const QString& table, const QString& column) {
    if (!isServer()) return true;
    // setval's third argument false: the next number is exactly max+1.
    return OpenSQL(QStringLiteral("select setval(pg_get_serial_sequence(cast(? as text), cast(? as text)),"
                                  " coalesce((select max(%2) from %1), 0) + 1, false)")
                       .arg(table, column),
                   {table, column})
        .ok();
}

QSqlDatabase TDataModule5::connection() const {
    return QSqlDatabase::database(m_connectionName, false);
}

bool TDataModule5::isOpen() const {
    return m_handle != nullptr || m_server != nullptr;
}

bool TDataModule5::open() {
    close();
    m_lastError.clear();
    if (isServer()) {
        if (!openServer()) return false;
        if (!tableExists(QStringLiteral("hyxx"))) {
            const QString error = m_lastError.isEmpty() ? QStringLiteral("数据库中没有会员数据表") : m_lastError;
            close();
            m_lastError = error;
            return false;
        }
        return true;
    }
    const QFileInfo file(databasePath());
    if (!file.exists() || !file.isFile()) {
        m_lastError = QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(databasePath()));
        return false;
    }
    if (const QString busy = m_fileUse.shared(databasePath(), kRestoreWaitMs); !busy.isNull()) {
        m_lastError = busy;
        return false;
    }
    // The driver would create a missing file, hence the check above.
    if (!openConnection()) {
        m_fileUse.release();
        return false;
    }
    // A file that is not an SQLite database fails on its first read.
    SqlRows tables =
        OpenSQL(QStringLiteral("select count(*) from sqlite_master where type='table' and name='hyxx'"));
    if (!tables.ok()) {
        const QString error = m_lastError;
        close();
        m_lastError = error;
        return false;
    }
    if (tables.scalar().toInt() != 1) {
        close();
        m_lastError = QStringLiteral("数据库中没有会员数据表");
        return false;
    }
    if (!useRollbackJournal()) {
        const QString error = m_lastError;
        close();
        m_lastError = error;
        return false;
    }
    RunSQL(QStringLiteral("pragma foreign_keys=off"));
    // 8 MB of pages instead of the engine's 2 MB: the index of members'
    // names and cards of a shop of 100,000 members (6 MB) then stays read
    // while a year's lines are joined to it, not fetched again from the
    // system for each line. The pages are taken only as they are read.
    RunSQL(QStringLiteral("pragma cache_size=-8192"));
    m_lastError.clear();
    return true;
}

// Member.dat alone must hold every committed change whenever no operation
// runs: shops copy the file to a stick, and a copy taken beside a -wal file
// lacks what the log still holds. A file left in WAL mode is converted here,
// which writes the log into the file and removes it. FULL makes a commit wait
// for the disk, so a recharge survives a power cut.
bool TDataModule5::useRollbackJournal() {
    const SqlRows mode = OpenSQL(QStringLiteral("pragma journal_mode=delete"));
    if (!mode.ok()) return false;
    if (mode.scalar().toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        m_lastError = QStringLiteral("无法把数据库改为回滚日志方式（日志方式仍为 %1），"
                                     "可能另一个程序正以旧方式使用它")
                          .arg(mode.scalar().toString());
        return false;
    }
    return RunSQL(QStringLiteral("pragma synchronous=full"));
}

bool TDataModule5::openConnection() {
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    // Ten seconds, not five: the check of the whole file after a login holds
    // its read lock for a few seconds on a large shop's file.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        m_lastError = driverText(db.lastError());
        return false;
    }
    // The plugin links the same system libsqlite3 as this program, so its
    // handle is one our calls may use.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 ||
        !*static_cast<sqlite3* const*>(handle.constData())) {
        db.close();
        m_lastError = QStringLiteral("数据库驱动不是 SQLite");
        return false;
    }
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    AddSqlFunctions(m_handle);
    return true;
}

void AddSqlFunctions(sqlite3* handle) {
    sqlite3_create_function_v2(handle, "normalize_money", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &normalizeMoneyFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(handle, "pinyin", SQLITE_UTF8, nullptr, &pinyinCollation, nullptr);
    AddPinyinKeyFunction(handle);
}

bool TDataModule5::openServer() {
    auto server = std::make_unique<ServerConnection>();
    QString error;
    if (!server->connect(m_serverUrl, &error)) {
        fail(ServerUrlForDisplay(m_serverUrl), error);
        return false;
    }
    m_server = std::move(server);
    return true;
}

bool TDataModule5::openNew() {
    close();
    m_lastError.clear();
    if (isServer()) return openServer();
    // The file holds identity numbers, phones and card passwords: it is made
    // readable by its owner only before the engine writes a byte to it. The
    // engine gives its journal the same permissions.
    if (!QFileInfo::exists(databasePath())) {
        QFile file(databasePath());
        if (!file.open(QIODevice::WriteOnly) || !RestrictToOwner(databasePath())) {
            m_lastError = QStringLiteral("无法创建数据库文件 %1").arg(QDir::toNativeSeparators(databasePath()));
            file.remove();
            return false;
        }
    }
    return openConnection() && useRollbackJournal();
}

void TDataModule5::close() {
    endCopy();
    if (m_server) {
        while (m_depth > 0) rollbackTransaction();
        m_server.reset();
    }
    if (m_handle) {
        while (m_depth > 0) rollbackTransaction();
        // The driver cannot close a connection that still has statements.
        m_statements.clear();
        m_handle = nullptr;
    }
    m_depth = 0;
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    m_fileUse.release();
}

void TDataModule5::fail(const QString& sql, const QString& error) {
    m_lastError = error.isEmpty() ? QStringLiteral("未知错误") : error;
    qWarning().noquote() << "SQL failed:" << sql.simplified() << "--" << m_lastError;
}

void TDataModule5::failWithEngineError(const QString& sql) {
    fail(sql, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

TDataModule5::Statement* TDataModule5::prepare(const QString& sql) {
    if (!m_handle) {
        fail(sql, QStringLiteral("数据库未打开"));
        return nullptr;
    }
    auto kept = m_statements.find(sql);
    if (kept != m_statements.end()) return kept->second.get();

    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK) {
        failWithEngineError(sql);
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (!statement || !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        fail(sql, statement ? QStringLiteral("one statement at a time") : QStringLiteral("empty statement"));
        return nullptr;
    }
    if (m_statements.size() >= kKeptStatements) m_statements.clear();
    return m_statements.emplace(sql, std::make_unique<Statement>(statement)).first->second.get();
}

bool TDataModule5::RunSQL(const QString& sql, const QVariantList& params) {
    m_rowsAffected = 0;
    if (m_server) {
        qint64 affected = 0;
        QString error;
        if (!m_server->execute(sql, params, m_depth > 0, nullptr, nullptr, &affected, &error)) {
            fail(sql, error);
            return false;
        }
        m_rowsAffected = int(affected);
        m_lastError.clear();
        return true;
    }
    Statement* statement = prepare(sql);
    if (!statement) return false;
    Use use(statement->handle);
    if (const QString error = use.bind(params); !error.isNull()) {
        fail(sql, error);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement->handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        failWithEngineError(sql);
        return false;
    }
    m_rowsAffected = sqlite3_changes(m_handle);
    m_lastError.clear();
    return true;
}

SqlRows TDataModule5::OpenSQL(const QString& sql, const QVariantList& params) {
    if (m_server) {
        QList<QVariantList> rows;
        std::shared_ptr<const SqlColumns> columns;
        QString error;
        if (!m_server->execute(sql, params, m_depth > 0, &rows, &columns, nullptr, &error)) {
            fail(sql, error);
            return SqlRows::failed(m_lastError);
        }
        m_lastError.clear();
        return SqlRows(std::move(columns), std::move(rows));
    }
    Statement* statement = prepare(sql);
    if (!statement) return SqlRows::failed(m_lastError);
    sqlite3_stmt* handle = statement->handle;
    Use use(handle);
    if (const QString error = use.bind(params); !error.isNull()) {
        fail(sql, error);
        return SqlRows::failed(m_lastError);
    }
    int rc = sqlite3_step(handle);
    statement->refreshColumns();
    const int count = statement->columns->size();
    QList<QVariantList> rows;
    std::vector<ColumnTexts> texts;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(handle)) {
        // Texts are shared from the second row on: a one-row read pays nothing for it.
        if (rows.size() == 1) texts.resize(size_t(count));
        ColumnTexts* shared = texts.empty() ? nullptr : texts.data();
        QVariantList values(count);
        QVariant* cell = values.data();
        for (int c = 0; c < count; ++c) cell[c] = cellValue(handle, c, shared ? shared + c : nullptr);
        rows.append(std::move(values));
    }
    if (rc != SQLITE_DONE) {
        failWithEngineError(sql);
        return SqlRows::failed(m_lastError);
    }
    m_lastError.clear();
    return SqlRows(statement->columns, std::move(rows));
}

bool TDataModule5::ReadEach(const QString& sql, const std::function<void(const EngineRow&)>& row) {
    if (m_server) {
        fail(sql, QStringLiteral("ReadEach reads the file only"));
        return false;
    }
    Statement* statement = prepare(sql);
    if (!statement) return false;
    Use use(statement->handle);
    const EngineRow current(statement->handle);
    int rc;
    while ((rc = sqlite3_step(statement->handle)) == SQLITE_ROW) row(current);
    if (rc != SQLITE_DONE) {
        failWithEngineError(sql);
        return false;
    }
    m_lastError.clear();
    return true;
}

bool EngineRow::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QByteArrayView EngineRow::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

double EngineRow::number(int column) const {
    return sqlite3_column_double(m_statement, column);
}

qint64 TDataModule5::lastInsertId() const {
    if (m_server) return m_server->lastInsertId();
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

bool TDataModule5::IsOnline() const {
    if (!m_onlineProbe) return false;
    try {
        return m_onlineProbe();
    } catch (...) {
        return false;
    }
}

// The outermost transaction takes the write lock at its start: a transaction
// that read first and wrote later would fail at once with "database is
// locked" when another till committed in between, where one that waits for
// the lock runs its reads after that commit. Inner ones are savepoints.
//
// On a server every till's write transaction takes the same transaction-level
// advisory lock first, so they run one at a time as on the file: what a
// transaction reads after its start (stock, uses, points, the day's last sale
// number) stays true until it commits.
bool TDataModule5::beginTransaction() {
    if (m_depth == 0) m_commitCheck = {};
    if (m_server && m_depth == 0) {
        if (!RunSQL(QStringLiteral("begin"))) return false;
        // A restore in progress turns the till away at once rather than
        // after the lock's wait.
        const SqlRows admitted =
            OpenSQL(QStringLiteral("select pg_try_advisory_xact_lock_shared(%1) as free").arg(kRestoreMarkKey));
        const bool restoring = admitted.ok() && admitted.scalar().toInt() == 0;
        if (!admitted.ok() || restoring || !RunSQL(QStringLiteral("select pg_advisory_xact_lock(20111228)"))) {
            const QString error = restoring ? RestoringText() : m_lastError;
            RunSQL(QStringLiteral("rollback"));
            m_lastError = error;
            return false;
        }
        ++m_depth;
        return true;
    }
    const QString sql = m_depth == 0 ? QStringLiteral("begin immediate")
                                     : QStringLiteral("savepoint xl%1").arg(m_depth + 1);
    if (!RunSQL(sql)) return false;
    ++m_depth;
    return true;
}

bool TDataModule5::commitTransaction() {
    if (m_depth == 0) return false;
    const QString sql = m_depth == 1 ? QStringLiteral("commit") : QStringLiteral("release xl%1").arg(m_depth);
    if (!RunSQL(sql)) return m_depth == 1 && m_server && m_server->isBroken() && settleLostCommit();
    --m_depth;
    return true;
}

void TDataModule5::setCommitCheck(CommitCheck check) {
    if (m_depth == 1) m_commitCheck = std::move(check);
}

// Whatever the server did with the commit, the transaction is over. The
// operation's own row tells whether it was done: an operator told "not done"
// of a recharge that was done enters it again, and the card is credited twice.
bool TDataModule5::settleLostCommit() {
    const CommitCheck check = std::exchange(m_commitCheck, {});
    m_depth = 0;
    const QString lost = QStringLiteral("与数据库服务器的连接在提交时断开，");
    const QString unknown =
        lost + QStringLiteral("无法确认本次操作是否已经保存（%1）。请查看%2，确认没有保存后再重新操作。");
    const QString place = check.whereToLook.isEmpty() ? QStringLiteral("刚才操作的记录") : check.whereToLook;
    QString error;
    if (check.sql.isEmpty()) {
        fail(QStringLiteral("commit"), unknown.arg(QStringLiteral("这项操作没有可以核对的记录"), place));
        return false;
    }
    if (!m_server->reconnect(kReconnectWaitMs, &error)) {
        fail(QStringLiteral("commit"), unknown.arg(error, place));
        return false;
    }
    QList<QVariantList> rows;
    if (!m_server->execute(check.sql, check.params, false, &rows, nullptr, nullptr, &error)) {
        fail(check.sql, unknown.arg(error, place));
        return false;
    }
    if (rows.isEmpty()) {
        fail(QStringLiteral("commit"), lost + QStringLiteral("重新连接后查明本次操作没有保存，请重新操作。"));
        return false;
    }
    qWarning().noquote() << "The connection broke during a commit; the work was found saved:" << place;
    m_lastError.clear();
    return true;
}

QString TDataModule5::beginCopy(const QString& target) {
    if (m_copy) return QStringLiteral("另一份数据库副本正在制作");
    if (!m_handle) return QStringLiteral("数据库未打开");
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &m_copyTarget, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_copyTarget));
        endCopy();
        return error;
    }
    // A scratch copy: a crash leaves it to be thrown away, never read.
    sqlite3_exec(m_copyTarget, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr, nullptr);
    m_copy = sqlite3_backup_init(m_copyTarget, "main", m_handle, "main");
    if (!m_copy) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_copyTarget));
        endCopy();
        return error;
    }
    return {};
}

TDataModule5::CopyStep TDataModule5::stepCopy(int pages, QString* error) {
    if (!m_copy) {
        error->clear();
        return CopyStep::Failed;
    }
    if (m_copiesHeld) return CopyStep::More;
    const int rc = sqlite3_backup_step(m_copy, pages);
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return CopyStep::More;
    const int finished = sqlite3_backup_finish(m_copy);
    m_copy = nullptr;
    if (rc == SQLITE_DONE && finished == SQLITE_OK) {
        endCopy();
        return CopyStep::Done;
    }
    *error = QString::fromUtf8(sqlite3_errstr(rc == SQLITE_DONE ? finished : rc));
    endCopy();
    return CopyStep::Failed;
}

void TDataModule5::endCopy() {
    if (m_copy) sqlite3_backup_finish(m_copy);
    m_copy = nullptr;
    if (m_copyTarget) sqlite3_close(m_copyTarget);
    m_copyTarget = nullptr;
}

void TDataModule5::forgetStatements() {
    if (m_server) m_server->forgetPrepared();
    m_statements.clear();
}

void TDataModule5::rollbackTransaction() {
    if (m_depth == 0) return;
    const QString error = m_lastError;  // keep the reason of the failure for the caller
    if (m_depth == 1) {
        RunSQL(QStringLiteral("rollback"));
    } else {
        RunSQL(QStringLiteral("rollback to xl%1").arg(m_depth));
        RunSQL(QStringLiteral("release xl%1").arg(m_depth));
    }
    --m_depth;
    m_lastError = error;
}

bool RestrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Transaction::Transaction(TDataModule5& db) : m_db(db), m_active(db.beginTransaction()) {}

Transaction::~Transaction() {
    if (m_active) m_db.rollbackTransaction();
}

void Transaction::confirmBy(const QString& sql, const QVariantList& params, const QString& whereToLook) {
    if (m_active) m_db.setCommitCheck({sql, params, whereToLook});
}

bool Transaction::commit() {
    if (!m_active) return false;
    if (!m_db.commitTransaction()) {
        m_db.rollbackTransaction();
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}
