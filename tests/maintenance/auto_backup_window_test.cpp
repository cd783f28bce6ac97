/*
 * Drives the automatic-backup settings box, the backup window's history grid and the main window's
 * backup schedule against a test database. AutoBackupBox and TFrmDataBackUp are built inside a
 * WindowDriver, which supplies the database, a prompter that records every message, and widget
 * lookup by object name. Saved settings are read back with LoadAutoBackupSettings. The TForm1
 * tests install a login with logIn before startSession. Because the copy may still be running when
 * startSession returns, they then wait on the schedule's finished signal before checking the
 * status label, the zdbfjl records and the rz log.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

#include "app/TForm1.h"
#include "core/login.h"
#include "core/shop_settings.h"
#include "maintenance/TFrmDataBackUp.h"
#include "maintenance/auto_backup.h"
#include "maintenance/backup.h"
#include "settings/auto_backup_box.h"
#include "support/window_driver.h"
#include "widgets/data_grid.h"

namespace {

// This name is given to the box as this machine's till, so after a takeover it is the till stored
// in the settings.
const QString kHere = QStringLiteral("收银台一");

void logIn(TForm1& window, TestDatabase& t) {
    // The lambda captures t by reference, so the TestDatabase must outlive every login the window
    // runs. It logs in as admin with an empty password and reports the outcome's truth value.
    window.runLogin = [&t] {
        const LoginResult r = Login(t.db(), QStringLiteral("admin"), QString(), QDateTime::currentDateTime());
        ApplyLogin(t.session(), r);
        return bool(r.outcome);
    };
}

// Any style sheet that mentions a colour counts as red here.
bool isRed(const QLabel* label) { return label->styleSheet().contains(QStringLiteral("color")); }

}  // namespace

TEST(AutoBackupBox, ShowsAndStoresTheSettings) {
    WindowDriver<AutoBackupBox> w;
    w.dialog = std::make_unique<AutoBackupBox>(w.t.ctx(), kHere);
    // A fresh database opens with all three switches on and 7, 4 and 12 copies kept. An empty
    // folder field shows the default backup folder as its placeholder.
    EXPECT_TRUE(w.find<QCheckBox>("chkAutoBackup")->isChecked());
    EXPECT_TRUE(w.find<QCheckBox>("chkBackupAtLogin")->isChecked());
    EXPECT_TRUE(w.find<QCheckBox>("chkBackupAtClosing")->isChecked());
    EXPECT_EQ(w.find<QSpinBox>("spnKeepDaily")->value(), 7);
    EXPECT_EQ(w.find<QSpinBox>("spnKeepWeekly")->value(), 4);
    EXPECT_EQ(w.find<QSpinBox>("spnKeepMonthly")->value(), 12);
    EXPECT_EQ(w.find<QLineEdit>("edtBackupFolder")->placeholderText(), BackupFolder(w.t.dir()));

    // A relative name is refused with a prompt, and nothing is stored.
    w.find<QLineEdit>("edtBackupFolder")->setText(QStringLiteral("U盘"));
    w.click("btnSaveAutoBackup");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("请填写备份文件夹的完整路径"));
    EXPECT_TRUE(LoadAutoBackupSettings(w.t.db()).folder.isEmpty());

    // An absolute path under the test folder is accepted, and the untouched login switch is saved
    // as it stood.
    const QString usb = QDir(w.t.dir()).filePath(QStringLiteral("U盘"));
    w.find<QLineEdit>("edtBackupFolder")->setText(usb);
    w.find<QCheckBox>("chkBackupAtClosing")->setChecked(false);
    w.find<QSpinBox>("spnKeepDaily")->setValue(10);
    w.click("btnSaveAutoBackup");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("修改成功"));
    const AutoBackupSettings s = LoadAutoBackupSettings(w.t.db());
    EXPECT_EQ(s.folder, usb);
    EXPECT_TRUE(s.atFirstLogin);
    EXPECT_FALSE(s.atClosing);
    EXPECT_EQ(s.keepDaily, 10);

    // A server's data is backed up by one till, which the page names.
    auto* till = w.find<QLabel>("lblBackupTill");
    EXPECT_EQ(till->isVisibleTo(w.dialog.get()), w.t.onServer());
    if (w.t.onServer()) {
        EXPECT_TRUE(till->text().contains(QStringLiteral("尚未指定")));
        // Taking over stores kHere as the till, and the label then names it with the local marker.
        w.click("btnBackupTakeOver");
        EXPECT_EQ(LoadAutoBackupSettings(w.t.db()).till, kHere);
        EXPECT_EQ(till->text(), QStringLiteral("执行自动备份的收银台：收银台一（本机）"));
    }
}

TEST(AutoBackupWindow, BackupWindowListsEachAttemptWithItsResult) {
    WindowDriver<TFrmDataBackUp> w;
    // 3 * 1024 * 1024 bytes should appear in the grid as 3.0 MB. The failed attempt carries only a
    // time and an error.
    AutoBackupResult good;
    good.at = QDateTime(QDate(2026, 3, 9), QTime(20, 0, 5));
    good.moment = BackupMoment::Closing;
    good.file = BackupFileName(good.at);
    good.size = 3 * 1024 * 1024;
    AutoBackupResult failed;
    failed.at = QDateTime(QDate(2026, 3, 10), QTime(9, 0, 7));
    failed.error = QStringLiteral("备份文件夹 /media/usb 不存在");
    ASSERT_TRUE(RecordAutoBackup(w.t.db(), good));
    ASSERT_TRUE(RecordAutoBackup(w.t.db(), failed));

    w.t.session().BackupMode = QStringLiteral("0");
    w.dialog = std::make_unique<TFrmDataBackUp>(w.t.ctx());
    auto* grid = w.find<DataGrid>("gridBackupHistory");
    // The later failure is row 0, so the newest attempt comes first. A failure shows its error in
    // jg, and a success shows a fixed status text.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->displayText(0, grid->columnIndex(QStringLiteral("jg"))), failed.error);
    EXPECT_EQ(grid->displayText(1, grid->columnIndex(QStringLiteral("sj"))), QStringLiteral("2026-03-09 20:00:05"));
    EXPECT_EQ(grid->displayText(1, grid->columnIndex(QStringLiteral("dx"))), QStringLiteral("3.0 MB"));
    EXPECT_EQ(grid->displayText(1, grid->columnIndex(QStringLiteral("jg"))), QStringLiteral("已检查"));
}

TEST(AutoBackupWindow, StatusBarTurnsRedWhenTheChosenFolderIsMissing) {
    TestDatabase t;
    AutoBackupSettings s;
    s.folder = QDir(t.dir()).filePath(QStringLiteral("usb"));
    ASSERT_TRUE(SaveAutoBackupSettings(t.db(), s));
    TForm1 window(t.ctx());
    logIn(window, t);
    // The spy exists before startSession, so a finished signal sent during the login is caught.
    QSignalSpy finished(window.autoBackup(), &AutoBackupSchedule::finished);
    ASSERT_TRUE(window.startSession());
    // The wait happens only while the copy still runs, with a limit of 60000 ms.
    if (window.autoBackup()->running()) {
        ASSERT_TRUE(finished.wait(60000));
    }
    EXPECT_TRUE(isRed(window.backupStatus()));
    EXPECT_TRUE(window.backupStatus()->text().contains(QStringLiteral("不存在"))) << window.backupStatus()->text().toStdString();
    EXPECT_EQ(t.count(QStringLiteral("zdbfjl"), QStringLiteral("zt=0")), 1);
}

TEST(AutoBackupWindow, LoginAndClosingEachMakeACopy) {
    TestDatabase t;
    TForm1 window(t.ctx());
    logIn(window, t);
    QSignalSpy finished(window.autoBackup(), &AutoBackupSchedule::finished);
    ASSERT_TRUE(window.startSession());
    ASSERT_TRUE(window.autoBackup()->running());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(isRed(window.backupStatus())) << window.backupStatus()->text().toStdString();
    EXPECT_TRUE(window.backupStatus()->text().startsWith(QStringLiteral("最近一次备份：")));

    // Queues a yes for the question asked while closing.
    t.prompter().answer({true});
    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_FALSE(window.autoBackup()->running()) << "the copy at closing is finished before the program ends";
    // The two successful records are the login copy and the closing copy, and the closing copy is
    // finished before the event returns.
    EXPECT_EQ(t.count(QStringLiteral("zdbfjl"), QStringLiteral("zt=1")), 2);
    EXPECT_EQ(t.count(QStringLiteral("rz"), QStringLiteral("rznr like ?"), {QStringLiteral("自动备份（退出时）：%")}), 1);
    EXPECT_FALSE(BackupsIn(BackupFolder(t.dir())).isEmpty());
}
