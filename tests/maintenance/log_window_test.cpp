#include <gtest/gtest.h>

#include <QTableView>

#include "core/login.h"
#include "maintenance/TFrmCKRZ.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "support/window_driver.h"

TEST(LogWindow, OpensOnTodaysLinesAndQueriesThePeriodTyped) {
    WindowDriver<TFrmCKRZ> w;
    w.t.exec(QStringLiteral("delete from rz"));
    WriteLog(w.t.db(), LoginLogText(QStringLiteral("admin")), QDateTime::currentDateTime());
    w.t.exec(QStringLiteral("insert into rz (rznr,sj) values ('操作员：小李登录系统','2011-11-10 08:00:00')"));
    w.dialog = std::make_unique<TFrmCKRZ>(w.t.ctx());
    EXPECT_EQ(w.dialog->windowTitle(), QStringLiteral("查看日志"));
    EXPECT_EQ(w.find<DateField>("startDate")->date(), QDate::currentDate());
    EXPECT_EQ(w.find<DateField>("endDate")->date(), QDate::currentDate());
    DataGrid* grid = w.find<DataGrid>("logGrid");
    EXPECT_EQ(grid->columnTitles(), (QStringList{QStringLiteral("时间"), QStringLiteral("日志内容")}));
    EXPECT_FALSE(grid->isFooterVisible());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->value(0, QStringLiteral("rznr")).toString(), QStringLiteral("操作员：admin登录系统"));

    w.type("startDate", QStringLiteral("2011-11-10"));
    w.type("endDate", QStringLiteral("2011-11-10"));
    w.click("btnQuery");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->value(0, QStringLiteral("rznr")).toString(), QStringLiteral("操作员：小李登录系统"));

    w.type("endDate", QStringLiteral("2011-13-45"));
    w.click("btnQuery");
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(grid->rowCount(), 1) << "an unreadable date changes nothing";
}
