/*
 * Builds the databases the tests run on. Without XINGLAN_TEST_SERVER, each test gets a copy of one
 * SQLite template file made once per program. With it, each test gets a PostgreSQL database cloned
 * on the server from a template built once per program. A single ServerMaintenance connection,
 * made on first use, removes databases left by dead test processes, builds that template, and
 * creates and drops the per-test databases. TestDatabase picks the engine in its constructor, logs
 * in an admin session with every permission key, and drops its server database on destruction; its
 * helpers record a test failure on SQL errors rather than stopping the program.
 */
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/formatting.h"
#include "core/permissions.h"
#include "db/schema.h"

QString TestServerUrl() { return qEnvironmentVariable("XINGLAN_TEST_SERVER"); }

QString TemplateDatabasePath() {
    // Built on the first call and kept for the program's life: the folder is static so it outlives
    // every caller, and a failure stops the whole program because no file test could run without
    // it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Member.dat"));
        const Outcome made = CreateDatabase(p);
        if (!made) qFatal("cannot create the template database: %s", qPrintable(made.displayText()));
        return p;
    }();
    return path;
}

// The maintenance url with its database name replaced (url or key=value form).
QString ServerDatabaseUrl(const QString& name) {
    QString url = TestServerUrl();
    static const QRegularExpression scheme(QStringLiteral("^postgres(ql)?://"));
    // A key=value connection string simply gets one more pair, e.g. "host=db dbname=postgres"
    // becomes "host=db dbname=postgres dbname=xl_t12_3".
    if (!scheme.match(url).hasMatch()) return url + QStringLiteral(" dbname=") + name;
    const qsizetype authority = url.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = url.indexOf(QRegularExpression(QStringLiteral("[/?]")), authority);
    if (end < 0) end = url.size();
    qsizetype rest = url.indexOf(QLatin1Char('?'), end);
    if (rest < 0) rest = url.size();
    return url.left(end) + QLatin1Char('/') + name + url.mid(rest);
}

EmptyServerDatabase::EmptyServerDatabase()
    : m_name(QStringLiteral("xl_e%1_%2").arg(QCoreApplication::applicationPid()).arg([] {
          static int made = 0;
          return ++made;
      }())) {
    m_admin.setServer(TestServerUrl());
    // Records a failure instead of stopping the program, so the object still exists and its
    // destructor still attempts the drop.
    if (!m_admin.openNew() || !m_admin.RunSQL(QStringLiteral("create database ") + m_name))
        ADD_FAILURE() << "cannot make a test database: " << m_admin.lastError().toStdString();
}

EmptyServerDatabase::~EmptyServerDatabase() {
    // with (force) ends connections still open on the database so the drop is not refused; its
    // result is ignored.
    m_admin.RunSQL(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
}

namespace {

// The test server's maintenance database, where the test databases are made
// and dropped: CREATE/DROP DATABASE run outside any transaction, on a
// connection of their own.
class ServerMaintenance final {
public:
    // Runs once, from Server(); any failure here ends the whole test program, since no per-test
    // database could be made without this connection and template.
    ServerMaintenance() {
        m_conn = PQconnectdb(TestServerUrl().toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            qFatal("cannot connect to the test server %s: %s", qPrintable(ServerUrlForDisplay(TestServerUrl())),
                   PQerrorMessage(m_conn));
        dropLeftOvers();
        // The template is built once by the program's own initialisation, and every test database
        // is then a server-side copy of it, so each test starts from the same state without
        // rebuilding it.
        m_template = QStringLiteral("xl_tpl_%1").arg(getpid());
        run(QStringLiteral("create database %1").arg(m_template));
        const Outcome made = InitServerDatabase(ServerDatabaseUrl(m_template));
        if (!made) qFatal("cannot build the template database: %s", qPrintable(made.displayText()));
    }
    ~ServerMaintenance() {
        // Not fatal at exit: a template left behind carries this pid, so a later run's
        // dropLeftOvers removes it once this process is gone.
        run(QStringLiteral("drop database if exists %1 with (force)").arg(m_template), false);
        PQfinish(m_conn);
    }

    QString create() {
        // The pid in the name lets a later run tell whether the owner has died; pid 4711 gives
        // xl_t4711_1, xl_t4711_2 and so on.
        const QString name = QStringLiteral("xl_t%1_%2").arg(getpid()).arg(++m_made);
        run(QStringLiteral("create database %1 template %2").arg(name, m_template));
        return name;
    }
    void drop(const QString& name) { run(QStringLiteral("drop database if exists %1 with (force)").arg(name)); }

private:
    // Any status other than PGRES_COMMAND_OK counts as a failure; when fatal, the program stops
    // with the statement and the server's message.
    void run(const QString& sql, bool fatal = true) {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok && fatal) qFatal("%s: %s", qPrintable(sql), PQerrorMessage(m_conn));
        PQclear(r);
    }

    // Databases of test programs that ended without dropping theirs (a crash,
    // a kill on timeout).
    void dropLeftOvers() {
        // The backslash makes the underscore literal in LIKE, so only names beginning with xl_t
        // are listed, not xlXt and the like.
        PGresult* r = PQexec(m_conn, "select datname from pg_database where datname like 'xl\\_t%'");
        QStringList dead;
        // Captures the owning pid from both xl_tpl_<pid> and xl_t<pid>_<n>; xl_t4711_3 yields
        // 4711, while names such as xl_e4711_1 do not match.
        static const QRegularExpression ours(QStringLiteral("^xl_t(?:pl_)?(\\d+)(?:_\\d+)?$"));
        for (int i = 0; i < PQntuples(r); ++i) {
            const QString name = QString::fromUtf8(PQgetvalue(r, i, 0));
            const QRegularExpressionMatch m = ours.match(name);
            // Signal 0 only tests for the process: ESRCH means no such process, so the database is
            // orphaned; a live pid, or EPERM for another user's process, keeps it.
            if (m.hasMatch() && kill(pid_t(m.captured(1).toLongLong()), 0) != 0 && errno == ESRCH) dead << name;
        }
        PQclear(r);
        // Failures are ignored so one refused drop does not stop the cleanup or the program.
        for (const QString& name : dead) run(QStringLiteral("drop database if exists %1 with (force)").arg(name), false);
    }

    PGconn* m_conn = nullptr;
    QString m_template;
    int m_made = 0;
};

// One instance per program, built on the first server test and destroyed at exit, which drops the
// template.
ServerMaintenance& Server() {
    static ServerMaintenance server;
    return server;
}

// Each test gets its own copy of the template under the file name the program opens, owner
// read/write set on the copy, in its own temporary folder.
std::unique_ptr<TDataModule5> openCopy(const QTemporaryDir& dir) {
    const QString file = dir.filePath(TDataModule5::databaseFileName());
    if (!QFile::copy(TemplateDatabasePath(), file)) qFatal("cannot copy the template database");
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto db = std::make_unique<TDataModule5>(dir.path());
    if (!db->open()) qFatal("cannot open the test database: %s", qPrintable(db->lastError()));
    return db;
}

// The temporary folder still serves as the program's folder; only the data lives on the server.
std::unique_ptr<TDataModule5> openServer(const QTemporaryDir& dir, const QString& name) {
    auto db = std::make_unique<TDataModule5>(dir.path());
    db->setServer(ServerDatabaseUrl(name));
    if (!db->open()) qFatal("cannot open the test database: %s", qPrintable(db->lastError()));
    return db;
}

}  // namespace

// Members are built in declaration order (m_dir, m_serverDatabase, m_db, m_session, m_prompter,
// m_ctx), so the folder exists before the database opens in it and m_ctx binds references to
// members already built.
TestDatabase::TestDatabase()
    : m_serverDatabase(::onServer() ? Server().create() : QString()),
      m_db(m_serverDatabase.isEmpty() ? openCopy(m_dir) : openServer(m_dir, m_serverDatabase)),
      m_ctx{*m_db, m_session, m_prompter} {
    m_db->setOnlineProbe([] { return true; });
    m_session.AppDir = m_db->appDir();
    m_session.CurrentOperator = QStringLiteral("admin");
    m_session.CurrentOperatorId = QStringLiteral("0001");
    // Every key in the permission list is granted with the value "1", which is what makes the
    // admin session hold all permissions.
    m_session.PermissionKeys = PermissionKeyList();
    for (const QString& key : m_session.PermissionKeys) m_session.Permissions.insert(key, QStringLiteral("1"));
    m_session.LoggedIn = true;
}

TestDatabase::~TestDatabase() {
    // Closed before the server drop; for a file, the temporary folder removes it afterwards.
    m_db->close();
    if (!m_serverDatabase.isEmpty()) Server().drop(m_serverDatabase);
}

// Same folder and, on a server, the same database, so both connections see one set of data; a
// failed open fails the test but the unopened object is still returned.
std::unique_ptr<TDataModule5> TestDatabase::connectAgain() const {
    auto db = std::make_unique<TDataModule5>(m_dir.path());
    if (!m_serverDatabase.isEmpty()) db->setServer(ServerDatabaseUrl(m_serverDatabase));
    EXPECT_TRUE(db->open()) << db->lastError();
    return db;
}

// count("t", "id = ?", {5}) runs select count(*) as n from t where id = ? and returns the first
// cell as an int.
int TestDatabase::count(const QString& table, const QString& where, const QVariantList& params) {
    QString sql = QStringLiteral("select count(*) as n from ") + table;
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    return scalar(sql, params).toInt();
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& params) {
    // On an error the test fails but goes on with whatever scalar() gives for the failed result.
    const SqlRows rows = m_db->OpenSQL(sql, params);
    EXPECT_TRUE(rows.ok()) << sql.toStdString() << ": " << rows.error().toStdString();
    return rows.scalar();
}

void TestDatabase::exec(const QString& sql, const QVariantList& params) {
    EXPECT_TRUE(m_db->RunSQL(sql, params)) << sql.toStdString() << ": " << m_db->lastError().toStdString();
}

QString TestDatabase::joined(const QString& sql, const QString& cellSeparator, const QString& rowSeparator,
                             const QVariantList& params) {
    const SqlRows rows = m_db->OpenSQL(sql, params);
    EXPECT_TRUE(rows.ok()) << sql.toStdString() << ": " << rows.error().toStdString();
    QStringList lines;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const QVariant& v : rows.values(r)) {
            // Doubles and 64-bit integers both go through FormatNumber, so a value read as a
            // double on one engine and as an integer on the other prints the same.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong;
            cells << (v.isNull() ? QString() : number ? FormatNumber(v.toDouble()) : v.toString());
        }
        lines << cells.join(cellSeparator);
    }
    return lines.join(rowSeparator);
}

void TestDatabase::refuse(const QString& event, const QString& table, const QString& message,
                          const QString& when) {
    // refuse() and allow() derive the same name, refuse_<event>_<table>, e.g. refuse_update_t,
    // which is how allow() finds the trigger.
    const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
    QString quoted = message;
    // Single quotes are doubled once, for the SQL literal that holds the message.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!onServer()) {
        // SQLite: raise(abort, ...) fails the statement with the message; a condition becomes a
        // WHEN clause on new/old.
        exec(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                 .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("when ") + when, quoted));
        return;
    }
    // PostgreSQL: the message sits in a literal inside the function body, itself a quoted literal,
    // so its quotes are doubled a second time: it's becomes it''s and then it''''s.
    exec(QStringLiteral("create function %1() returns trigger language plpgsql as"
                        " 'begin raise exception ''%2''; end'")
             .arg(name, QString(quoted).replace(QLatin1Char('\''), QStringLiteral("''"))));
    // Fires for each row; the condition needs parentheses on PostgreSQL, and the trigger shares
    // its function's name.
    exec(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function %1()")
             .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
}

void TestDatabase::allow(const QString& event, const QString& table) {
    const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
    // PostgreSQL trigger names belong to a table, so that drop must name it; SQLite trigger names
    // are unique across the database.
    exec(onServer() ? QStringLiteral("drop trigger %1 on %2").arg(name, table) : QStringLiteral("drop trigger %1").arg(name));
}

QString TestDatabase::dump() {
    QString out;
    // Tables come sorted from TableNames and rows are sorted as text, so the engines' differing
    // row orders do not change the dump.
    for (const QString& table : TableNames(*m_db)) {
        const SqlRows rows = m_db->OpenSQL(QStringLiteral("select * from ") + table);
        EXPECT_TRUE(rows.ok()) << table.toStdString() << ": " << rows.error().toStdString();
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            // Doubles get 17 significant digits, enough to tell any two distinct doubles apart,
            // and NULL is spelled out so it differs from an empty text.
            for (const QVariant& v : rows.values(r))
                cells << (v.isNull() ? QStringLiteral("NULL")
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                            : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
        std::sort(lines.begin(), lines.end());
        out += table + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out;
}

QStringList TableNames(TDataModule5& db) {
    // Server: base tables of the current schema only, leaving out views; SQLite: every table whose
    // name does not start with sqlite. Lower case makes both engines' names compare equal.
    const SqlRows rows = db.OpenSQL(
        db.isServer() ? QStringLiteral("select table_name as name from information_schema.tables"
                                       " where table_schema = current_schema() and table_type = 'BASE TABLE'")
                      : QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    QStringList names;
    for (int r = 0; r < rows.size(); ++r) names << rows.values(r).value(0).toString().toLower();
    names.sort();
    return names;
}

QStringList ColumnNames(TDataModule5& db, const QString& table) {
    // Both queries bind the table name as a parameter and order by declared position; names keep
    // the case each engine reports.
    const SqlRows rows = db.OpenSQL(
        db.isServer() ? QStringLiteral("select column_name as name from information_schema.columns"
                                       " where table_schema = current_schema() and table_name = ?"
                                       " order by ordinal_position")
                      : QStringLiteral("select name from pragma_table_info(?) order by cid"),
        {table});
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    QStringList names;
    for (int r = 0; r < rows.size(); ++r) names << rows.values(r).value(0).toString();
    return names;
}
