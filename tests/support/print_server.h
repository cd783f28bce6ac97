#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <unistd.h>

// A CUPS scheduler of the test's own: its configuration, spool and socket in a
// temporary folder, nothing of the system's print service used or changed.
// Its queues are raw queues whose device is a file. A file: device takes no
// raw job (the scheduler only writes filter output there), so the device is
// a four-line backend that appends each job to the file, as a receipt
// printer on /dev/usb/lp0 would print it.
class PrintServer final {
public:
    QString start() {
        const QString cupsd = tool(QStringLiteral("cupsd"));
        const QString lpadmin = tool(QStringLiteral("lpadmin"));
        if (cupsd.isEmpty() || lpadmin.isEmpty())
            return QStringLiteral("cupsd or lpadmin is not installed (apt-get install cups-daemon cups-client)");
        if (!m_root.isValid()) return QStringLiteral("no temporary folder");
        // The scheduler started by root runs its backends as lp, which must
        // reach the output folder.
        QFile::setPermissions(m_root.path(), kOpen);
        const QDir root(m_root.path());
        for (const char* dir : {"conf", "spool/tmp", "cache", "state", "log", "bin/backend", "out"})
            root.mkpath(QLatin1String(dir));
        QFile::setPermissions(root.filePath(QStringLiteral("out")), kOpen | QFile::WriteGroup | QFile::WriteOther);
        if (!QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root.filePath(QStringLiteral("bin/daemon"))))
            return QStringLiteral("cannot link the scheduler's helpers");
        const QString backend = QStringLiteral(
            "#!/bin/sh\n"
            "[ $# -eq 0 ] && { echo 'direct receiptfile \"Unknown\" \"Receipt file\"'; exit 0; }\n"
            "out=\"${DEVICE_URI#receiptfile:}\"\n"
            "if [ $# -ge 6 ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
        QString files = QStringLiteral(
                            "ServerRoot %1/conf\nServerBin %1/bin\nDataDir /usr/share/cups\nRequestRoot %1/spool\n"
                            "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\nPrintcap %1/state/printcap\n"
                            "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                            "FileDevice Yes\n")
                            .arg(root.path());
        if (geteuid() == 0) {
            files += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");
        } else if (const group* g = getgrgid(getegid())) {
            files += QStringLiteral("SystemGroup %1\n").arg(QString::fromLocal8Bit(g->gr_name));
        }
        m_socket = root.filePath(QStringLiteral("cups.sock"));
        const QString conf = QStringLiteral(
                                 "Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                 .arg(m_socket);
        if (!writeText(root.filePath(QStringLiteral("bin/backend/receiptfile")), backend, kOpen) ||
            !writeText(root.filePath(QStringLiteral("conf/cups-files.conf")), files) ||
            !writeText(root.filePath(QStringLiteral("conf/cupsd.conf")), conf))
            return QStringLiteral("cannot write the scheduler's configuration");

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("conf/cupsd.conf")),
                              QStringLiteral("-s"), root.filePath(QStringLiteral("conf/cups-files.conf"))});
        if (!m_cupsd.waitForStarted()) return QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(m_socket)) {
            if (m_cupsd.state() != QProcess::Running || clock.elapsed() > 20000)
                return QStringLiteral("cupsd does not listen: ") + QString::fromLocal8Bit(m_cupsd.readAll()) +
                       QString::fromLocal8Bit(readAll(root.filePath(QStringLiteral("log/error_log"))));
            QThread::msleep(50);
        }
        // The program finds the print service the way every CUPS client does.
        qputenv("CUPS_SERVER", m_socket.toLocal8Bit());
        return {};
    }

    // Adds a raw queue (no driver, no filter) whose device is a file.
    QString addQueue(const QString& name) {
        QProcess lpadmin;
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        lpadmin.start(tool(QStringLiteral("lpadmin")), {QStringLiteral("-h"), m_socket, QStringLiteral("-p"), name,
                                                         QStringLiteral("-v"), QStringLiteral("receiptfile:") + output(name),
                                                         QStringLiteral("-E")});
        if (!lpadmin.waitForFinished(30000) || lpadmin.exitCode() != 0)
            return QStringLiteral("lpadmin: ") + QString::fromLocal8Bit(lpadmin.readAll());
        return {};
    }

    QString output(const QString& queue) const { return m_root.filePath(QStringLiteral("out/") + queue + ".prn"); }

    // The file once it holds size bytes (jobs are printed after they are
    // accepted), or what it holds after a generous wait.
    QByteArray printed(const QString& queue, qsizetype size) const {
        QElapsedTimer clock;
        clock.start();
        QByteArray bytes = readAll(output(queue));
        while (bytes.size() < size && clock.elapsed() < 20000) {
            QThread::msleep(50);
            bytes = readAll(output(queue));
        }
        return bytes;
    }

    ~PrintServer() {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) m_cupsd.kill();
        m_cupsd.waitForFinished();
    }

private:
    static QString tool(const QString& name) {
        return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                     QStringLiteral("/sbin"), QStringLiteral("/bin")});
    }

    static bool writeText(const QString& path, const QString& text, QFile::Permissions permissions = {}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) return false;
        file.close();
        return permissions == QFile::Permissions() || file.setPermissions(permissions);
    }

    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static constexpr QFile::Permissions kOpen = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

    QTemporaryDir m_root;
    QString m_socket;
    QProcess m_cupsd;
};
