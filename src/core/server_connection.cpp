#include "core/server_connection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>


#include <algorithm>
#include <limits>
#include <vector>

#include "core/formatting.h"
#include "core/libpq_api.h"

namespace {

// The client library, loaded by the first connection (connectAnew): every
// call below is made with a connection or a result of it in hand.
const LibPq& pq() { return *LoadLibPq(); }

}  // namespace

namespace {

// Type numbers of the server's built-in types that the program reads.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// Writers wait for each other as long as on the file engine, then give up
// with a message instead of hanging the till. The server's notices and
// warnings (a table dropped "if exists" that was not there) are not the
// till's business; its errors come back with each statement.
constexpr const char* kSessionSettings = "set lock_timeout = '10s'; set client_min_messages = error";

// Between two attempts to reach a server that is starting again.
constexpr int kReconnectPauseMs = 250;

// A program runs a few hundred distinct statements; the bound keeps a caller
// that builds texts on the fly from filling the server's memory.
constexpr size_t kKeptStatements = 512;

struct ResultDeleter {
    void operator()(PGresult* result) const { pq().PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The first word of a statement, in lower case.
QString firstWord(const QString& sql) {
    int start = 0;
    while (start < sql.size() && (sql[start].isSpace() || sql[start] == u'(')) ++start;
    int end = start;
    while (end < sql.size() && sql[end].isLetter()) ++end;
    return sql.mid(start, end - start).toLower();
}

// Statements the server can keep prepared and run with values.
bool isPreparable(const QString& sql) {
    static const QStringList kinds{QStringLiteral("select"), QStringLiteral("insert"),
                                   QStringLiteral("update"), QStringLiteral("delete"),
                                   QStringLiteral("with"),   QStringLiteral("values")};
    return kinds.contains(firstWord(sql));
}

// One bound value in the server's text form, with the type the server is told.
// Only doubles and bytes carry a type: everything else is sent untyped, so
// that the server reads it as whatever the column or comparison beside it
// is, as the file engine does with its loose column types.
struct Bound {
    QByteArray text;
    bool null = false;
    Oid type = 0;
    int format = 0;  // 0 text, 1 binary
};

Bound bind(const QVariant& value) {
    Bound bound;
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            bound.null = true;
            break;
        case QMetaType::QString: {
            const auto* text = static_cast<const QString*>(value.constData());
            bound.null = text->isNull();
            bound.text = text->toUtf8();
            break;
        }
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            bound.null = bytes->isNull();
            bound.text = *bytes;
            bound.type = kBytea;
            bound.format = 1;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            bound.null = !moment.isValid();
            bound.text = DateTimeText(moment).toUtf8();
            break;
        }
        case QMetaType::QDate:
            bound.null = !value.toDate().isValid();
            bound.text = DateText(value.toDate()).toUtf8();
            break;
        case QMetaType::Bool:
            bound.text = value.toBool() ? "1" : "0";
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            bound.type = kFloat8;
            if (std::isnan(number))
                bound.text = "NaN";
            else if (std::isinf(number))
                bound.text = number > 0 ? "Infinity" : "-Infinity";
            else
                bound.text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
            break;
        }
        case QMetaType::QTime:
            bound.null = !value.toTime().isValid();
            bound.text = value.toString().toUtf8();
            break;
        default:
            bound.null = value.isNull();
            bound.text = value.toString().toUtf8();
            break;
    }
    return bound;
}

// A cell in the form the file engine gives it.
QVariant cell(const PGresult* result, int row, int column, Oid type) {
    if (pq().PQgetisnull(result, row, column)) {
        static const QVariant null{QMetaType::fromType<QString>()};
        return null;
    }
    const char* text = pq().PQgetvalue(result, row, column);
    const int size = pq().PQgetlength(result, row, column);
    switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant(qlonglong(QByteArray::fromRawData(text, size).toLongLong()));
        case kBool:
            return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
        case kFloat4:
        case kFloat8:
        case kNumeric: {
            const QByteArray number = QByteArray::fromRawData(text, size);
            if (number == "NaN") return QVariant(std::numeric_limits<double>::quiet_NaN());
            if (number == "Infinity") return QVariant(std::numeric_limits<double>::infinity());
            if (number == "-Infinity") return QVariant(-std::numeric_limits<double>::infinity());
            return QVariant(number.toDouble());
        }
        case kBytea: {
            size_t length = 0;
            unsigned char* bytes = pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(length));
            pq().PQfreemem(bytes);
            return QVariant(data);
        }
        default:
            return QVariant(QString::fromUtf8(text, size));
    }
}

std::shared_ptr<const SqlColumns> columnsOf(const PGresult* result) {
    QStringList names;
    const int count = pq().PQnfields(result);
    names.reserve(count);
    for (int i = 0; i < count; ++i) names << QString::fromUtf8(pq().PQfname(result, i));
    return std::make_shared<const SqlColumns>(std::move(names));
}

QString resultError(const PGresult* result) {
    QString text = QString::fromUtf8(pq().PQresultErrorMessage(result)).trimmed();
    if (text.startsWith(QLatin1String("ERROR:"))) text = text.mid(6).trimmed();
    return text;
}

}  // namespace

QString ServerStatementText(const QString& sql, int* placeholders) {
    QString text;
    text.reserve(sql.size() + 16);
    int count = 0;
    const int size = int(sql.size());
    for (int i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quoted text or name, its doubled quotes included.
            int end = i + 1;
            while (end < size) {
                if (sql[end] == c) {
                    if (end + 1 < size && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            text += QStringView(sql).mid(i, end - i + 1);
            i = end;
        } else if (c == u'$' && i + 1 < size && sql[i + 1] == u'$') {
            // A function body quoted with $$ … $$.
            const int end = int(sql.indexOf(QLatin1String("$$"), i + 2));
            const int stop = end < 0 ? size : end + 2;
            text += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'?') {
            // "?" takes the number after the largest so far; "?3" names its own.
            int end = i + 1;
            while (end < size && sql[end].isDigit()) ++end;
            const int number = end > i + 1 ? QStringView(sql).mid(i + 1, end - i - 1).toInt() : count + 1;
            count = std::max(count, number);
            text += u'$' + QString::number(number);
            i = end - 1;
        } else if ((c == u'l' || c == u'L') && (i == 0 || !isNameCharacter(sql[i - 1])) && i + 4 <= size &&
                   QStringView(sql).mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) == 0 &&
                   (i + 4 == size || !isNameCharacter(sql[i + 4]))) {
            text += QLatin1String("ilike");
            i += 3;
        } else {
            text += c;
        }
    }
    if (placeholders) *placeholders = count;
    return text;
}

ServerConnection::ServerConnection() = default;

ServerConnection::~ServerConnection() {
    if (m_conn) pq().PQfinish(m_conn);
}

bool ServerConnection::isOpen() const {
    return m_conn != nullptr;
}

QString ServerConnection::connectionError(const char* what) const {
    // libpq's text runs over several lines; a message box shows it as one.
    const QString reason = m_conn ? QString::fromUtf8(pq().PQerrorMessage(m_conn)).simplified() : QString();
    return QString::fromUtf8(what) + reason;
}

QString RestoringText() { return QStringLiteral("数据库正在恢复，请稍候再试"); }

bool ServerConnection::connect(const QString& url, QString* error) {
    m_url = url;
    return connectAnew("无法连接数据库服务器：", error);
}

bool ServerConnection::connectAnew(const char* failure, QString* error) {
    if (m_conn) {
        pq().PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_prepared.clear();
    if (QString why; !LoadLibPq(&why)) {
        *error = QString::fromUtf8(failure) + why;
        return false;
    }
    const QByteArray target = m_url.toUtf8();
    // Given before the url, so that the url's own values win; the encoding
    // after it, because every text the program sends and reads is UTF-8.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", "xinglan", target.constData(), "UTF8", nullptr};
    m_conn = pq().PQconnectdbParams(keywords, values, 1);
    if (!m_conn || pq().PQstatus(m_conn) != CONNECTION_OK) {
        *error = connectionError(failure);
        if (m_conn) pq().PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    return admit(error);
}

bool ServerConnection::admit(QString* error) {
    Result set(pq().PQexec(m_conn, kSessionSettings));
    Result mark(pq().PQexec(m_conn, QByteArray("select pg_try_advisory_xact_lock_shared(") +
                                   QByteArray::number(kRestoreMarkKey) + ")"));
    QString refusal;
    if (pq().PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
        refusal = resultError(set.get());
    } else if (pq().PQresultStatus(mark.get()) != PGRES_TUPLES_OK) {
        refusal = resultError(mark.get());
    } else if (qstrcmp(pq().PQgetvalue(mark.get(), 0, 0), "t") != 0) {
        refusal = RestoringText();
    }
    if (refusal.isNull()) return true;
    *error = refusal;
    pq().PQfinish(m_conn);
    m_conn = nullptr;
    return false;
}

bool ServerConnection::isBroken() const { return !m_conn || pq().PQstatus(m_conn) != CONNECTION_OK; }

bool ServerConnection::reconnect(int waitMs, QString* error) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (connectAnew("与数据库服务器的连接已断开：", error)) return true;
        if (waited.elapsed() >= waitMs || *error == RestoringText()) return false;
        QThread::msleep(kReconnectPauseMs);
    }
}

bool ServerConnection::ensureConnected(bool inTransaction, QString* error) {
    if (!m_conn && m_url.isEmpty()) {
        *error = QStringLiteral("数据库未打开");
        return false;
    }
    if (m_conn && pq().PQstatus(m_conn) == CONNECTION_OK) return true;
    if (inTransaction) {
        *error = connectionError("与数据库服务器的连接已断开，本次操作未完成：");
        return false;
    }
    // A connection that broke, or one a restore turned away: made anew.
    return connectAnew("与数据库服务器的连接已断开：", error);
}

bool ServerConnection::execute(const QString& sql, const QVariantList& params, bool inTransaction,
                               QList<QVariantList>* rows, std::shared_ptr<const SqlColumns>* columns,
                               qint64* affected, QString* error) {
    if (!ensureConnected(inTransaction, error)) return false;
    if (attempt(sql, params, rows, columns, affected, error)) return true;
    // Another till changed a table that a kept "select *" reads (a newer
    // program's upgrade): outside a transaction it is prepared again.
    if (!inTransaction && pq().PQstatus(m_conn) == CONNECTION_OK &&
        error->contains(QLatin1String("cached plan must not change result type"))) {
        forgetPrepared();
        if (rows) rows->clear();
        return attempt(sql, params, rows, columns, affected, error);
    }
    // A connection the server dropped since the last statement (a restart, an
    // idle cut) shows only now. A read outside a transaction is asked again on
    // a new connection; a write is not, as it may have been done before the
    // line broke: its operation fails, and the next one connects again.
    // The start of a transaction is asked again too: nothing was done yet.
    const QString kind = firstWord(sql);
    if (inTransaction || pq().PQstatus(m_conn) == CONNECTION_OK ||
        (kind != QLatin1String("select") && kind != QLatin1String("begin")))
        return false;
    if (!ensureConnected(false, error)) return false;
    if (rows) rows->clear();
    return attempt(sql, params, rows, columns, affected, error);
}

bool ServerConnection::attempt(const QString& sql, const QVariantList& params, QList<QVariantList>* rows,
                               std::shared_ptr<const SqlColumns>* columns, qint64* affected, QString* error) {
    std::vector<Bound> bound;
    bound.reserve(size_t(params.size()));
    QString key = sql;
    if (!params.isEmpty()) key += QChar(0x1f);
    for (const QVariant& value : params) {
        bound.push_back(bind(value));
        key += QChar(u'0' + (bound.back().type == kFloat8 ? 1 : bound.back().type == kBytea ? 2 : 0));
    }

    Result result;
    Prepared* used = nullptr;
    if (isPreparable(sql)) {
        auto kept = m_prepared.find(key);
        if (kept == m_prepared.end()) {
            int placeholders = 0;
            const QByteArray text = ServerStatementText(sql, &placeholders).toUtf8();
            if (placeholders != params.size()) {
                *error = QStringLiteral("parameter count mismatch: %1 values for %2 placeholders")
                             .arg(params.size())
                             .arg(placeholders);
                return false;
            }
            if (m_prepared.size() >= kKeptStatements) forgetPrepared();
            const QByteArray name = "xl" + QByteArray::number(++m_nextName);
            std::vector<Oid> types;
            for (const Bound& b : bound) types.push_back(b.type);
            Result prepared(pq().PQprepare(m_conn, name.constData(), text.constData(), int(types.size()),
                                      types.empty() ? nullptr : types.data()));
            if (pq().PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                *error = pq().PQstatus(m_conn) == CONNECTION_OK
                             ? resultError(prepared.get())
                             : connectionError("与数据库服务器的连接已断开，本次操作未完成：");
                return false;
            }
            kept = m_prepared.emplace(key, Prepared{name, placeholders, {}}).first;
        }
        used = &kept->second;
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Bound& b : bound) {
            values.push_back(b.null ? nullptr : b.text.constData());
            lengths.push_back(int(b.text.size()));
            formats.push_back(b.format);
        }
        result.reset(pq().PQexecPrepared(m_conn, kept->second.name.constData(), int(bound.size()),
                                    values.empty() ? nullptr : values.data(),
                                    lengths.empty() ? nullptr : lengths.data(),
                                    formats.empty() ? nullptr : formats.data(), 0));
    } else if (params.isEmpty()) {
        // Transaction control, table and index changes, settings: run as sent.
        result.reset(pq().PQexec(m_conn, ServerStatementText(sql).toUtf8().constData()));
        // A kept "select *" must not go on with the columns a table had
        // before this connection changed it.
        static const QStringList kChanges{QStringLiteral("create"), QStringLiteral("alter"),
                                          QStringLiteral("drop")};
        if (pq().PQresultStatus(result.get()) == PGRES_COMMAND_OK && kChanges.contains(firstWord(sql)))
            forgetPrepared();
    } else {
        *error = QStringLiteral("values can only be bound to select, insert, update and delete");
        return false;
    }

    const ExecStatusType status = pq().PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        *error = pq().PQstatus(m_conn) == CONNECTION_OK
                     ? resultError(result.get())
                     : connectionError("与数据库服务器的连接已断开，本次操作未完成：");
        return false;
    }
    // A commit after a failed statement ends the transaction as a rollback
    // without an error of its own: that must not read as saved.
    if (qstrcmp(pq().PQcmdStatus(result.get()), "ROLLBACK") == 0 && firstWord(sql) == QLatin1String("commit")) {
        *error = QStringLiteral("事务中有语句失败，整个事务已撤销");
        return false;
    }
    if (affected) *affected = QByteArray(pq().PQcmdTuples(result.get())).toLongLong();
    if (columns) {
        if (!used) {
            *columns = columnsOf(result.get());
        } else {
            if (!used->columns || used->columns->size() != pq().PQnfields(result.get()))
                used->columns = columnsOf(result.get());
            *columns = used->columns;
        }
    }
    if (rows) {
        const int count = pq().PQntuples(result.get());
        const int width = pq().PQnfields(result.get());
        std::vector<Oid> types(static_cast<size_t>(width));
        for (int c = 0; c < width; ++c) types[size_t(c)] = pq().PQftype(result.get(), c);
        rows->reserve(count);
        for (int r = 0; r < count; ++r) {
            QVariantList values(width);
            QVariant* target = values.data();
            for (int c = 0; c < width; ++c) target[c] = cell(result.get(), r, c, types[size_t(c)]);
            rows->append(std::move(values));
        }
    }
    return true;
}

void ServerConnection::forgetPrepared() {
    Result dropped(pq().PQexec(m_conn, "deallocate all"));
    m_prepared.clear();
}

qint64 ServerConnection::lastInsertId() {
    if (!m_conn || pq().PQstatus(m_conn) != CONNECTION_OK) return 0;
    // The server's lastval() fails when no counter was used yet, and a failure
    // inside a transaction would undo it: the database's xl_lastval() catches that.
    Result result(pq().PQexec(m_conn, "select xl_lastval()"));
    if (pq().PQresultStatus(result.get()) != PGRES_TUPLES_OK || pq().PQntuples(result.get()) != 1) return 0;
    return QByteArray(pq().PQgetvalue(result.get(), 0, 0)).toLongLong();
}
