#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <functional>

#include "core/data_module.h"
#include "core/shop_settings.h"
#include "maintenance/auto_backup.h"
#include "maintenance/backup.h"
#include "maintenance/backup_files.h"
#include "support/test_db.h"

// Backups that happen by themselves, with a clock the tests set. They run on
// the file and, in the second pass, on the server.

namespace {

const QString kHere = QStringLiteral("收银台一");

QDateTime at(const char* when) { return QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("yyyy-MM-dd HH:mm")); }

void setFolder(TestDatabase& t, const QString& folder, KeepPolicy keep = {}) {
    AutoBackupSettings s;
    s.folder = folder;
    s.keepDaily = keep.daily;
    s.keepWeekly = keep.weekly;
    s.keepMonthly = keep.monthly;
    ASSERT_TRUE(SaveAutoBackupSettings(t.db(), s));
}

// A file named as a backup, of a few bytes: the rotation goes by names only.
void placeCopy(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("copy");
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

int logLines(TestDatabase& t, const QString& start) {
    return t.count(QStringLiteral("rz"), QStringLiteral("rznr like ?"), {start + QStringLiteral("%")});
}

// A folder nothing can be written into, whoever runs the tests: a read-only
// bind mount for root (who writes through permissions), else the permissions.
class ReadOnlyFolder final {
public:
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path)) {
        if (::geteuid() != 0) {
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        } else if (QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("--bind"), QStringLiteral("-o"), QStringLiteral("ro"), m_path,
                                      m_path}) == 0) {
            m_mounted = true;
        }
        QFile probe(QDir(m_path).filePath(QStringLiteral("probe")));
        m_readOnly = !probe.open(QIODevice::WriteOnly);
        if (!m_readOnly) probe.remove();
    }
    ~ReadOnlyFolder() {
        if (m_mounted) QProcess::execute(QStringLiteral("umount"), {m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool readOnly() const { return m_readOnly; }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_readOnly = false;
};

// Files written by this process may grow to `bytes` only, as on a full disk
// (the server's dump tool, started from here, inherits the limit).
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A copy of the database with pages in its middle overwritten.
QString damagedCopy(TestDatabase& t) {
    t.exec(QStringLiteral("create table filler (x text)"));
    t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<200)"
                          " insert into filler select printf('%400d', i) from n"));
    const QString path = QDir(t.dir()).filePath(QStringLiteral("damaged.dat"));
    EXPECT_TRUE(QFile::copy(t.path(), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2 / 4096 * 4096);
    file.write(QByteArray(3 * 4096, '\x55'));
    return path;
}

}  // namespace

TEST(AutoBackup, AMonthOfDaysKeepsExactlyTheCopiesTheRotationPromises) {
    TestDatabase t;
    const QString folder = QDir(t.dir()).filePath(QStringLiteral("usb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    setFolder(t, folder);  // 7 daily, 4 weekly, 12 monthly
    // Files of the shop's own beside the copies.
    const QStringList foreign{QStringLiteral("notes.txt"), QStringLiteral("old_Member.dat"),
                              QStringLiteral("202001011200_Member.dat.bak"), QStringLiteral("20200101_Member.dat")};
    for (const QString& name : foreign) placeCopy(folder, name);

    int attempts = 0;
    for (QDate day(2026, 2, 20); day <= QDate(2026, 3, 31); day = day.addDays(1)) {
        if (day.dayOfWeek() == Qt::Sunday) continue;  // the shop is closed
        const QDateTime morning(day, QTime(9, 0)), evening(day, QTime(20, 0));
        ASSERT_TRUE(RunAutoBackup(t.db(), BackupMoment::Login, morning, kHere)) << day.toString().toStdString();
        // Only the first login of a day backs up.
        EXPECT_FALSE(RunAutoBackup(t.db(), BackupMoment::Login, morning.addSecs(3600), kHere));
        t.exec(QStringLiteral("insert into rz (rznr,sj) values (?,?)"), {day.toString(Qt::ISODate), evening.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        const auto closing = RunAutoBackup(t.db(), BackupMoment::Closing, evening, kHere);
        ASSERT_TRUE(closing && closing->ok()) << (closing ? closing->error.toStdString() : "not due");
        attempts += 2;
    }

    // The last 7 days of use, the newest of the weeks of 21 and 14 March
    // (the later weeks are kept already), the newest of February.
    const QStringList kept{
        QStringLiteral("202602282000_Member.dat"), QStringLiteral("202603142000_Member.dat"),
        QStringLiteral("202603212000_Member.dat"), QStringLiteral("202603242000_Member.dat"),
        QStringLiteral("202603252000_Member.dat"), QStringLiteral("202603262000_Member.dat"),
        QStringLiteral("202603272000_Member.dat"), QStringLiteral("202603282000_Member.dat"),
        QStringLiteral("202603302000_Member.dat"), QStringLiteral("202603312000_Member.dat")};
    EXPECT_EQ(sorted(filesIn(folder, QStringLiteral("*"))), sorted(kept + foreign));
    EXPECT_EQ(t.count(QStringLiteral("zdbfjl")), attempts);
    EXPECT_EQ(t.count(QStringLiteral("zdbfjl"), QStringLiteral("zt=1")), attempts);
    EXPECT_EQ(logLines(t, QStringLiteral("自动备份（退出时）：")), attempts / 2);

    // The newest copy holds the evening's line: it was taken after it.
    if (!t.onServer()) {
        TDataModule5 copy(folder, kept.last());
        ASSERT_TRUE(copy.open());
        EXPECT_EQ(copy.OpenSQL(QStringLiteral("select count(*) from rz where rznr='2026-03-31'")).scalar().toInt(), 1);
    }
}

TEST(AutoBackup, AFailedCopyWarnsAndDeletesNothing) {
    TestDatabase t;
    const QString folder = QDir(t.dir()).filePath(QStringLiteral("usb"));
    const QStringList older{QStringLiteral("202603012000_Member.dat"), QStringLiteral("202603022000_Member.dat"),
                            QStringLiteral("202603032000_Member.dat")};
    const QDateTime now = at("2026-03-10 09:00");
    struct Case {
        const char* name;
        const char* error;
        std::function<void(AutoBackupJob&, const std::function<void()>&)> run;
    };
    const Case cases[] = {
        {"full disk", "未能写成",
         [](AutoBackupJob&, const std::function<void()>& make) {
             const FileSizeLimit full(4096);
             make();
         }},
        {"read-only folder", "未能写成",
         [&folder](AutoBackupJob&, const std::function<void()>& make) {
             const ReadOnlyFolder locked(folder);
             if (!locked.readOnly()) {
                 std::cerr << "no way to make a folder read-only here: case left out\n";
                 return;
             }
             make();
         }},
        {"missing folder", "不存在",
         [&folder](AutoBackupJob&, const std::function<void()>& make) {
             QDir(folder).removeRecursively();
             make();
             EXPECT_FALSE(QFileInfo::exists(folder)) << "a stick's mount point is not filled in";
         }},
        {"damaged copy", "完整性检查",
         [&t](AutoBackupJob& job, const std::function<void()>& make) {
             if (t.onServer()) return;  // damages the SQLite file
             job.source = damagedCopy(t);
             make();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        for (const QString& name : older) placeCopy(folder, name);
        setFolder(t, folder, {1, 0, 0});  // a good copy would replace all three
        std::optional<AutoBackupJob> job = DueAutoBackup(t.db(), BackupMoment::Login, now, kHere);
        ASSERT_TRUE(job);
        AutoBackupResult result;
        c.run(*job, [&] { result = MakeAutoBackup(*job); });
        if (result.at.isNull()) continue;  // the case cannot be set up here
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error))) << result.error.toStdString();
        ASSERT_TRUE(RecordAutoBackup(t.db(), result));

        if (QFileInfo::exists(folder)) {
            EXPECT_EQ(sorted(filesIn(folder, QStringLiteral("*"))), older);
        }
        EXPECT_EQ(t.count(QStringLiteral("zdbfjl"), QStringLiteral("zt=0 and cw=?"), {result.error}), 1);
        EXPECT_EQ(logLines(t, QStringLiteral("自动备份失败（登录时）：") + result.error), 1);
        const BackupHealth health = CheckBackupHealth(t.db(), now.date().addDays(-1), kHere);
        EXPECT_TRUE(health.warn);
        // The last good copy is named with its date, where the folder is there to show it.
        const QString lastGood = QFileInfo::exists(folder) ? QStringLiteral("最近一次检查通过的备份：2026-03-03 20:00")
                                                           : QStringLiteral("还没有检查通过的备份");
        EXPECT_TRUE(health.text.contains(lastGood)) << health.text.toStdString();
        t.exec(QStringLiteral("delete from zdbfjl"));
    }
}

TEST(AutoBackup, HealthSaysWhenTheBackupsStopped) {
    TestDatabase t;
    const QString folder = BackupFolder(t.dir());
    const QDate today(2026, 3, 10);
    const struct {
        const char* newest;  // the newest copy in the folder, or none
        QDate previousUse;
        bool warn;
        const char* text;
    } cases[] = {
        {nullptr, {}, true, "还没有检查通过的备份"},
        {"202603092000_Member.dat", today.addDays(-1), false, "最近一次备份：2026-03-09 20:00"},
        {"202603062000_Member.dat", today.addDays(-4), false, "最近一次备份：2026-03-06 20:00"},  // closed for days
        {"202603062000_Member.dat", today.addDays(-1), true, "自动备份已中断，最近一次检查通过的备份：2026-03-06 20:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QDir(folder).removeRecursively();
        if (c.newest) {
            placeCopy(folder, QStringLiteral("202601012000_Member.dat"));
            placeCopy(folder, QString::fromLatin1(c.newest));
        }
        const BackupHealth health = CheckBackupHealth(t.db(), c.previousUse, kHere);
        EXPECT_EQ(health.warn, c.warn);
        EXPECT_EQ(health.text, QString::fromUtf8(c.text));
    }
    AutoBackupSettings off;
    off.enabled = false;
    ASSERT_TRUE(SaveAutoBackupSettings(t.db(), off));
    EXPECT_EQ(CheckBackupHealth(t.db(), {}, kHere).text, QStringLiteral("自动备份已关闭"));
    EXPECT_FALSE(DueAutoBackup(t.db(), BackupMoment::Login, at("2026-03-10 09:00"), kHere));
}

TEST(AutoBackup, RestoreFromAnAutomaticCopyBringsBackWhatWasCommittedWhenItBegan) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,knje) values ('0001','张三',100)"));
    const std::optional<AutoBackupJob> job = DueAutoBackup(t.db(), BackupMoment::Closing, at("2026-03-10 20:00"), kHere);
    ASSERT_TRUE(job);
    const QString before = t.dump();
    AutoBackupResult result;
    {
        // Another till is in the middle of a sale while the copy is taken.
        std::unique_ptr<TDataModule5> till = t.connectAgain();
        Transaction sale(*till);
        ASSERT_TRUE(till->RunSQL(QStringLiteral("update hyxx set knje=40 where hykh='0001'")));
        result = MakeAutoBackup(*job);
        ASSERT_TRUE(sale.commit());
    }
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_TRUE(RecordAutoBackup(t.db(), result));
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,knje) values ('0002','李四',5)"));

    const Outcome restored =
        RestoreDatabase(t.db(), QDir(job->folder).filePath(result.file), at("2026-03-11 09:00"));
    ASSERT_TRUE(restored) << restored.displayText().toStdString();
    EXPECT_EQ(t.dump(), before);
}

TEST(AutoBackup, OnAServerOneTillMakesTheBackups) {
    if (!onServer()) GTEST_SKIP() << "the tills of a server";
    TestDatabase t;
    const QDateTime morning = at("2026-03-10 09:00");
    // The first till to back up becomes the one that does.
    ASSERT_TRUE(RunAutoBackup(t.db(), BackupMoment::Login, morning, kHere));
    EXPECT_EQ(LoadAutoBackupSettings(t.db()).till, kHere);
    EXPECT_FALSE(RunAutoBackup(t.db(), BackupMoment::Closing, morning, QStringLiteral("收银台二")));

    // The other till judges by what was recorded: it cannot see the folder.
    EXPECT_FALSE(CheckBackupHealth(t.db(), morning.date().addDays(-1), QStringLiteral("收银台二")).warn);
    EXPECT_TRUE(CheckBackupHealth(t.db(), morning.date().addDays(1), QStringLiteral("收银台二")).warn);

    ASSERT_TRUE(ClaimAutoBackupTill(t.db(), QStringLiteral("收银台二"), true));
    EXPECT_FALSE(RunAutoBackup(t.db(), BackupMoment::Closing, morning, kHere));
}

TEST(AutoBackupSchedule, RunsOffTheWindowThreadAndFinishesItsCopyBeforeItGoes) {
    TestDatabase t;
    const QString folder = BackupFolder(t.dir());
    // Half copies from a program that was ended during a backup, a day ago.
    for (const char* name : {"202603092000_Member.dat.part", ".202603092000_Member.dat.auto.part"}) {
        placeCopy(folder, QString::fromLatin1(name));
        QFile part(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(part.open(QIODevice::ReadWrite));
        ASSERT_TRUE(part.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    placeCopy(folder, QStringLiteral("其他文件.part"));

    QString first;
    {
        AutoBackupSchedule schedule(t.db(), kHere);
        schedule.now = [] { return at("2026-03-10 09:00"); };
        QSignalSpy finished(&schedule, &AutoBackupSchedule::finished);
        schedule.atLogin();
        EXPECT_TRUE(schedule.running());
        ASSERT_TRUE(finished.wait(60000));
        first = BackupsIn(folder).value(0);
        EXPECT_EQ(t.count(QStringLiteral("zdbfjl"), QStringLiteral("zt=1 and wj=?"), {first}), 1);
        EXPECT_FALSE(schedule.health().warn) << schedule.health().text.toStdString();

        // Closing starts the next copy; the schedule goes before it has ended.
        schedule.now = [] { return at("2026-03-10 09:02"); };
        EXPECT_TRUE(schedule.atClosing());
        EXPECT_TRUE(schedule.running());
    }
    // The day's newer copy replaced the login's.
    const QStringList backups = BackupsIn(folder);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_NE(backups.first(), first);
    EXPECT_EQ(sorted(filesIn(folder, QStringLiteral("*"))), sorted(backups + QStringList{QStringLiteral("其他文件.part")}));
    if (!t.onServer()) {
        TDataModule5 copy(folder, backups.first());
        ASSERT_TRUE(copy.open());
        EXPECT_EQ(copy.OpenSQL(QStringLiteral("pragma integrity_check")).scalar().toString(), QStringLiteral("ok"));
    }
}

// The till sells while the copy is made: each sale waits for one step of the
// copy at most, and the copy holds every sale saved before it was complete.
TEST(AutoBackupSchedule, SalesMadeWhileTheFileIsCopiedReachTheCopy) {
    TestDatabase t;
    if (t.onServer()) GTEST_SKIP() << "the server's dump reads a snapshot of its own";
    // Megabytes of rows, so that the copy takes many steps.
    t.exec(QStringLiteral("create table filler (x text)"));
    t.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<6000)"
                          " insert into filler select printf('%800d', i) from n"));
    std::unique_ptr<TDataModule5> otherProgram = t.connectAgain();

    AutoBackupSchedule schedule(t.db(), kHere);
    schedule.now = [] { return at("2026-03-10 09:00"); };
    QSignalSpy finished(&schedule, &AutoBackupSchedule::finished);
    int sold = 0;
    int steps = 0;
    QTimer till;
    QObject::connect(&till, &QTimer::timeout, [&] {
        ++steps;
        if (steps == 3) {
            // Another program on the same file: the copy starts over.
            ASSERT_TRUE(otherProgram->RunSQL(QStringLiteral("insert into hyxx (hykh,hyxm) values ('other','另一程序')")));
        }
        Transaction sale(t.db());
        ASSERT_TRUE(t.db().RunSQL(QStringLiteral("insert into hyxx (hykh,hyxm) values (?,'顾客')"),
                                  {QStringLiteral("s%1").arg(sold, 4, 10, QLatin1Char('0'))}));
        ASSERT_TRUE(sale.commit());
        ++sold;
    });
    schedule.atLogin();
    ASSERT_TRUE(schedule.running());
    till.start(0);
    ASSERT_TRUE(finished.wait(60000));
    till.stop();
    const AutoBackupResult result = finished.first().first().value<AutoBackupResult>();
    ASSERT_TRUE(result.ok()) << result.error.toStdString();

    TDataModule5 copy(BackupFolder(t.dir()), result.file);
    ASSERT_TRUE(copy.open());
    EXPECT_EQ(copy.OpenSQL(QStringLiteral("pragma integrity_check")).scalar().toString(), QStringLiteral("ok"));
    EXPECT_EQ(copy.OpenSQL(QStringLiteral("select count(*) from hyxx where hykh='other'")).scalar().toInt(), 1);
    // Sales went on while the copy was made, and those saved before it was
    // complete are in it, in order, with none missing.
    const SqlRows inCopy = copy.OpenSQL(QStringLiteral("select hykh from hyxx where hykh like 's%' order by hykh"));
    ASSERT_GT(inCopy.size(), 3);
    for (int i = 0; i < inCopy.size(); ++i)
        EXPECT_EQ(inCopy.row(i).text(QStringLiteral("hykh")), QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_LE(inCopy.size(), sold);
}
