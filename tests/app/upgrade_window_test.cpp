#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QWidget>

#include "app/upgrade_window.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "support/test_db.h"

// An older layout is brought up to date on a connection of its own: the
// window's thread hears every step while the work goes on elsewhere, and the
// connection the program goes on with sees the new tables.
TEST(UpgradeWindow, EachStepIsShownFromTheWindowsThreadWhileAnotherUpgrades) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into hyjf (hykh,jfrq,jfje,xj,czy) values ('0001','2026-11-05 10:00:00',100,100,'admin')"));
    t.exec(t.onServer() ? QStringLiteral("update xl_version set version=8") : QStringLiteral("pragma user_version=8"));
    ASSERT_TRUE(SchemaUpgradeDue(t.db()));

    QStringList steps;
    bool onWindowThread = true;
    const Outcome outcome = UpgradeShowingProgress(t.db(), [&](int done, int count, const QString& what) {
        onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
        steps << QStringLiteral("%1/%2 %3").arg(done).arg(count).arg(what);
    });
    ASSERT_TRUE(outcome.isOk()) << outcome.message().toStdString();
    EXPECT_TRUE(onWindowThread);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("0/6 会员消费日汇总"), QStringLiteral("1/6 收款日汇总"),
                                  QStringLiteral("2/6 钱箱权限"), QStringLiteral("3/6 自动备份"),
                                  QStringLiteral("4/6 消费变动记录"), QStringLiteral("5/6 填写日汇总"),
                                  QStringLiteral("6/6 ")}));
    EXPECT_FALSE(SchemaUpgradeDue(t.db()));
    EXPECT_EQ(t.scalar(QStringLiteral("select sum(jfje) from jfskrhz")).toDouble(), 100);
}

// A database that cannot be upgraded says why, and the window is gone.
TEST(UpgradeWindow, AFailedStepIsReported) {
    TestDatabase t;
    t.exec(t.onServer() ? QStringLiteral("update xl_version set version=9") : QStringLiteral("pragma user_version=9"));
    t.exec(QStringLiteral("drop table hyjf"));  // a damaged older database: the step has nothing to sum
    const Outcome outcome = UpgradeShowingProgress(t.db());
    EXPECT_FALSE(outcome.isOk());
    EXPECT_FALSE(outcome.message().isEmpty());
    EXPECT_TRUE(SchemaUpgradeDue(t.db()));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}
