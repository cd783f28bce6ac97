/*
 * Checks that unreadable settings are reported with a 数据库读取失败： prompt under the caption 错误, and
 * that the widgets then do not write their shown defaults back. One test damages an SQLite page
 * directly and compares file hashes before and after a save attempt. The other test drops one
 * table per case and opens a widget that reads it.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>

#include <functional>
#include <memory>

#include "core/shop_settings.h"
#include "reminders/TFrmSendSMS.h"
#include "settings/TFrmGLYSZ.h"
#include "settings/TFrmPMCSZ_ADD.h"
#include "settings/TFrmQTSZ.h"
#include "settings/TFrmSPJTH.h"
#include "support/test_db.h"

namespace {

// Hashes the whole file with SHA-256; the value is only compared for equality.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Requires both the message prefix and the caption.
bool readFailureShown(TestDatabase& t) {
    return t.prompter().lastText().startsWith(QStringLiteral("数据库读取失败：")) &&
           t.prompter().lastCaption() == QStringLiteral("错误");
}

}  // namespace

// Settings that cannot be read are reported, and saving the defaults shown in
// their place is refused: the file is left exactly as it was.
TEST(SettingsReadFailure, DamagedPageOfTheRemindersIsReportedAndNeverSavedOver) {
    // Skipped when onServer() is true, because the test writes into the database file.
    if (onServer()) GTEST_SKIP() << "overwrites a page of the SQLite file";
    TestDatabase t;
    ASSERT_TRUE(SaveReminderSettings(t.db(), {true, 3, true}));
    // Root pages are numbered from 1, so page n starts at byte (n-1)*pageSize. With page 3 and
    // 4096-byte pages, writing starts at 8192.
    const int rootPage = t.scalar(QStringLiteral("select rootpage from sqlite_master where name='srtx'")).toInt();
    const int pageSize = t.scalar(QStringLiteral("pragma page_size")).toInt();
    // The connection is closed before the raw write and reopened afterwards.
    t.db().close();
    {
        QFile file(t.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(rootPage - 1) * pageSize));
        // Overwrites the whole root page of srtx with one repeated byte.
        file.write(QByteArray(pageSize, '\xA5'));
    }
    ASSERT_TRUE(t.db().open());
    // The hash is taken after reopening, so a later match shows the save wrote nothing.
    const QByteArray damaged = fileHash(t.path());

    TFrmQTSZ page(t.ctx(), nullptr);
    EXPECT_TRUE(readFailureShown(t)) << t.prompter().lastText();
    // Clearing first makes the next check prove that saveReminders shows its own failure prompt.
    t.prompter().clear();
    page.saveReminders();
    EXPECT_TRUE(readFailureShown(t)) << t.prompter().lastText();
    EXPECT_EQ(fileHash(t.path()), damaged);
}

TEST(SettingsReadFailure, DialogsSayTheReadFailedInsteadOfShowingBlanks) {
    const struct {
        const char* table;  // made unreadable
        std::function<std::unique_ptr<QWidget>(TestDatabase&)> open;
        const char* disabledButton;  // saving would write the blanks back
    } cases[] = {
        {"qx",
         [](TestDatabase& t) {
             const QString id = t.scalar(QStringLiteral("select id from gly limit 1")).toString();
             return std::make_unique<TFrmGLYSZ>(t.ctx(), id, nullptr);
         },
         "btnSave"},
        {"lb", [](TestDatabase& t) { return std::make_unique<TFrmPMCSZ_ADD>(t.ctx(), nullptr); }, nullptr},
        {"sp",
         [](TestDatabase& t) { return std::make_unique<TFrmSPJTH>(t.ctx(), QStringLiteral("A1"), nullptr); },
         nullptr},
        {"sms_pz", [](TestDatabase& t) { return std::make_unique<TFrmQTSZ>(t.ctx(), nullptr); }, nullptr},
        {"sms_pz", [](TestDatabase& t) { return std::make_unique<TFrmSendSMS>(t.ctx(), nullptr); }, nullptr},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        // Each case gets a fresh database and drops only its own table.
        t.exec(QStringLiteral("drop table %1").arg(QLatin1String(c.table)));
        const std::unique_ptr<QWidget> dialog = c.open(t);
        EXPECT_TRUE(readFailureShown(t)) << c.table << t.prompter().lastText();
        // Only the operator dialog case names a button, and its btnSave must be disabled.
        if (c.disabledButton) {
            auto* button = dialog->findChild<QPushButton*>(QLatin1String(c.disabledButton));
            ASSERT_NE(button, nullptr) << c.table;
            EXPECT_FALSE(button->isEnabled()) << c.table;
        }
    }
}
