/*
 * Tests the daily reminder window TFrmMRTX and how the main window TForm1 opens it. The window
 * shows the list mrcx finds due and writes its show-at-start box to the mrtx table on each click.
 * The main window's menu opens it whenever something is due; at start-up, timer ticks open it only
 * when the stored switch is 1. A last test checks that both reminder actions host the TFrmSJTX
 * page.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "app/TForm1.h"
#include "widgets/page_host.h"
#include "widgets/Tmain.h"
#include "core/login.h"
#include "modal_closer.h"
#include "reminder_fixture.h"
#include "reminders/TFrmMRTX.h"
#include "reminders/reminder_evaluation.h"
#include "widgets/data_grid.h"

namespace {

// Reads the stored daily switch straight from the mrtx table, so the tests can see exactly when
// the window writes it.
int StoredDailySwitch(TestDatabase& t) {
    return t.scalar(QStringLiteral("select mrtx from mrtx")).toInt();
}

// Replaces the window's login step with one that logs admin in with an empty password against the
// test database and applies the result to the session. startSession must then succeed, or the
// calling test stops.
void LogIn(TForm1& window, TestDatabase& t) {
    window.runLogin = [&t] {
        const LoginResult r = Login(t.db(), QStringLiteral("admin"), QString(), QDateTime::currentDateTime());
        ApplyLogin(t.session(), r);
        return bool(r.outcome);
    };
    ASSERT_TRUE(window.startSession());
}

}  // namespace

TEST(DailyWindow, ShowsTheDueListAndStoresItsBoxAtOnce) {
    TestDatabase t;
    AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"), QString());
    // A monthly reminder on today's day number, so it is due whatever the date the test runs.
    AddTx(t, QStringLiteral("1001"), 3, QString::number(QDate::currentDate().day()),
          QStringLiteral("回访护理"));
    // The switch is stored as 0 so the test can show that opening the window neither reads it into
    // the box nor writes it.
    t.exec(QStringLiteral("update mrtx set mrtx=0"));
    const DueReminders due = mrcx(t.db(), QDate::currentDate());
    TFrmMRTX window(t.ctx(), due.rows);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("每日提醒"));
    ASSERT_EQ(window.grid()->rowCount(), 1);
    EXPECT_EQ(window.grid()->columnTitles(),
              (QStringList{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("提醒方式"),
                           QStringLiteral("提醒内容"), QStringLiteral("联系电话")}));
    EXPECT_EQ(window.grid()->displayText(0, 3), QStringLiteral("回访护理"));
    // The member was added with an empty mobile, which shows as an empty phone cell.
    EXPECT_EQ(window.grid()->displayText(0, 4), QString()) << "no mobile, empty cell";

    // Ticked on opening whatever is stored; opening changes nothing.
    EXPECT_TRUE(window.showAtStart()->isChecked());
    EXPECT_EQ(StoredDailySwitch(t), 0);
    // The box starts ticked. The first click unticks it and the second ticks it again, which
    // stores 1; the third click stores 0 at once.
    window.showAtStart()->click();
    window.showAtStart()->click();
    EXPECT_EQ(StoredDailySwitch(t), 1);
    window.showAtStart()->click();
    EXPECT_EQ(StoredDailySwitch(t), 0) << "stored before the window closes";
    window.show();
    // Closing with the button writes nothing more and shows no message.
    window.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(StoredDailySwitch(t), 0);
    EXPECT_TRUE(t.prompter().shown().isEmpty());
}

TEST(DailyWindow, OpensFromTheMainWindowOnlyWhenSomethingIsDue) {
    TestDatabase t;
    TForm1 window(t.ctx());
    LogIn(window, t);
    QAction* menu = window.findChild<QAction*>(QStringLiteral("actDailyReminder"));
    ASSERT_TRUE(menu && menu->isEnabled());

    {
        ModalWatcher watcher;
        // The same eight ticks are used below, where the stored switch decides whether the window
        // appears. Here nothing is due, so neither ticks nor the menu open it.
        for (int tick = 1; tick <= 8; ++tick) window.timerTick();
        menu->trigger();
        EXPECT_TRUE(watcher.seen().isEmpty()) << "nothing due: no window";
        EXPECT_TRUE(t.prompter().shown().isEmpty()) << "and no message";
    }

    AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
    AddTx(t, QStringLiteral("1001"), 1, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    t.exec(QStringLiteral("update mrtx set mrtx=0"));
    {
        ModalWatcher watcher;
        menu->trigger();
        EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("TFrmMRTX")}) << "the menu ignores the switch";
    }

    // At start-up the switch decides.
    for (int stored : {0, 1}) {
        // Each pass stores the switch, then builds and logs in a fresh main window, so start-up
        // runs again with that value. The number of windows seen must equal the stored 0 or 1.
        t.exec(QStringLiteral("update mrtx set mrtx=?"), {stored});
        TForm1 again(t.ctx());
        LogIn(again, t);
        ModalWatcher watcher;
        for (int tick = 1; tick <= 8; ++tick) again.timerTick();
        EXPECT_EQ(watcher.seen().size(), stored) << "mrtx " << stored;
    }
}

TEST(DailyWindow, TheReminderButtonHostsTheEventReminderPage) {
    TestDatabase t;
    TForm1 window(t.ctx());
    LogIn(window, t);
    for (const char* name : {"actReminders", "actEvents"}) {
        QAction* action = window.findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(action && action->isEnabled()) << name;
        // The Consumption page is shown first, so the check below sees the action itself switch
        // the hosted page.
        window.showPage(TForm1::Page::Consumption);
        action->trigger();
        ASSERT_NE(window.pageHost()->hostedPage(), nullptr) << name;
        EXPECT_EQ(window.pageHost()->hostedPage()->objectName(), QStringLiteral("TFrmSJTX")) << name;
    }
}
