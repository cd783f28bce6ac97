#pragma once

#include <QString>
#include <QStringList>

// Every program that has a database file open holds a shared lock on a small
// file beside it ("." + the file's name + ".lock"); a restore, which puts
// another file in its place, needs that lock alone. The engine's own locks
// cannot tell this: between two statements a program holds none of them, and
// one left running on a replaced file would go on reading its old pages and
// fail at every write without saying why.
class FileUseLock final {
public:
    FileUseLock() = default;
    ~FileUseLock() { release(); }
    FileUseLock(const FileUseLock&) = delete;
    FileUseLock& operator=(const FileUseLock&) = delete;

    // Takes the shared lock, waiting up to waitMs while a restore holds the
    // file. Null on success, else why not.
    QString shared(const QString& databasePath, int waitMs);
    // Takes the lock alone, at once. Null on success, else the refusal, which
    // names the other programs where they can be seen.
    QString exclusive(const QString& databasePath);
    void release();

    static QString lockPath(const QString& databasePath);

private:
    QString take(const QString& databasePath, short type);

    int m_fd = -1;
};

// The other programs that have the database at path open, as "name（进程 pid）";
// empty when none is seen (a program of another user may not be).
QStringList OtherFileUsers(const QString& databasePath);

// "另一个程序正在使用数据库，请先关闭它", naming the programs when they are known.
QString FileInUseText(const QStringList& users);
