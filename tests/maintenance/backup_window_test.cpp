#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>

#include "core/data_module.h"
#include "maintenance/TFrmDataBackUp.h"
#include "core/file_use.h"
#include "maintenance/backup.h"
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
};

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
