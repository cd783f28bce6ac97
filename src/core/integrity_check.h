#pragma once

#include <QObject>
#include <QString>

class TDataModule5;

// The engine's own check of a database file (PRAGMA quick_check) on a
// read-only connection of its own: an empty text when the file is sound,
// else what the engine found (the first lines) or why the file could not be
// read at all.
QString QuickCheckFile(const QString& path);

// Runs QuickCheckFile in a background thread, so that the operator can work
// while a large file is read through; finished() arrives on the thread that
// started it.
class IntegrityCheck final : public QObject {
    Q_OBJECT
public:
    explicit IntegrityCheck(QObject* parent = nullptr);
    ~IntegrityCheck() override;

    void start(const QString& path);
    // Checks the file of db, open in this program. The check reads the whole
    // file, holding its read lock all the while (seconds on a large shop's
    // file), so it reads a copy instead: the copy is made on db's own
    // connection a few pages at a time from this thread's event loop, and a
    // sale saved meanwhile waits for one step at most. A server keeps its
    // data safe from torn writes itself and has no file here to check: the
    // check then finds nothing.
    void start(TDataModule5& db);
    bool running() const { return m_thread != nullptr || m_copying != nullptr; }

    // What the operator is told when the check failed: names the damage and
    // 数据恢复, where a backup is brought back.
    static QString failureMessage(const QString& problem);

signals:
    void finished(const QString& problem);  // empty when the file is sound

private:
    void copyStep();

    class QThread* m_thread = nullptr;
    // While the copy is being made: the database it is made from, the copy.
    TDataModule5* m_copying = nullptr;
    class QTemporaryFile* m_copy = nullptr;
    class QTimer* m_steps;
};
