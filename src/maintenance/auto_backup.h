#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/outcome.h"
#include "core/shop_settings.h"
#include "core/sql_rows.h"

class QThread;
class TDataModule5;

// Backups that happen by themselves: at the first login of a day and when
// the program closes, the same checked copy as 数据备份 makes, into the
// chosen folder under the usual backup name; older copies are then thinned
// out to the last days, weeks and months the settings keep.

enum class BackupMoment { Login, Closing };

// This till's name among the tills of a server: the machine's host name.
QString ThisTillName();

// How many copies the rotation keeps: the newest of each of the last
// `daily` days that have one, of the last `weekly` weeks, of the last
// `monthly` months. A copy kept for any of the three stays.
struct KeepPolicy {
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};

// The time a backup was taken, read from its name ("yyyyMMddHHmm_Member.dat");
// invalid for any other file, which the automatic backups never touch.
QDateTime BackupNameTime(const QString& fileName);
// The backups of this program in folder, newest first (names only).
QStringList BackupsIn(const QString& folder);
// Of backups as BackupsIn lists them, those the policy no longer keeps. The
// newest always stays.
QStringList BackupsToRemove(const QStringList& newestFirst, const KeepPolicy& keep);

// Everything one automatic backup needs, without the program's connection:
// it runs on a thread of its own.
struct AutoBackupJob {
    BackupMoment moment = BackupMoment::Login;
    QDateTime now;
    QString source;  // Member.dat, or the server's url
    bool server = false;
    QString folder;
    bool makeFolder = false;  // the default folder is made; a chosen one (a USB stick) must be there
    KeepPolicy keep;
};

struct AutoBackupResult {
    BackupMoment moment = BackupMoment::Login;
    QDateTime at;
    QString file;   // the copy's name in its folder
    qint64 size = 0;
    QString error;  // null when the copy was checked and is in place
    QStringList removed;  // older copies the rotation deleted
    bool ok() const { return error.isNull(); }
};

Q_DECLARE_METATYPE(AutoBackupResult)

// Writes the copy (checked before it takes its name) and, only when it is in
// place, deletes what the policy no longer keeps. A failure deletes nothing.
AutoBackupResult MakeAutoBackup(const AutoBackupJob& job);

// Where the automatic backups go: the chosen folder, else BACKUP in appDir.
QString AutoBackupFolder(const AutoBackupSettings& settings, const QString& appDir);

// The backup due at this moment from this till (host), or nothing: the
// backups are off, the moment is not chosen, another till of a server makes
// them, or (at a login) today already has a copy.
std::optional<AutoBackupJob> DueAutoBackup(TDataModule5& db, BackupMoment moment, const QDateTime& now,
                                           const QString& host);

// The attempt as a row of zdbfjl and a line of the operation log, together.
Outcome RecordAutoBackup(TDataModule5& db, const AutoBackupResult& result);

// Due, made and recorded, on the calling thread. Null when none was due.
std::optional<AutoBackupResult> RunAutoBackup(TDataModule5& db, BackupMoment moment, const QDateTime& now,
                                              const QString& host);

// The attempts, newest first: sj, yy (登录/退出), wj, dx, zt (1 checked), cw,
// and jg: 已检查, or the error.
SqlRows LoadAutoBackupHistory(TDataModule5& db, int limit = 200);

// What the status bar says about the backups; warn when it must stand out.
struct BackupHealth {
    bool warn = false;
    QString text;
};
Q_DECLARE_METATYPE(BackupHealth)

// At a login: the newest checked copy must be no older than the day the
// program was used before today (previousUse), the folder must be there and
// the last attempt must have worked. Tills of a server that do not make the
// backups judge by the attempts recorded.
BackupHealth CheckBackupHealth(TDataModule5& db, const QDate& previousUse, const QString& host);

// Makes the automatic backups while the program works, one at a time, and
// records each on the program's connection when it ends. A file is copied by
// the program's own connection a few pages at a time between the
// operator's operations (a sale waits for one step of a few milliseconds at
// most, and what it writes reaches the copy too; a commit of another program
// on the file starts the copy over); the check of the copy, its name and the
// rotation then run on a thread of their own. A server's dump runs on a
// thread of its own from the start.
class AutoBackupSchedule final : public QObject {
    Q_OBJECT
public:
    AutoBackupSchedule(TDataModule5& db, QString host, QObject* parent = nullptr);
    // Finishes a backup still running: its copy is completed, never cut off.
    ~AutoBackupSchedule() override;

    // After a login: notes the day of use, says how the backups stand and
    // starts the login's backup when one is due.
    void atLogin();
    // When the program closes: starts the closing backup when one is due.
    // True when one runs (or one still ran); finished() then follows.
    bool atClosing();
    bool running() const { return m_thread != nullptr || m_copy.has_value(); }
    BackupHealth health() const { return m_health; }

    std::function<QDateTime()> now = &QDateTime::currentDateTime;

signals:
    void healthChanged(const BackupHealth& health);
    void finished(const AutoBackupResult& result);

private:
    // A file being copied by the program's connection.
    struct Copy {
        AutoBackupJob job;
        AutoBackupResult result;
        QString file;        // the copy's own name until it is checked
        bool begun = false;  // the connection copies into file
    };

    void start(const AutoBackupJob& job);
    void copyStep();
    // The program's connection starts copying into copy.file; false (with
    // the reason in error) when it cannot.
    bool beginCopy(Copy& copy, QString* error = nullptr);
    void runOffThread(std::function<AutoBackupResult()> work);
    void ended(const AutoBackupResult& result);
    void refreshHealth();

    TDataModule5& m_db;
    QString m_host;
    QDate m_previousUse;
    BackupHealth m_health;
    QThread* m_thread = nullptr;
    std::optional<Copy> m_copy;
    class QTimer* m_steps;
    std::optional<AutoBackupJob> m_next;  // the closing backup, while the login's still runs
};
