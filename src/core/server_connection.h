#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>

#include "core/sql_rows.h"

struct pg_conn;

// The connection to a PostgreSQL server that several tills share. It runs the
// program's statements as the file engine would: `?` placeholders, cells read
// back as the same kinds of values (integers, doubles, text, bytes, NULL as a
// null string). Statements that run again are kept prepared on the server.
class ServerConnection final {
public:
    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects; refused while a restore keeps the tills out (RestoreMarkKey).
    bool connect(const QString& url, QString* error);
    bool isOpen() const;
    // The server dropped the connection (it stopped, or ended this session).
    bool isBroken() const;
    // Connects again after the connection broke; waits up to waitMs for a
    // server that is starting again. False when it cannot, with why.
    bool reconnect(int waitMs, QString* error);

    // Runs one statement; rows and columns are filled when given. A lost
    // connection is made again before a statement outside a transaction (and
    // a read outside one is asked again); inside one the statement fails,
    // because the server has already undone the transaction's work.
    bool execute(const QString& sql, const QVariantList& params, bool inTransaction, QList<QVariantList>* rows,
                 std::shared_ptr<const SqlColumns>* columns, qint64* affected, QString* error);

    // Number taken from a counter by the last insert on this connection, 0
    // when none was.
    qint64 lastInsertId();

    // Drops every kept statement (on the server too): after the tables were
    // replaced by a restore.
    void forgetPrepared();

private:
    struct Prepared {
        QByteArray name;
        int placeholders = 0;
        std::shared_ptr<const SqlColumns> columns;  // read from its first result
    };

    bool ensureConnected(bool inTransaction, QString* error);
    bool attempt(const QString& sql, const QVariantList& params, QList<QVariantList>* rows,
                 std::shared_ptr<const SqlColumns>* columns, qint64* affected, QString* error);
    QString connectionError(const char* what) const;
    // A new connection to m_url; failure starts the reason.
    bool connectAnew(const char* failure, QString* error);
    // The session settings, then whether a restore keeps the tills out; the
    // connection is dropped when it does.
    bool admit(QString* error);

    QString m_url;
    pg_conn* m_conn = nullptr;
    std::unordered_map<QString, Prepared> m_prepared;
    quint64 m_nextName = 0;
};

// While a server database is being restored, the restoring till holds this
// advisory lock alone; every other till takes it shared for a moment when it
// connects and at the start of each write transaction, and is turned away
// with RestoringText while it cannot.
constexpr qint64 kRestoreMarkKey = 20111229;
QString RestoringText();

// The statement text as the server takes it: `?` placeholders numbered $1…$n
// and LIKE matching without regard to letter case, as the file engine's LIKE
// does for Latin letters. Quoted texts and names are left as they are.
QString ServerStatementText(const QString& sql, int* placeholders = nullptr);
