/*
 * Takes and drops an advisory lock on the hidden lock file beside a database, and names the
 * processes holding it when the lock is refused. take sets a shared or exclusive
 * open-file-description lock. shared retries it every 50 ms until waitMs has passed, while
 * exclusive tries only once. A refusal carries the holders that OtherFileUsers finds by scanning
 * /proc.
 */
#include "core/file_use.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kRetryMs = 50;

// Locks of the open file description, not of the process: two connections
// of one program conflict as two programs do, and closing one of them does
// not drop the other's lock.
bool setLock(int fd, short type) {
    // Zero-filled, so l_start and l_len are 0, which covers the whole file, and l_pid is 0, as
    // F_OFD_SETLK requires.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

QString FileUseLock::lockPath(const QString& databasePath) {
    const QFileInfo file(databasePath);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".lock");
}

QString FileUseLock::take(const QString& databasePath, short type) {
    // Drops any lock this object already holds, so a retry opens a fresh descriptor instead of
    // leaking the old one.
    release();
    const QString path = lockPath(databasePath);
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        return QStringLiteral("无法打开文件 %1：%2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (setLock(m_fd, type)) return {};
    const int error = errno;
    release();
    // EACCES or EAGAIN means a conflicting lock is held; any other error is reported with its
    // system text.
    if (error == EACCES || error == EAGAIN) return FileInUseText(OtherFileUsers(databasePath));
    return QStringLiteral("无法锁定文件 %1：%2")
        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

QString FileUseLock::shared(const QString& databasePath, int waitMs) {
    // With waitMs 10000 this tries at waited 0, 50, … 10000, which is 201 attempts over about ten
    // seconds.
    for (int waited = 0;; waited += kRetryMs) {
        const QString error = take(databasePath, F_RDLCK);
        if (error.isNull()) return {};
        // Compared by prefix because the refusal may list the holders after the colon; any other
        // error ends the wait at once.
        if (!error.startsWith(FileInUseText({}))) return error;
        if (waited >= waitMs) return QStringLiteral("数据库正在恢复，请稍候再试");
        QThread::msleep(kRetryMs);
    }
}

QString FileUseLock::exclusive(const QString& databasePath) {
    return take(databasePath, F_WRLCK);
}

void FileUseLock::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

QStringList OtherFileUsers(const QString& databasePath) {
    // Empty when the lock file does not exist, and then nothing can hold it.
    const QString lock = QFileInfo(FileUseLock::lockPath(databasePath)).canonicalFilePath();
    QStringList users;
    if (lock.isEmpty()) return users;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        // This process is never listed, and /proc entries that are not process ids are skipped.
        if (pid == self || !pid.front().isDigit()) continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) != lock) continue;
            // The program's own name, from its command line (comm is cut short).
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
            const QString name =
                command.open(QIODevice::ReadOnly)
                    ? QFileInfo(QString::fromLocal8Bit(command.readAll().split('\0').value(0))).fileName()
                    : QString();
            users << QStringLiteral("%1（进程 %2）").arg(name.isEmpty() ? QStringLiteral("?") : name, pid);
            // One entry per process, however many of its descriptors point at the lock file.
            break;
        }
    }
    return users;
}

QString FileInUseText(const QStringList& users) {
    const QString text = QStringLiteral("另一个程序正在使用数据库，请先关闭它");
    return users.isEmpty() ? text : text + QStringLiteral("：") + users.join(QStringLiteral("、"));
}
