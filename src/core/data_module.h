#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>

#include "core/file_use.h"
#include "core/sql_rows.h"

struct sqlite3;
struct sqlite3_backup;
struct sqlite3_stmt;
class ServerConnection;

// One row of a read made a row at a time (TDataModule5::ReadEach), valid only
// while it is handed over: a text's bytes belong to the engine.
class EngineRow final {
public:
    explicit EngineRow(sqlite3_stmt* statement) : m_statement(statement) {}
    bool isNull(int column) const;
    // The value as UTF-8 text (a number as the engine writes it); empty when null.
    QByteArrayView text(int column) const;
    double number(int column) const;

private:
    sqlite3_stmt* m_statement;
};

// Where the shop's data lives: the file Member.dat beside the program (one
// till), or a PostgreSQL database that several tills share.
enum class DatabaseEngine { SQLite, PostgreSQL };

// The one connection to the shop's database and the two ways every operation
// reaches it. Every value is bound; a failed statement is logged and reported
// to the caller, never swallowed.
class TDataModule5 final {
public:
    // appDir is the folder that holds Member.dat and printer.ini; it is kept
    // with a trailing '/'.
    explicit TDataModule5(const QString& appDir, const QString& fileName = databaseFileName());
    ~TDataModule5();
    TDataModule5(const TDataModule5&) = delete;
    TDataModule5& operator=(const TDataModule5&) = delete;

    static QString databaseFileName() { return QStringLiteral("Member.dat"); }

    // Opens AppDir/Member.dat (or connects to the server). Fails (with the
    // reason in lastError()) when the file is missing, is not an SQLite
    // database, the server cannot be reached, or there are no member tables.
    // The file runs with a rollback journal and synchronous=FULL (a file left
    // in WAL mode is converted), so that Member.dat alone holds everything
    // committed; writers wait up to ten seconds for each other's locks. While
    // it is open the file is marked in use (FileUseLock), so that no restore
    // replaces it under this program; one that is being restored is waited
    // for up to ten seconds, then refused ("数据库正在恢复，请稍候再试").
    bool open();
    // Opens (creating when missing, readable by its owner only) the file, or
    // connects to the server, without looking for the member tables: only for
    // building a new database.
    bool openNew();
    void close();
    bool isOpen() const;

    // Server mode: the database is the PostgreSQL database named by url
    // ("postgresql://user@host:5432/shop?sslmode=require" or libpq's
    // "key=value" form), set before open(). Passwords follow libpq's own rules
    // (~/.pgpass, PGPASSWORD); one written in the url is never shown or logged.
    void setServer(const QString& url);
    const QString& serverUrl() const { return m_serverUrl; }
    DatabaseEngine engine() const {
        return m_serverUrl.isEmpty() ? DatabaseEngine::SQLite : DatabaseEngine::PostgreSQL;
    }
    bool isServer() const { return engine() == DatabaseEngine::PostgreSQL; }

    const QString& appDir() const { return m_appDir; }
    // The file AppDir/Member.dat, or the server's url without its password.
    QString databasePath() const;

    // Whether the open database has the table (any letter case).
    bool tableExists(const QString& table);
    // After rows were copied in with their own numbers, the counter of
    // table.column continues after the highest number present (on a server
    // its sequence; the file's counters follow the rows by themselves).
    bool continueCounter(const QString& table, const QString& column);

    // Executes one statement; false when it failed (reason in lastError()).
    bool RunSQL(const QString& sql, const QVariantList& params = {});
    // Runs one select and returns all its rows; a failure gives an empty
    // result whose ok() is false.
    SqlRows OpenSQL(const QString& sql, const QVariantList& params = {});

    // Runs one select on the file and hands its rows to `row` one at a time,
    // keeping none: for passes over millions of rows, which OpenSQL would
    // hold whole. The file only; false (reason in lastError()) when the
    // statement fails or on a server.
    bool ReadEach(const QString& sql, const std::function<void(const EngineRow&)>& row);

    // Number given to the last row inserted into a table with a counter
    // column on this connection.
    qint64 lastInsertId() const;
    // Rows changed by the last RunSQL.
    int rowsAffected() const { return m_rowsAffected; }

    const QString& lastError() const { return m_lastError; }
    QSqlDatabase connection() const;

    // Whether a network connection is present: an interface that is up, is not
    // the loopback and has an address. Tests replace the probe.
    bool IsOnline() const;
    void setOnlineProbe(std::function<bool()> probe) { m_onlineProbe = std::move(probe); }

    // The outermost transaction is a write transaction from its start (BEGIN
    // IMMEDIATE); nested ones are savepoints. Use the Transaction guard below.
    bool beginTransaction();
    // On a server whose connection breaks while the commit is on its way, the
    // answer is lost but the work may have been done: the connection is made
    // again and the outermost transaction's commit check (if it has one)
    // decides. True when the work is found; else lastError() says that it was
    // not saved, or that this cannot be known and where to look.
    bool commitTransaction();
    void rollbackTransaction();
    int transactionDepth() const { return m_depth; }

    // How the outermost transaction's work is found once committed: sql
    // yields a row exactly when it is in the database; whereToLook names the
    // record the operator can look at when even that cannot be asked.
    struct CommitCheck {
        QString sql;
        QVariantList params;
        QString whereToLook;
    };
    void setCommitCheck(CommitCheck check);

    // Prepares every statement anew: a restore replaced the tables.
    void forgetStatements();

    // A copy of the open file, made into target (a new file) a few pages at a
    // time between this connection's own statements, so that no till's
    // commit waits more than one step for it. This connection's writes
    // meanwhile reach the copy too; another program's commit starts it over.
    // The copy is the file as it was at the end of the step that completed it.
    // beginCopy: null on success. stepCopy: Done once the copy is complete and
    // closed, More while pages remain (or the file is busy), Failed with the
    // reason (empty when the copy was abandoned, by close()). endCopy lets go.
    // One copy at a time: beginCopy refuses while another is being made.
    enum class CopyStep { More, Done, Failed };
    QString beginCopy(const QString& target);
    bool copying() const { return m_copy != nullptr; }
    // While held, stepCopy copies nothing and answers More: 数据整理 rewrites
    // the file on a connection of its own and holds it alone, and a step
    // would wait for it on the window's thread.
    void holdCopies(bool held) { m_copiesHeld = held; }
    CopyStep stepCopy(int pages, QString* error);
    void endCopy();

private:
    struct Statement;
    class Use;

    bool openConnection();
    bool openServer();
    bool useRollbackJournal();
    // The statement for sql, prepared once and kept: preparing costs more than
    // running a one-row select. Null when it does not prepare.
    Statement* prepare(const QString& sql);
    void fail(const QString& sql, const QString& error);
    // After the server's connection broke during the outermost commit.
    bool settleLostCommit();
    void failWithEngineError(const QString& sql);

    QString m_appDir;
    QString m_fileName;
    QString m_serverUrl;
    // The server connection in server mode, else null.
    std::unique_ptr<ServerConnection> m_server;
    QString m_connectionName;
    QString m_lastError;
    int m_rowsAffected = 0;
    int m_depth = 0;
    std::function<bool()> m_onlineProbe;
    // The engine's own connection, owned by the Qt driver; null while closed.
    // Statements run on it directly: Qt's per-cell conversions cost more than
    // the engine's work on the one-member reads.
    sqlite3* m_handle = nullptr;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    FileUseLock m_fileUse;
    CommitCheck m_commitCheck;
    // The copy in progress (beginCopy), else null.
    sqlite3* m_copyTarget = nullptr;
    sqlite3_backup* m_copy = nullptr;
    bool m_copiesHeld = false;
};

// All or nothing: statements run between construction and commit() are undone
// when the guard is destroyed without a successful commit(). The outermost
// guard holds the write lock from its construction, so a read made after it
// (a balance, the stock, a figure a dialog showed) stays true until commit():
// read what decides a write inside the guard, not before it.
class Transaction final {
public:
    explicit Transaction(TDataModule5& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return m_active; }
    bool commit();
    // How this operation's work is found should the answer to its commit be
    // lost (see TDataModule5::commitTransaction).
    void confirmBy(const QString& sql, const QVariantList& params, const QString& whereToLook);

private:
    TDataModule5& m_db;
    bool m_active = false;
};

// Makes a file readable and writable by its owner only (0600): the database,
// its journal and every copy of it hold identity numbers, phones and card
// passwords. False when the permissions could not be set.
bool RestrictToOwner(const QString& path);

// The program's own SQL functions (normalize_money) and the collation
// "pinyin", which its statements use, on an engine connection. Every
// connection of the data module has them.
void AddSqlFunctions(sqlite3* handle);

// A server url as it may be shown or logged: a password in it, in the url or
// the key=value form, replaced by "***".
QString ServerUrlForDisplay(const QString& url);

// Default connectivity probe (network interfaces).
bool NetworkInterfaceOnline();
