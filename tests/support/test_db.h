#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/session.h"
#include "support/scripted_prompter.h"

// The server the tests run against (XINGLAN_TEST_SERVER, the url of a
// PostgreSQL maintenance database), empty when they run on SQLite files.
QString TestServerUrl();
inline bool onServer() { return !TestServerUrl().isEmpty(); }
// The url of another database on the test server.
QString ServerDatabaseUrl(const QString& name);

// An empty database of its own on the test server (for building one as a
// shop would), dropped again by the destructor.
class EmptyServerDatabase final {
public:
    EmptyServerDatabase();
    ~EmptyServerDatabase();
    EmptyServerDatabase(const EmptyServerDatabase&) = delete;
    EmptyServerDatabase& operator=(const EmptyServerDatabase&) = delete;

    const QString& name() const { return m_name; }
    QString url() const { return ServerDatabaseUrl(m_name); }
    // A connection to the server's maintenance database.
    TDataModule5& admin() { return m_admin; }

private:
    QTemporaryDir m_dir;
    QString m_name;
    TDataModule5 m_admin{m_dir.path()};
};

// A fresh database made by the same code as `xinglan --init-db`, opened, with
// a session logged in as admin (all permissions) and a scripted prompter: a
// Member.dat in a temporary folder, or, when the tests run on a server, a
// database of its own there (dropped again by the destructor). The temporary
// folder is the program's folder in both cases (printer.ini, backups).
class TestDatabase final {
public:
    TestDatabase();
    ~TestDatabase();

    TDataModule5& db() { return *m_db; }
    Session& session() { return m_session; }
    ScriptedPrompter& prompter() { return m_prompter; }
    AppContext& ctx() { return m_ctx; }
    QString dir() const { return m_dir.path(); }
    // The file, or the server database's url as it is shown.
    QString path() const { return m_db->databasePath(); }
    bool onServer() const { return m_db->isServer(); }

    // A second connection to the same database, opened: another till.
    std::unique_ptr<TDataModule5> connectAgain() const;

    // Shortcuts for assertions.
    int count(const QString& table, const QString& where = {}, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantList& params = {});  // fails the test on error
    // The rows of a select as one text, the same on either engine: cells
    // joined by cellSeparator, rows by rowSeparator, numbers in their shortest
    // form (FormatNumber), NULL as nothing. Give the select an order by.
    QString joined(const QString& sql, const QString& cellSeparator = QStringLiteral(":"),
                   const QString& rowSeparator = QStringLiteral("|"), const QVariantList& params = {});

    // From now on every `event` ("insert", "update", "delete") on the table
    // fails with the message, when the condition on new/old holds (always when
    // empty): a disk that fills up or a lock that is lost, in the middle of an
    // operation. allow() lifts it again.
    void refuse(const QString& event, const QString& table, const QString& message, const QString& when = {});
    void allow(const QString& event, const QString& table);

    // Every row of every table as text, rows sorted within each table: equal
    // dumps mean equal contents on either engine.
    QString dump();

private:
    QTemporaryDir m_dir;
    QString m_serverDatabase;  // its name on the server, empty for a file
    std::unique_ptr<TDataModule5> m_db;
    Session m_session;
    ScriptedPrompter m_prompter;
    AppContext m_ctx;
};

// The tables of the open database, in lower case and sorted.
QStringList TableNames(TDataModule5& db);
// The columns of a table, in their order.
QStringList ColumnNames(TDataModule5& db, const QString& table);

// Path of a pristine database file made once per test program; copy it
// rather than building a new one for every test.
QString TemplateDatabasePath();
