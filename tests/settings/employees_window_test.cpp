/*
 * Drives the employees page TFrmYGSZ through its dialog: a refused save, Enter moving between
 * fields, an add, a modify saved with the F5 shortcut, a close that stores nothing, and a
 * confirmed delete.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "settings/TFrmYGSZ.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// Returns nullptr without recording a failure when no such field exists.
QLineEdit* Edit(QWidget& d, const char* name) {
    return d.findChild<QLineEdit*>(QLatin1String(name));
}
void Click(QWidget& parent, const char* name) {
    QTest::mouseClick(parent.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}

}  // namespace

TEST(EmployeesPage, AddModifyAndDelete) {
    TestDatabase t;
    TFrmYGSZ page(t.ctx(), nullptr);
    page.show();
    page.showDialog = [&](QDialog& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("员工设置"));
        // The empty-name refusal leaves the dialog open, so the lambda goes on filling it.
        Click(d, "btnSave");
        EXPECT_EQ(t.prompter().lastText(), QStringLiteral("员工姓名不能为空"));
        Edit(d, "edtName")->setText(QStringLiteral(" 王五 "));
        QTest::keyClick(Edit(d, "edtName"), Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), Edit(d, "edtPosition"));
        QTest::keyClicks(Edit(d, "edtPhone"), QStringLiteral("13900001111"));
        Click(d, "btnSave");
    };
    Click(page, "btnAdd");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("输入成功！"));
    ASSERT_EQ(page.grid()->rowCount(), 1);
    // The name is stored trimmed.
    EXPECT_EQ(page.grid()->value(0, QStringLiteral("ygmc")).toString(), QStringLiteral("王五"));

    // The dialog arrives already filled from the selected row, so it can be checked and edited
    // before it is shown.
    page.showDialog = [&](QDialog& d) {
        EXPECT_EQ(Edit(d, "edtPhone")->text(), QStringLiteral("13900001111"));
        Edit(d, "edtPosition")->setText(QStringLiteral("店长"));
        d.show();
        // The F5 shortcut only reaches a window that is active, so the test waits for activation
        // before pressing it.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(Edit(d, "edtPosition"), Qt::Key_F5);  // 保存(F5)
    };
    page.grid()->selectRow(0);
    Click(page, "btnModify");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(page.grid()->value(0, QStringLiteral("zw")).toString(), QStringLiteral("店长"));

    // Closing the dialog leaves everything as it was.
    page.showDialog = [&](QDialog& d) { Click(d, "btnClose"); };
    Click(page, "btnModify");
    // Saved is 0 after this close even though earlier saves happened, so it reflects the latest
    // action rather than a running total.
    EXPECT_EQ(t.session().Saved, 0);

    // The queued true answers the delete confirmation.
    t.prompter().answer({true});
    Click(page, "btnDelete");
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("你确信要删除吗？"));
    EXPECT_EQ(page.grid()->rowCount(), 0);
    EXPECT_EQ(t.count(QStringLiteral("ygxx")), 0);
}
