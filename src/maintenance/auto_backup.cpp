#include "maintenance/auto_backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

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

namespace {

// Why the copy did not become the backup named in result.
QString notWritten(const AutoBackupJob& job, const AutoBackupResult& result, const QString& error) {
    return QStringLiteral("备份文件 %1 未能写成：%2").arg(native(QDir(job.folder).filePath(result.file)), error);
}

// The copy's own name until it is checked: 数据备份 in the same minute writes
// beside the same backup name, and neither may take the other's half-written
// file for its own.
QString ownName(const AutoBackupJob& job, const AutoBackupResult& result) {
    return QDir(job.folder).filePath(QStringLiteral(".%1.auto").arg(result.file));
}

// The result as it starts: its name, or why the folder cannot take it.
AutoBackupResult beginResult(const AutoBackupJob& job) {
    AutoBackupResult result;
    result.moment = job.moment;
    result.at = job.now;
    result.file = BackupFileName(job.now);
    result.error = folderProblem(job);
    if (result.error.isNull()) removeLeftovers(job.folder);
    return result;
}

// The checked copy own takes its backup name; older copies it replaces go.
void placeAndRotate(const AutoBackupJob& job, const QString& own, AutoBackupResult& result) {
    const QString target = QDir(job.folder).filePath(result.file);
    if (const QString error = MoveIntoPlace(own, target); !error.isNull()) {
        QFile::remove(own);
        result.error = notWritten(job, result, error);
        return;
    }
    result.size = QFileInfo(target).size();
    // Only a copy that is now the newest in the folder replaces older ones: a
    // clock set back would otherwise thin out copies newer than this one.
    const QStringList backups = BackupsIn(job.folder);
    if (backups.value(0) != result.file) return;
    for (const QString& name : BackupsToRemove(backups, job.keep)) {
        if (QFile::remove(QDir(job.folder).filePath(name))) result.removed << name;
    }
}

// After the program's connection copied the file into own: checked, on the
// disk, named and rotated, on a thread of its own.
AutoBackupResult finishCopy(const AutoBackupJob& job, AutoBackupResult result, const QString& own) {
    if (const QString error = SealBackupCopy(own); !error.isNull()) {
        QFile::remove(own);
        result.error = notWritten(job, result, error);
        return result;
    }
    placeAndRotate(job, own, result);
    return result;
}

}  // namespace

AutoBackupResult MakeAutoBackup(const AutoBackupJob& job) {
    AutoBackupResult result = beginResult(job);
    if (!result.ok()) return result;
    const QString own = ownName(job, result);
    const Outcome made = job.server ? DumpServerDatabase(job.source, own) : BackupDatabase(job.source, own);
    if (!made) {
        result.error = made.displayText();
        return result;
    }
    placeAndRotate(job, own, result);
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

namespace {

// Pages the program's connection copies between two of the operator's
// events: 512 KB of 4 KB pages, a few milliseconds even from the disk.
constexpr int kPagesPerStep = 128;
// How long a program that closes waits for the copy still being made.
constexpr qint64 kFinishWithinMs = 60000;

}  // namespace

AutoBackupSchedule::AutoBackupSchedule(TDataModule5& db, QString host, QObject* parent)
    : QObject(parent), m_db(db), m_host(std::move(host)), m_steps(new QTimer(this)) {
    m_steps->setInterval(0);
    connect(m_steps, &QTimer::timeout, this, &AutoBackupSchedule::copyStep);
}

AutoBackupSchedule::~AutoBackupSchedule() {
    // The copy is finished rather than cut off; its record is lost with the
    // window, but the file is complete under its name.
    if (m_copy) {
        Copy copy = *std::exchange(m_copy, std::nullopt);
        QString error;
        TDataModule5::CopyStep step = TDataModule5::CopyStep::Failed;
        if (m_db.transactionDepth() == 0 && (copy.begun || (!m_db.copying() && beginCopy(copy)))) {
            // Another program holding the file for long gives up the copy
            // rather than the program's end.
            QElapsedTimer waited;
            waited.start();
            while ((step = m_db.stepCopy(kPagesPerStep, &error)) == TDataModule5::CopyStep::More &&
                   waited.elapsed() < kFinishWithinMs) {
            }
        }
        if (step == TDataModule5::CopyStep::Done) {
            finishCopy(copy.job, copy.result, copy.file);
        } else {
            if (copy.begun) m_db.endCopy();  // ours; another copy (the check's) is left alone
            QFile::remove(copy.file);
        }
    }
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
}

void AutoBackupSchedule::atLogin() {
    const QDateTime at = now();
    m_previousUse = NoteProgramUse(m_db, at.date());
    refreshHealth();
    if (running()) return;
    if (const auto job = DueAutoBackup(m_db, BackupMoment::Login, at, m_host)) start(*job);
}

bool AutoBackupSchedule::atClosing() {
    const auto job = DueAutoBackup(m_db, BackupMoment::Closing, now(), m_host);
    if (!job) return running();
    if (running()) {
        m_next = job;
    } else {
        start(*job);
    }
    return true;
}

void AutoBackupSchedule::start(const AutoBackupJob& job) {
    if (job.server) {
        // The server's dump reads its own snapshot: no till waits for it.
        runOffThread([job] { return MakeAutoBackup(job); });
        return;
    }
    Copy copy{job, beginResult(job), {}, false};
    if (!copy.result.ok()) {
        ended(copy.result);
        return;
    }
    copy.file = ownName(job, copy.result);
    m_copy = copy;
    m_steps->start();
}

void AutoBackupSchedule::copyStep() {
    // A step inside an operation's transaction would copy its unfinished writes.
    if (m_db.transactionDepth() > 0) return;
    // The check of the file after a login copies it first.
    if (!m_copy->begun && m_db.copying()) return;
    QString error;
    const TDataModule5::CopyStep step = m_copy->begun || beginCopy(*m_copy, &error)
                                            ? m_db.stepCopy(kPagesPerStep, &error)
                                            : TDataModule5::CopyStep::Failed;
    if (step == TDataModule5::CopyStep::More) return;
    m_steps->stop();
    Copy copy = *std::exchange(m_copy, std::nullopt);
    if (step == TDataModule5::CopyStep::Done) {
        runOffThread([copy] { return finishCopy(copy.job, copy.result, copy.file); });
        return;
    }
    QFile::remove(copy.file);
    // Abandoned because a restore closed the connection: the restored file
    // is another database, whose own backups take it from here.
    if (error.isEmpty()) return;
    copy.result.error = notWritten(copy.job, copy.result, error);
    ended(copy.result);
}

bool AutoBackupSchedule::beginCopy(Copy& copy, QString* error) {
    QString why = CreatePrivateFile(copy.file);
    if (why.isNull()) why = m_db.beginCopy(copy.file);
    copy.begun = why.isNull();
    if (error) *error = why;
    return copy.begun;
}

void AutoBackupSchedule::runOffThread(std::function<AutoBackupResult()> work) {
    auto result = std::make_shared<AutoBackupResult>();
    m_thread = QThread::create([work = std::move(work), result] { *result = work(); });
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        ended(*result);
    });
    // Below the window's thread: the operator's work comes first.
    m_thread->start(QThread::LowPriority);
}

void AutoBackupSchedule::ended(const AutoBackupResult& result) {
    RecordAutoBackup(m_db, result);
    refreshHealth();
    if (m_next) {
        // The copy at closing holds what was saved since the login's began.
        const AutoBackupJob next = *m_next;
        m_next.reset();
        start(next);
    }
    emit finished(result);
}

void AutoBackupSchedule::refreshHealth() {
    m_health = CheckBackupHealth(m_db, m_previousUse, m_host);
    emit healthChanged(m_health);
}
