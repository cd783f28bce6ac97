#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>

#include <QComboBox>
#include <QLineEdit>

#include "app/TFormLogin.h"
#include "core/login.h"
#include "core/passwords.h"
#include "widgets/permission_check.h"
#include "core/permissions.h"
#include "support/test_db.h"

namespace {

const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 30, 0));

void addOperator(TestDatabase& t, const QString& id, const QString& name, const QString& storedPassword,
                 bool withPermissions) {
    t.exec(QStringLiteral("insert into gly (id,glymc,mm) values (?,?,?)"), {id, name, storedPassword});
    if (withPermissions) {
        // Only the first two keys granted; a "2" is not a grant either.
        t.exec(QStringLiteral("insert into qx (glyid,zjxf,xgxf,scxf) values (?,'1','1','2')"), {id});
    }
}

}  // namespace

TEST(Login, Refusals) {
    TestDatabase t;
    addOperator(t, QStringLiteral("0002"), QStringLiteral("小李"), HashPassword(QStringLiteral("Secret")), true);
    const struct {
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {
        {"", "", "请输入用户名"},
        {"   ", "x", "请输入用户名"},
        {"小李", "secret", "用户名或者密码错误"},   // letter case matters
        {"小李", "Secret ", "用户名或者密码错误"},  // no trimming of the password
        {"小李", "", "用户名或者密码错误"},
        {"nobody", "", "用户名或者密码错误"},
    };
    for (const auto& c : cases) {
        const LoginResult r = Login(t.db(), QString::fromUtf8(c.name), QString::fromUtf8(c.password), kNow);
        EXPECT_EQ(r.outcome.kind(), Outcome::Kind::Invalid) << c.name << "/" << c.password;
        EXPECT_EQ(r.outcome.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(t.count(QStringLiteral("rz")), 0) << "a refused login writes nothing";
}

TEST(Login, AdminWithEmptyPasswordGetsEveryPermissionAndALogLine) {
    TestDatabase t;
    const LoginResult r = Login(t.db(), QStringLiteral("admin"), QString(), kNow);
    ASSERT_TRUE(r.outcome);
    EXPECT_EQ(r.operatorName, QStringLiteral("admin"));
    EXPECT_EQ(r.permissions.size(), 37);  // the 36 of the first layout and 打开钱箱
    for (const QString& key : PermissionKeyList()) EXPECT_EQ(r.permissions.value(key), QStringLiteral("1")) << key;
    EXPECT_EQ(t.joined(QStringLiteral("select rznr,sj from rz"), QStringLiteral("|")),
              QStringLiteral("操作员：admin登录系统|2026-12-12 09:30:00"));
}

TEST(Login, PermissionsComeFromTheOperatorsRowOnly) {
    TestDatabase t;
    addOperator(t, QStringLiteral("0002"), QStringLiteral("小李"), QString(), true);
    addOperator(t, QStringLiteral("0003"), QStringLiteral("小王"), QString(), false);

    LoginResult li = Login(t.db(), QStringLiteral("小李"), QString(), kNow);
    ASSERT_TRUE(li.outcome);
    EXPECT_EQ(li.permissions.value(QStringLiteral("zjxf")), QStringLiteral("1"));
    EXPECT_EQ(li.permissions.value(QStringLiteral("scxf")), QStringLiteral("0"));
    EXPECT_EQ(li.permissions.value(QStringLiteral("ygtctj")), QStringLiteral("0"));

    LoginResult wang = Login(t.db(), QStringLiteral("小王"), QString(), kNow);
    ASSERT_TRUE(wang.outcome);
    ApplyLogin(t.session(), wang);
    for (const QString& key : PermissionKeyList()) EXPECT_FALSE(t.session().permitted(key)) << key;
    EXPECT_FALSE(CheckPermission(t.ctx(), QStringLiteral("zjhy")));
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，您没有该权限！"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("提示"));
}

TEST(Login, PlainTextPasswordLogsInOnceAndIsStoredHashed) {
    TestDatabase t;
    addOperator(t, QStringLiteral("0002"), QStringLiteral("老张"), QStringLiteral("abc"), true);
    ASSERT_TRUE(Login(t.db(), QStringLiteral("老张"), QStringLiteral("abc"), kNow).outcome);
    const QString stored = t.scalar(QStringLiteral("select mm from gly where id='0002'")).toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_NE(stored, QStringLiteral("abc"));
    EXPECT_TRUE(Login(t.db(), QStringLiteral("老张"), QStringLiteral("abc"), kNow).outcome);
    EXPECT_FALSE(Login(t.db(), QStringLiteral("老张"), QStringLiteral("ABC"), kNow).outcome);
}

TEST(LoginDialog, ListsOperatorsAndEnterInPasswordLogsIn) {
    TestDatabase t;
    t.session() = Session{};
    addOperator(t, QStringLiteral("0002"), QStringLiteral("小李"), HashPassword(QStringLiteral("pw")), true);
    TFormLogin dialog(t.ctx());
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("operatorList"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    ASSERT_TRUE(list && password);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("admin"));
    EXPECT_EQ(list->currentIndex(), -1) << "no operator is preselected";

    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("请输入用户名"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));

    list->setCurrentIndex(1);
    QTest::keyClicks(password, QStringLiteral("pw"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(dialog.LoggedIn());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(t.session().CurrentOperator, QStringLiteral("小李"));
    EXPECT_EQ(t.session().PermissionKeys.size(), 37);
}
