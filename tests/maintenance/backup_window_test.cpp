#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <optional>

#include "core/data_module.h"
#include "maintenance/TFrmDataBackUp.h"
#include "core/file_use.h"
#include "maintenance/backup.h"
#include "maintenance/backup_files.h"
#include "maintenance/server_backup.h"
#include "support/window_driver.h"

namespace {

const QDateTime kAt(QDate(2011, 11, 10), QTime(15, 30, 5));

struct BackupWindow : WindowDriver<TFrmDataBackUp> {
    void open(const char* mode) {
        t.session().BackupMode = QString::fromLatin1(mode);
        dialog = std::make_unique<TFrmDataBackUp>(t.ctx());
        dialog->now = [] { return kAt; };
    }
    int lines(TDataModule5& db, const char* text) {
        return db.OpenSQL(QStringLiteral("select count(*) from rz where rznr=?"), {QString::fromUtf8(text)})
            .scalar()
            .toInt();
    }
    int linesInBackup(const char* text) {
        TDataModule5 copy(BackupFolder(t.dir()), BackupFileName(kAt));
        EXPECT_TRUE(copy.open());
        return lines(copy, text);
    }
    void addLine(const char* text) {
        t.exec(QStringLiteral("insert into rz (rznr,sj) values (?,'2011-11-10 15:00:00')"), {QString::fromUtf8(text)});
    }
    // Shown, as the operator sees it: only a shown window can be closed.
    void show(const char* mode) {
        open(mode);
        dialog->show();
    }
    // A backup of the database as it is now, in the window's folder.
    QString backupNow() {
        const QString file = QDir(BackupFolder(t.dir())).filePath(BackupFileName(kAt));
        EXPECT_TRUE(t.onServer() ? DumpServerDatabase(t.db().serverUrl(), file) : BackupDatabase(t.path(), file));
        return file;
    }
    bool working() { return !find<QPushButton>("okButton")->isEnabled(); }
    // What the operator may try while the work runs: none of it starts a
    // second operation or closes the window.
    void tryToInterrupt() {
        EXPECT_FALSE(find<QPushButton>("cancelButton")->isEnabled());
        EXPECT_TRUE(find<QProgressBar>("progressBar")->isVisible());
        EXPECT_TRUE(find<QLabel>("workNote")->text().endsWith(QStringLiteral("完成之前不能关闭本窗口。")));
        click("okButton");
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->close());
        EXPECT_TRUE(dialog->isVisible());
    }
};

// A lock the work started next must wait for, taken on a connection of the
// test's own: the whole file (on a server, the members table, which the
// server's tools and VACUUM wait for) until release().
class Hold final {
public:
    Hold(TestDatabase& t, const QString& file) {
        if (t.onServer()) {
            m_till = t.connectAgain();
            EXPECT_TRUE(m_till->beginTransaction() &&
                        m_till->RunSQL(QStringLiteral("lock table hyxx in access exclusive mode")))
                << m_till->lastError().toStdString();
            return;
        }
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_file, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_file, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~Hold() { release(); }
    void release() {
        if (m_till) m_till->rollbackTransaction();
        m_till.reset();
        sqlite3_close_v2(m_file);
        m_file = nullptr;
    }

private:
    std::unique_ptr<TDataModule5> m_till;
    sqlite3* m_file = nullptr;
};

constexpr int kTicksHeld = 3;

// Starts the work while a timer ticks on the window's thread; at each tick
// that finds the work running, during() looks at the windows, and after a few
// such ticks the hold is let go. Held work can thus only end when the
// window's thread went on with its events meanwhile; work on that thread
// would wait for the lock in vain and fail. Returns the ticks seen while the
// work ran.
int runWhileTicking(Hold* hold, const std::function<bool()>& working, const std::function<void()>& during,
                    const std::function<void()>& start) {
    int seen = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!working()) return;
        during();
        if (++seen == kTicksHeld && hold) hold->release();
    });
    ticks.start(0);
    start();
    return seen;
}

// The notice 数据整理 shows while it runs, when there is one.
QWidget* compactionNotice() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("compactionNotice") && window->isVisible()) return window;
    }
    return nullptr;
}

}  // namespace

TEST(BackupWindow, BacksUpIntoTheBackupFolderAndAsksBeforeReplacingThisMinutesBackup) {
    if (onServer()) GTEST_SKIP() << "the SQLite file's backup, restore and compaction";
    BackupWindow w;
    w.open("0");
    EXPECT_EQ(w.dialog->windowTitle(), QStringLiteral("数据库备份"));
    EXPECT_EQ(w.find<QLabel>("promptLabel")->text(), QStringLiteral("请选择数据备份的目录"));
    EXPECT_EQ(w.dialog->folder(), QDir::cleanPath(BackupFolder(w.t.dir())));
    EXPECT_TRUE(QFileInfo(w.dialog->folder()).isDir()) << "made when missing";
    EXPECT_EQ(w.find<QLabel>("lastBackupLabel")->text(), QStringLiteral("最近一次备份：无"));

    w.addLine("first");
    w.click("okButton");
    EXPECT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("数据备份成功！")});
    EXPECT_EQ(w.find<QListWidget>("fileList")->item(0)->text(), QStringLiteral("201111101530_Member.dat"));
    EXPECT_NE(w.find<QLabel>("lastBackupLabel")->text(), QStringLiteral("最近一次备份：无"));

    w.addLine("second");
    const QString question = QStringLiteral("发现相同文件名的数据库文件(201111101530_Member.dat)\n是否覆盖?");
    for (const bool replace : {false, true}) {
        w.t.prompter().clear();
        w.t.prompter().answer({replace});
        w.click("okButton");
        ASSERT_EQ(w.t.prompter().shown().size(), 2);
        EXPECT_EQ(w.t.prompter().shown()[0].text, question);
        EXPECT_EQ(w.t.prompter().shown()[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(w.t.prompter().lastText(), replace ? QStringLiteral("数据备份成功！") : QStringLiteral("数据备份失败！"));
        EXPECT_EQ(w.t.prompter().lastCaption(), replace ? QStringLiteral("提示") : QStringLiteral("错误"));
        EXPECT_EQ(w.linesInBackup("second"), replace ? 1 : 0);
        EXPECT_EQ(w.linesInBackup("first"), 1);
    }
}

TEST(BackupWindow, RestoreAsksForAFileThenRestoresTheChosenBackupAndEnds) {
    if (onServer()) GTEST_SKIP() << "the SQLite file's backup, restore and compaction";
    BackupWindow w;
    w.addLine("in the backup");
    ASSERT_TRUE(BackupDatabase(w.t.path(), QDir(BackupFolder(w.t.dir())).filePath(BackupFileName(kAt))));
    w.addLine("after the backup");
    w.open("1");
    EXPECT_EQ(w.dialog->windowTitle(), QStringLiteral("数据库恢复"));
    EXPECT_EQ(w.find<QLabel>("promptLabel")->text(), QStringLiteral("请选择要进行数据恢复的目录及文件"));

    w.click("okButton");
    EXPECT_EQ(w.t.prompter().texts(),
              (QStringList{QStringLiteral("请选择一个可以恢复的数据库"), QStringLiteral("数据恢复失败!")}));
    EXPECT_FALSE(w.dialog->restored());
    EXPECT_EQ(w.lines(w.t.db(), "after the backup"), 1);

    w.t.prompter().clear();
    ASSERT_TRUE(w.dialog->selectFile(BackupFileName(kAt)));
    w.click("okButton");
    EXPECT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("数据恢复成功\n请重新运行程序!")});
    EXPECT_TRUE(w.dialog->restored());
    EXPECT_EQ(w.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(w.lines(w.t.db(), "in the backup"), 1);
    EXPECT_EQ(w.lines(w.t.db(), "after the backup"), 0);
}

// The file cannot be opened again after the restore (here its lock file
// beside it has become a folder): the program, left without its database,
// says what happened to Member.dat and ends instead of running on.
TEST(BackupWindow, ARestoreThatLeavesTheProgramWithoutItsDatabaseSaysSoAndEnds) {
    if (onServer()) GTEST_SKIP() << "the SQLite file's restore";
    BackupWindow w;
    w.addLine("current");
    ASSERT_TRUE(BackupDatabase(w.t.path(), QDir(BackupFolder(w.t.dir())).filePath(BackupFileName(kAt))));
    const QString lock = FileUseLock::lockPath(w.t.path());
    ASSERT_TRUE(QFile::remove(lock) && QDir().mkdir(lock));
    w.open("1");
    ASSERT_TRUE(w.dialog->selectFile(BackupFileName(kAt)));
    w.click("okButton");

    ASSERT_EQ(w.t.prompter().shown().size(), 1);
    EXPECT_TRUE(w.t.prompter().lastText().startsWith(QStringLiteral("数据库没有被替换（无法打开文件 ")))
        << w.t.prompter().lastText().toStdString();
    EXPECT_TRUE(w.t.prompter().lastText().endsWith(QStringLiteral("\n请重新运行程序!")));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_FALSE(w.t.db().isOpen());
    EXPECT_TRUE(w.dialog->mustEnd());
    EXPECT_EQ(w.dialog->result(), QDialog::Accepted);
    QDir().rmdir(lock);
}

TEST(BackupWindow, CompactionSaysHowBigTheDatabaseWasAndIs) {
    BackupWindow w;
    TFrmDataBackUp::CompactDatabase(w.t.ctx());
    ASSERT_EQ(w.t.prompter().shown().size(), 1);
    EXPECT_TRUE(w.t.prompter().lastText().startsWith(QStringLiteral("数据整理完毕!\n整理前 ")))
        << w.t.prompter().lastText().toStdString();
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("提示"));
}

TEST(BackupWindow, TheBackupRunsWhileTheWindowAnswersButStartsNothingElseAndDoesNotClose) {
    BackupWindow w;
    w.addLine("in the backup");
    w.show("0");
    Hold hold(w.t, w.t.path());
    const int seen = runWhileTicking(
        &hold, [&] { return w.working(); }, [&] { w.tryToInterrupt(); }, [&] { w.click("okButton"); });
    EXPECT_GE(seen, kTicksHeld);
    EXPECT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("数据备份成功！")});
    EXPECT_TRUE(w.dialog->isVisible());
    EXPECT_TRUE(w.find<QPushButton>("okButton")->isEnabled());
    EXPECT_FALSE(w.find<QProgressBar>("progressBar")->isVisible());
    EXPECT_EQ(w.find<QListWidget>("fileList")->item(0)->text(), BackupFileName(kAt));
}

TEST(BackupWindow, TheRestoreRunsWhileTheWindowAnswersButStartsNothingElseAndDoesNotClose) {
    BackupWindow w;
    w.addLine("in the backup");
    const QString backup = w.backupNow();
    w.addLine("after the backup");
    w.show("1");
    ASSERT_TRUE(w.dialog->selectFile(BackupFileName(kAt)));
    // A server's restore ends every other connection, a hold among them: it
    // is watched while its tools run, not held.
    std::optional<Hold> hold;
    if (!w.t.onServer()) hold.emplace(w.t, backup);
    const int seen = runWhileTicking(
        hold ? &*hold : nullptr, [&] { return w.working(); }, [&] { w.tryToInterrupt(); },
        [&] { w.click("okButton"); });
    EXPECT_GE(seen, w.t.onServer() ? 1 : kTicksHeld);
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("数据恢复成功\n请重新运行程序!"));
    EXPECT_EQ(w.t.prompter().texts().count(QStringLiteral("数据恢复成功\n请重新运行程序!")), 1);
    EXPECT_TRUE(w.dialog->restored());
    EXPECT_EQ(w.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(w.lines(w.t.db(), "in the backup"), 1);
    EXPECT_EQ(w.lines(w.t.db(), "after the backup"), 0);
}

TEST(BackupWindow, CompactionRunsBehindANoticeThatCannotBeClosed) {
    BackupWindow w;
    w.addLine("kept");
    Hold hold(w.t, w.t.path());
    const int seen = runWhileTicking(
        &hold, [] { return compactionNotice() != nullptr; },
        [] {
            EXPECT_FALSE(compactionNotice()->close());
            EXPECT_TRUE(compactionNotice()->isVisible());
        },
        [&] { TFrmDataBackUp::CompactDatabase(w.t.ctx()); });
    EXPECT_GE(seen, kTicksHeld);
    ASSERT_EQ(w.t.prompter().shown().size(), 1);
    EXPECT_TRUE(w.t.prompter().lastText().startsWith(QStringLiteral("数据整理完毕!\n整理前 ")))
        << w.t.prompter().lastText().toStdString();
    EXPECT_EQ(compactionNotice(), nullptr);
    EXPECT_EQ(w.lines(w.t.db(), "kept"), 1);
}

// What goes wrong on the worker's thread is told as before, the data stays
// as it was and the window can be used again.
TEST(BackupWindow, AFailureInTheBackgroundSaysWhyAndChangesNothing) {
    BackupWindow w;
    w.addLine("current");
    const QString damaged = w.backupNow();
    ASSERT_TRUE(QFile::resize(damaged, QFileInfo(damaged).size() / 2));
    w.show("1");
    ASSERT_TRUE(w.dialog->selectFile(BackupFileName(kAt)));
    w.click("okButton");
    EXPECT_TRUE(w.t.prompter().lastText().startsWith(QStringLiteral("数据恢复失败!\n所选文件不能作为数据库读取：")))
        << w.t.prompter().lastText().toStdString();
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_FALSE(w.dialog->restored());
    EXPECT_TRUE(w.dialog->isVisible());
    EXPECT_TRUE(w.find<QPushButton>("okButton")->isEnabled());
    EXPECT_EQ(w.lines(w.t.db(), "current"), 1);
    EXPECT_TRUE(filesIn(w.t.dir(), QStringLiteral("Member.dat.*")).isEmpty());

    // The disk fills up while the copy is written (the tests run as a user
    // no folder's permissions stop): nothing is left under the backup's name.
    QFile::remove(damaged);
    w.t.prompter().clear();
    w.show("0");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    w.click("okButton");
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(w.t.prompter().lastText().startsWith(QStringLiteral("数据备份失败！\n备份文件 ")))
        << w.t.prompter().lastText().toStdString();
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_TRUE(filesIn(BackupFolder(w.t.dir()), QStringLiteral("*")).isEmpty());
    EXPECT_TRUE(w.find<QPushButton>("okButton")->isEnabled());
    EXPECT_EQ(w.lines(w.t.db(), "current"), 1);
}
