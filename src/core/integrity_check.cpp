#include "core/integrity_check.h"

#include <QDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <utility>

#include <sqlite3.h>

#include "core/data_module.h"

namespace {

// How long the check waits for a till that is writing, and how many of the
// engine's findings are worth showing.
constexpr int kBusyMilliseconds = 10000;
constexpr int kShownProblems = 5;
// Pages copied in one step of the check's copy: 512 KB of 4 KB pages, a few
// milliseconds of the file's read lock even when they come from the disk.
constexpr int kPagesPerStep = 128;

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

IntegrityCheck::IntegrityCheck(QObject* parent) : QObject(parent), m_steps(new QTimer(this)) {
    m_steps->setInterval(0);
    connect(m_steps, &QTimer::timeout, this, &IntegrityCheck::copyStep);
}

IntegrityCheck::~IntegrityCheck() {
    if (m_copying) m_copying->endCopy();
    // The check only reads; a window that closes waits for it rather than
    // leaving a thread behind with the file open.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    delete m_copy;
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

void IntegrityCheck::start(TDataModule5& db) {
    if (running()) return;
    if (db.isServer()) {
        // As a check would: the answer arrives after start() has returned.
        QMetaObject::invokeMethod(this, [this] { emit finished(QString()); }, Qt::QueuedConnection);
        return;
    }
    // Readable by its owner only, as the database itself; removed with it.
    m_copy = new QTemporaryFile(QDir::temp().filePath(QStringLiteral("xinglan-check-XXXXXX.dat")));
    QString error = m_copy->open() ? db.beginCopy(m_copy->fileName()) : m_copy->errorString();
    if (!error.isNull()) {
        // Nothing was read: no finding either way, only the reason in the log.
        qWarning().noquote() << "The database check could not copy the file:" << error;
        delete std::exchange(m_copy, nullptr);
        QMetaObject::invokeMethod(this, [this] { emit finished(QString()); }, Qt::QueuedConnection);
        return;
    }
    m_copying = &db;
    m_steps->start();
}

void IntegrityCheck::copyStep() {
    // A step inside an operation's transaction would copy its unfinished writes.
    if (m_copying->transactionDepth() > 0) return;
    QString error;
    const TDataModule5::CopyStep step = m_copying->stepCopy(kPagesPerStep, &error);
    if (step == TDataModule5::CopyStep::More) return;
    m_steps->stop();
    m_copying = nullptr;
    if (step == TDataModule5::CopyStep::Done) {
        start(m_copy->fileName());
        return;
    }
    delete std::exchange(m_copy, nullptr);
    // Pages of the file that cannot be read are what the check looks for;
    // anything else (the copy abandoned by a restore, a full temporary
    // folder) says nothing about the file.
    if (error.contains(QLatin1String("malformed")) || error.contains(QLatin1String("not a database"))) {
        emit finished(error);
        return;
    }
    if (!error.isEmpty()) qWarning().noquote() << "The database check could not copy the file:" << error;
    emit finished(QString());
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
        delete std::exchange(m_copy, nullptr);
        emit finished(problem);
    });
    thread->start();
}

QString IntegrityCheck::failureMessage(const QString& problem) {
    return QStringLiteral("数据库文件已损坏，检查发现：\n%1\n\n请不要继续录入数据，先用“数据恢复”从最近的备份恢复。")
        .arg(problem);
}
