#include "app/data_module.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QAtomicInt>
#include <QtDebug>

#include "app/formatting.h"

namespace {

// The counter gives each instance a distinct connection name (xinglan-0, xinglan-1, …) in Qt's
// connection registry.
QAtomicInt g_connectionCounter;

// Statements kept prepared; a program runs far fewer distinct texts, the
// bound keeps a runaway caller from holding every statement it ever ran.
constexpr size_t kKeptStatements = 256;

// Dates and times are stored as ISO text without the 'T'; yes/no as 0/1.
QVariant storable(const QVariant& value) {
    // A QDate goes through DateText and true becomes 1; every other type is bound unchanged.
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            return DateTimeText(value.toDateTime());
        case QMetaType::QDate:
            return DateText(value.toDate());
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        default:
            return value;
    }
}

QString driverText(const QSqlError& error) {
    // Joins the driver and database texts without repeating them: "X" and "Y" give "X: Y", and
    // equal texts appear once. When both are empty, the full error text is used.
    QString text = error.driverText();
    if (!error.databaseText().isEmpty() && error.databaseText() != text) {
        text = text.isEmpty() ? error.databaseText() : text + QStringLiteral(": ") + error.databaseText();
    }
    return text.isEmpty() ? error.text() : text;
}

}  // namespace

bool NetworkInterfaceOnline() {
    // Counts as online when any interface is up and running, is not loopback, and has at least one
    // address.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        if (!nic.addressEntries().isEmpty()) return true;
    }
    return false;
}

TDataModule5::TDataModule5(const QString& appDir, const QString& fileName)
    : m_appDir(QDir::cleanPath(QDir(appDir).absolutePath()) + QLatin1Char('/')),
      m_fileName(fileName),
      m_connectionName(QStringLiteral("xinglan-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_onlineProbe(&NetworkInterfaceOnline) {}

TDataModule5::~TDataModule5() {
    // close() rolls back and finalizes first, so nothing still uses the connection when its name
    // is removed.
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TDataModule5::databasePath() const { return m_appDir + m_fileName; }

// false: looking up the connection never opens it.
QSqlDatabase TDataModule5::connection() const { return QSqlDatabase::database(m_connectionName, false); }

bool TDataModule5::isOpen() const { return connection().isOpen(); }

bool TDataModule5::open() {
    close();
    m_lastError.clear();
    const QFileInfo file(databasePath());
    if (!file.exists() || !file.isFile()) {
        m_lastError = QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(databasePath()));
        return false;
    }
    // The driver would create a missing file, hence the check above.
    if (!openConnection()) return false;
    // A file that is not an SQLite database fails on its first read.
    SqlRows tables = OpenSQL(QStringLiteral("select count(*) from sqlite_master where type='table' and name='hyxx'"));
    if (!tables.ok()) {
        const QString error = m_lastError;
        close();
        m_lastError = error;
        return false;
    }
    // A count of exactly 1 means the hyxx table exists.
    if (tables.scalar().toInt() != 1) {
        close();
        m_lastError = QStringLiteral("数据库中没有会员数据表");
        return false;
    }
    RunSQL(QStringLiteral("pragma journal_mode=wal"));
    RunSQL(QStringLiteral("pragma synchronous=normal"));
    RunSQL(QStringLiteral("pragma foreign_keys=off"));
    m_lastError.clear();
    return true;
}

bool TDataModule5::openConnection() {
    // A reopen reuses the connection already registered under this name; otherwise a new QSQLITE
    // connection is added.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    // Waits up to 5000 ms for a lock held by another connection instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        m_lastError = driverText(db.lastError());
        return false;
    }
    return true;
}

// Skips the existence and table checks of open(), so the driver may create the file.
bool TDataModule5::openNew() {
    close();
    m_lastError.clear();
    return openConnection();
}

void TDataModule5::close() {
    if (!QSqlDatabase::contains(m_connectionName)) return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Open savepoints are rolled back innermost first before the connection closes.
    if (db.isOpen()) {
        while (m_depth > 0) rollbackTransaction();
        m_statements.clear();  // finalized before the connection goes
        db.close();
    }
}

void TDataModule5::fail(const QString& sql, const QString& error) {
    // An empty error becomes "未知错误", so m_lastError is never empty after a failure.
    m_lastError = error.isEmpty() ? QStringLiteral("未知错误") : error;
    qWarning().noquote() << "SQL failed:" << sql.simplified() << "--" << m_lastError;
}

QSqlQuery* TDataModule5::prepare(const QString& sql, const QVariantList& params) {
    if (!isOpen()) {
        fail(sql, QStringLiteral("数据库未打开"));
        return nullptr;
    }
    // Keyed by the number of values too, so that every bound position is
    // overwritten at each use and no value of an earlier call lingers.
    const QString key = QString::number(params.size()) + QLatin1Char('|') + sql;
    auto kept = m_statements.find(key);
    if (kept == m_statements.end()) {
        auto query = std::make_unique<QSqlQuery>(connection());
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            fail(sql, driverText(query->lastError()));
            return nullptr;
        }
        // At the bound the whole cache is dropped rather than one entry: the 257th distinct key
        // clears all 256 and keeps only itself.
        if (m_statements.size() >= kKeptStatements) m_statements.clear();
        kept = m_statements.emplace(key, std::move(query)).first;
    }
    QSqlQuery* query = kept->second.get();
    // Values are bound by position in list order, after conversion by storable().
    for (int i = 0; i < params.size(); ++i) query->bindValue(i, storable(params[i]));
    return query;
}

bool TDataModule5::RunSQL(const QString& sql, const QVariantList& params) {
    // Reset first, so a failed call reports 0 affected rows.
    m_rowsAffected = 0;
    QSqlQuery* query = prepare(sql, params);
    if (!query) return false;
    const bool ok = query->exec();
    if (ok) m_rowsAffected = query->numRowsAffected();
    const QString error = ok ? QString() : driverText(query->lastError());
    query->finish();  // a kept statement must not hold the database between calls
    if (!ok) {
        fail(sql, error);
        return false;
    }
    m_lastError.clear();
    return true;
}

SqlRows TDataModule5::OpenSQL(const QString& sql, const QVariantList& params) {
    QSqlQuery* query = prepare(sql, params);
    if (!query) return SqlRows::failed(m_lastError);
    if (!query->exec()) {
        fail(sql, driverText(query->lastError()));
        query->finish();
        return SqlRows::failed(m_lastError);
    }
    // Column names come from the record, so they are present even when no row is returned.
    const QSqlRecord record = query->record();
    const int count = record.count();
    QStringList columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i) columns << record.fieldName(i);
    QList<QVariantList> rows;
    while (query->next()) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i) values << query->value(i);
        rows << std::move(values);
    }
    // An error raised while stepping through the rows is caught here, after the loop.
    const QSqlError error = query->lastError();
    query->finish();
    if (error.isValid()) {
        fail(sql, driverText(error));
        return SqlRows::failed(m_lastError);
    }
    m_lastError.clear();
    return SqlRows(std::move(columns), std::move(rows));
}

// Runs on this connection, so it gives the rowid of the last insert made through it.
qint64 TDataModule5::lastInsertId() {
    return OpenSQL(QStringLiteral("select last_insert_rowid()")).scalar().toLongLong();
}

bool TDataModule5::IsOnline() const {
    // Without a probe the module counts as offline, and a probe that throws counts as offline too.
    if (!m_onlineProbe) return false;
    try {
        return m_onlineProbe();
    } catch (...) {
        return false;
    }
}

bool TDataModule5::beginTransaction() {
    // Savepoints are named by depth. The first begin opens xl1, a nested begin opens xl2, and each
    // commit releases xl followed by the current depth.
    if (!RunSQL(QStringLiteral("savepoint xl%1").arg(m_depth + 1))) return false;
    ++m_depth;
    return true;
}

bool TDataModule5::commitTransaction() {
    if (m_depth == 0) return false;
    // Releasing an inner savepoint merges its changes into the outer one; only the release of the
    // outermost savepoint commits to the file.
    if (!RunSQL(QStringLiteral("release xl%1").arg(m_depth))) return false;
    --m_depth;
    return true;
}

void TDataModule5::rollbackTransaction() {
    if (m_depth == 0) return;
    const QString error = m_lastError;  // keep the reason of the failure for the caller
    // "rollback to" leaves the savepoint open, so it is then released. The results of both
    // statements are ignored, and the depth drops regardless.
    RunSQL(QStringLiteral("rollback to xl%1").arg(m_depth));
    RunSQL(QStringLiteral("release xl%1").arg(m_depth));
    --m_depth;
    m_lastError = error;
}

// m_active is true only when the savepoint was opened.
Transaction::Transaction(TDataModule5& db) : m_db(db), m_active(db.beginTransaction()) {}

Transaction::~Transaction() {
    // A Transaction that was never committed rolls its level back when it leaves scope.
    if (m_active) m_db.rollbackTransaction();
}

bool Transaction::commit() {
    if (!m_active) return false;
    if (!m_db.commitTransaction()) {
        // A failed release is rolled back so that m_depth still matches the open savepoints.
        m_db.rollbackTransaction();
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}
