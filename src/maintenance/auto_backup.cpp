#include "maintenance/auto_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <memory>

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/login.h"
#include "maintenance/backup.h"
#include "maintenance/server_backup.h"

namespace {

// A half-written copy (".part", or an automatic one not yet renamed) left by
// a program that was ended while it backed up. One still written to is younger.
constexpr qint64 kLeftoverSeconds = 3600;

const QString kTimeFormat = QStringLiteral("yyyyMMddHHmm");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString momentWord(BackupMoment moment) {
    return moment == BackupMoment::Login ? QStringLiteral("登录") : QStringLiteral("退出");
}

QString shownTime(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

void removeLeftovers(const QString& folder) {
    const QDateTime now = QDateTime::currentDateTime();
    static const QRegularExpression leftover(QStringLiteral("^(\\d{12}_%1\\.part|\\.\\d{12}_%1\\.auto(\\.part)?)$")
                                                 .arg(QRegularExpression::escape(TDataModule5::databaseFileName())));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        if (leftover.match(file.fileName()).hasMatch() && file.lastModified().secsTo(now) > kLeftoverSeconds)
            QFile::remove(file.absoluteFilePath());
    }
}

// Null when folder can take a copy.
QString folderProblem(const AutoBackupJob& job) {
    const QFileInfo folder(job.folder);
    if (!folder.exists()) {
        if (job.makeFolder && QDir().mkpath(job.folder)) return {};
        return QStringLiteral("备份文件夹 %1 不存在（U盘或移动硬盘没有接上？）").arg(native(job.folder));
    }
    if (!folder.isDir()) return QStringLiteral("%1 不是文件夹").arg(native(job.folder));
    return {};
}

}  // namespace

QString ThisTillName() { return QSysInfo::machineHostName(); }

QDateTime BackupNameTime(const QString& fileName) {
    static const QRegularExpression name(
        QStringLiteral("^(\\d{12})_%1$").arg(QRegularExpression::escape(TDataModule5::databaseFileName())));
    const QRegularExpressionMatch found = name.match(fileName);
    return found.hasMatch() ? QDateTime::fromString(found.captured(1), kTimeFormat) : QDateTime();
}

QStringList BackupsIn(const QString& folder) {
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (BackupNameTime(name).isValid()) names << name;
    // The names start with their time: newest first.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

QStringList BackupsToRemove(const QStringList& newestFirst, const KeepPolicy& keep) {
    if (newestFirst.isEmpty()) return {};

    QSet<QString> kept{newestFirst.first()};
    // The newest copy of each of the last `count` periods that have one.
    const auto keepNewestOf = [&](int count, const auto& period) {
        QSet<qint64> periods;
        for (const QString& name : newestFirst) {
            const qint64 p = period(BackupNameTime(name).date());
            if (periods.contains(p)) continue;
            if (periods.size() >= count) break;
            periods.insert(p);
            kept.insert(name);
        }
    };
    keepNewestOf(keep.daily, [](const QDate& d) { return d.toJulianDay(); });
    keepNewestOf(keep.weekly, [](const QDate& d) {
        int year = 0;
        const int week = d.weekNumber(&year);
        return qint64(year) * 100 + week;
    });
    keepNewestOf(keep.monthly, [](const QDate& d) { return qint64(d.year()) * 100 + d.month(); });

    QStringList removed;
    for (const QString& name : newestFirst)
        if (!kept.contains(name)) removed << name;
    return removed;
}

AutoBackupResult MakeAutoBackup(const AutoBackupJob& job) {
    AutoBackupResult result;
    result.moment = job.moment;
    result.at = job.now;
    result.file = BackupFileName(job.now);
    result.error = folderProblem(job);
    if (!result.error.isNull()) return result;
    removeLeftovers(job.folder);

    const QString target = QDir(job.folder).filePath(result.file);
    // A name of its own until the copy is checked: 数据备份 in the same
    // minute writes beside the same backup name, and neither may take the
    // other's half-written file for its own.
    const QString own = QDir(job.folder).filePath(QStringLiteral(".%1.auto").arg(result.file));
    const Outcome made = job.server ? DumpServerDatabase(job.source, own) : BackupDatabase(job.source, own);
    if (!made) {
        result.error = made.displayText();
        return result;
    }
    if (const QString error = MoveIntoPlace(own, target); !error.isNull()) {
        QFile::remove(own);
        result.error = QStringLiteral("备份文件 %1 未能写成：%2").arg(native(target), error);
        return result;
    }
    result.size = QFileInfo(target).size();
    // Only a copy that is now the newest in the folder replaces older ones: a
    // clock set back would otherwise thin out copies newer than this one.
    const QStringList backups = BackupsIn(job.folder);
    if (backups.value(0) != result.file) return result;
    for (const QString& name : BackupsToRemove(backups, job.keep)) {
        if (QFile::remove(QDir(job.folder).filePath(name))) result.removed << name;
    }
    return result;
}

QString AutoBackupFolder(const AutoBackupSettings& settings, const QString& appDir) {
    return settings.folder.isEmpty() ? BackupFolder(appDir) : QDir::cleanPath(settings.folder);
}

std::optional<AutoBackupJob> DueAutoBackup(TDataModule5& db, BackupMoment moment, const QDateTime& now,
                                           const QString& host) {
    Outcome read = Outcome::ok();
    const AutoBackupSettings settings = LoadAutoBackupSettings(db, &read);
    if (!read || !settings.enabled) return std::nullopt;
    if (!(moment == BackupMoment::Login ? settings.atFirstLogin : settings.atClosing)) return std::nullopt;
    if (db.isServer() && !ClaimAutoBackupTill(db, host)) return std::nullopt;
    AutoBackupJob job;
    job.moment = moment;
    job.now = now;
    job.server = db.isServer();
    job.source = job.server ? db.serverUrl() : db.databasePath();
    job.folder = AutoBackupFolder(settings, db.appDir());
    job.makeFolder = settings.folder.isEmpty();
    job.keep = {settings.keepDaily, settings.keepWeekly, settings.keepMonthly};
    if (moment == BackupMoment::Login && BackupNameTime(BackupsIn(job.folder).value(0)).date() == now.date())
        return std::nullopt;
    return job;
}

Outcome RecordAutoBackup(TDataModule5& db, const AutoBackupResult& r) {
    QString line;
    if (r.ok()) {
        line = QStringLiteral("自动备份（%1时）：%2，%3，已检查").arg(momentWord(r.moment), r.file, FileSizeText(r.size));
        if (!r.removed.isEmpty()) line += QStringLiteral("，删除旧备份%1份").arg(r.removed.size());
    } else {
        line = QStringLiteral("自动备份失败（%1时）：%2").arg(momentWord(r.moment), r.error);
    }
    Transaction tx(db);
    const bool done =
        db.RunSQL(QStringLiteral("insert into zdbfjl (sj,yy,wj,dx,zt,cw) values (?,?,?,?,?,?)"),
                  {DateTimeText(r.at), momentWord(r.moment), r.ok() ? r.file : QString(), double(r.size),
                   r.ok() ? 1 : 0, r.ok() ? QString() : r.error}) &&
        WriteLog(db, line, r.at);
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

std::optional<AutoBackupResult> RunAutoBackup(TDataModule5& db, BackupMoment moment, const QDateTime& now,
                                              const QString& host) {
    const std::optional<AutoBackupJob> job = DueAutoBackup(db, moment, now, host);
    if (!job) return std::nullopt;
    const AutoBackupResult result = MakeAutoBackup(*job);
    RecordAutoBackup(db, result);
    return result;
}

SqlRows LoadAutoBackupHistory(TDataModule5& db, int limit) {
    return db.OpenSQL(QStringLiteral("select sj,yy,wj,dx,zt,cw,case when zt=1 then '已检查' else cw end as jg"
                                     " from zdbfjl order by sj desc,id desc limit ?"),
                      {limit});
}

BackupHealth CheckBackupHealth(TDataModule5& db, const QDate& previousUse, const QString& host) {
    Outcome read = Outcome::ok();
    const AutoBackupSettings settings = LoadAutoBackupSettings(db, &read);
    if (!read) return {true, QStringLiteral("无法读取自动备份设置：") + read.message()};
    if (!settings.enabled) return {true, QStringLiteral("自动备份已关闭")};

    const SqlRows last = LoadAutoBackupHistory(db, 1);
    // The newest copy the attempts recorded, or one in the folder when this
    // till makes the copies (one from 数据备份 counts too, and the record
    // goes back in time with a restored file).
    const bool here = !db.isServer() || settings.till.isEmpty() || settings.till == host;
    const QString folder = AutoBackupFolder(settings, db.appDir());
    const SqlRows good = db.OpenSQL(QStringLiteral("select max(sj) as sj from zdbfjl where zt=1"));
    QDateTime newest = QDateTime::fromString(good.scalar().toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (here) newest = std::max(newest, BackupNameTime(BackupsIn(folder).value(0)));
    const QString lastGood = newest.isValid() ? QStringLiteral("最近一次检查通过的备份：") + shownTime(newest)
                                              : QStringLiteral("还没有检查通过的备份");
    if (here && !settings.folder.isEmpty() && !QFileInfo(folder).isDir()) {
        return {true, QStringLiteral("备份文件夹 %1 不存在（U盘或移动硬盘没有接上？），%2").arg(native(folder), lastGood)};
    }
    if (!last.isEmpty() && !last.first().flag(QStringLiteral("zt"))) {
        const QDateTime failedAt =
            QDateTime::fromString(last.first().text(QStringLiteral("sj")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!newest.isValid() || failedAt > newest)
            return {true, QStringLiteral("最近一次自动备份失败：%1；%2")
                              .arg(last.first().text(QStringLiteral("cw")).section(QLatin1Char('\n'), 0, 0), lastGood)};
    }
    if (!newest.isValid()) return {true, lastGood};
    if (previousUse.isValid() && newest.date() < previousUse) return {true, QStringLiteral("自动备份已中断，") + lastGood};
    return {false, QStringLiteral("最近一次备份：") + shownTime(newest)};
}

AutoBackupSchedule::AutoBackupSchedule(TDataModule5& db, QString host, QObject* parent)
    : QObject(parent), m_db(db), m_host(std::move(host)) {}

AutoBackupSchedule::~AutoBackupSchedule() {
    if (!m_thread) return;
    // The copy is finished rather than cut off; its record is lost with the
    // window, but the file is complete under its name.
    m_thread->wait();
    delete m_thread;
}

void AutoBackupSchedule::atLogin() {
    const QDateTime at = now();
    m_previousUse = NoteProgramUse(m_db, at.date());
    refreshHealth();
    if (m_thread) return;
    if (const auto job = DueAutoBackup(m_db, BackupMoment::Login, at, m_host)) start(*job);
}

bool AutoBackupSchedule::atClosing() {
    const auto job = DueAutoBackup(m_db, BackupMoment::Closing, now(), m_host);
    if (!job) return m_thread != nullptr;
    if (m_thread) {
        m_next = job;
    } else {
        start(*job);
    }
    return true;
}

void AutoBackupSchedule::start(const AutoBackupJob& job) {
    auto result = std::make_shared<AutoBackupResult>();
    m_thread = QThread::create([job, result] { *result = MakeAutoBackup(job); });
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        RecordAutoBackup(m_db, *result);
        refreshHealth();
        if (m_next) {
            // The copy at closing holds what was saved since the login's began.
            const AutoBackupJob next = *m_next;
            m_next.reset();
            start(next);
        }
        emit finished(*result);
    });
    // Below the window's thread: the operator's work comes first.
    m_thread->start(QThread::LowPriority);
}

void AutoBackupSchedule::refreshHealth() {
    m_health = CheckBackupHealth(m_db, m_previousUse, m_host);
    emit healthChanged(m_health);
}
