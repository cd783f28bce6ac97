#include "core/integrity_check.h"

#include <QThread>

#include <sqlite3.h>

#include "core/data_module.h"

namespace {

// How long the check waits for a till that is writing, and how many of the
// engine's findings are worth showing.
constexpr int kBusyMilliseconds = 10000;
constexpr int kShownProblems = 5;

}  // namespace

QString QuickCheckFile(const QString& path) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK) {
        const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(opened));
        sqlite3_close(db);
        return error;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    sqlite3_stmt* statement = nullptr;
    QStringList problems;
    if (sqlite3_prepare_v2(db, "pragma quick_check", -1, &statement, nullptr) != SQLITE_OK) {
        problems << QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (line != QLatin1String("ok") && problems.size() < kShownProblems) problems << line;
        }
        if (rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return problems.join(QLatin1Char('\n'));
}

IntegrityCheck::~IntegrityCheck() {
    // The check only reads; a window that closes waits for it rather than
    // leaving a thread behind with the file open.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

namespace {

class CheckThread final : public QThread {
public:
    explicit CheckThread(QString path) : m_path(std::move(path)) {}
    QString problem;

protected:
    void run() override { problem = QuickCheckFile(m_path); }

private:
    QString m_path;
};

}  // namespace

void IntegrityCheck::start(const TDataModule5& db) {
    if (!db.isServer()) {
        start(db.databasePath());
    } else if (!m_thread) {
        // As a check would: the answer arrives after start() has returned.
        QMetaObject::invokeMethod(this, [this] { emit finished(QString()); }, Qt::QueuedConnection);
    }
}

void IntegrityCheck::start(const QString& path) {
    if (m_thread) return;
    auto* thread = new CheckThread(path);
    m_thread = thread;
    // Queued to this object's thread; the destructor waits for the check, and
    // a result arriving after this is gone is dropped with its context.
    connect(thread, &QThread::finished, this, [this, thread] {
        thread->wait();
        const QString problem = thread->problem;
        delete thread;
        m_thread = nullptr;
        emit finished(problem);
    });
    thread->start();
}

QString IntegrityCheck::failureMessage(const QString& problem) {
    return QStringLiteral("数据库文件已损坏，检查发现：\n%1\n\n请不要继续录入数据，先用“数据恢复”从最近的备份恢复。")
        .arg(problem);
}
