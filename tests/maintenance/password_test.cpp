#include <gtest/gtest.h>

#include <QLineEdit>

#include "core/login.h"
#include "core/passwords.h"
#include "maintenance/TFrmXGMM.h"
#include "maintenance/operator_password.h"
#include "support/window_driver.h"

namespace {

void storePassword(TestDatabase& t, const QString& stored) {
    t.exec(QStringLiteral("update gly set mm=? where id='0001'"), {stored});
}

QString stored(TestDatabase& t) { return t.scalar(QStringLiteral("select mm from gly where id='0001'")).toString(); }

bool logsIn(TestDatabase& t, const QString& password) {
    return Login(t.db(), QStringLiteral("admin"), password, QDateTime::currentDateTime()).outcome.isOk();
}

}  // namespace

TEST(OperatorPassword, ChecksTheOldPasswordAndTheConfirmationBeforeStoringANewHash) {
    TestDatabase t;
    const QString wrongOld = QStringLiteral("原始密码错误，不能修改！");
    const QString mismatch = QStringLiteral("输入的新密码和确认密码不一致，不能修改！");
    const struct {
        const char* old;
        const char* fresh;
        const char* confirmation;
        QString refusal;  // empty: stored
        const char* nowLogsInWith;
    } cases[] = {
        {"wrong", "n1", "n1", wrongOld, nullptr},
        {"Secret", "n1", "n1", wrongOld, nullptr},  // letter case counts
        {"wrong", "n1", "n2", wrongOld, nullptr},   // only the first failure is reported
        {"secret", "n1", "n2", mismatch, nullptr},
        {"secret ", " it's ", "it's", {}, "it's"},  // blanks dropped, an apostrophe is just a character
        {"secret", "", "", {}, ""},                 // an empty password is allowed
    };
    for (const auto& c : cases) {
        storePassword(t, HashPassword(QStringLiteral("secret")));
        const QString before = stored(t);
        const Outcome changed = ChangeOperatorPassword(t.db(), QStringLiteral("0001"), QString::fromUtf8(c.old),
                                                       QString::fromUtf8(c.fresh), QString::fromUtf8(c.confirmation));
        SCOPED_TRACE(std::string(c.old) + "/" + c.fresh + "/" + c.confirmation);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(changed.kind(), Outcome::Kind::Invalid);
            EXPECT_EQ(changed.message(), c.refusal);
            EXPECT_EQ(stored(t), before);
            continue;
        }
        ASSERT_TRUE(changed) << changed.displayText().toStdString();
        EXPECT_TRUE(IsPasswordHash(stored(t)));
        EXPECT_TRUE(logsIn(t, QString::fromUtf8(c.nowLogsInWith)));
        EXPECT_FALSE(logsIn(t, QStringLiteral("secret")));
    }
}

TEST(OperatorPassword, APlainTextPasswordWithBlanksIsComparedTrimmedAndAMissingOperatorIsRefused) {
    TestDatabase t;
    storePassword(t, QStringLiteral(" old "));
    EXPECT_TRUE(ChangeOperatorPassword(t.db(), QStringLiteral("0001"), QStringLiteral("old"), QStringLiteral("new"),
                                       QStringLiteral("new")));
    EXPECT_TRUE(logsIn(t, QStringLiteral("new")));

    const Outcome missing = ChangeOperatorPassword(t.db(), QStringLiteral("0099"), QStringLiteral("new"),
                                                   QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(missing.kind(), Outcome::Kind::Invalid);
    EXPECT_TRUE(logsIn(t, QStringLiteral("new")));
}

TEST(OperatorPasswordWindow, ShowsTheOperatorAndClosesOnlyAfterASave) {
    WindowDriver<TFrmXGMM> w;
    storePassword(w.t, HashPassword(QStringLiteral("secret")));
    w.dialog = std::make_unique<TFrmXGMM>(w.t.ctx());
    EXPECT_EQ(w.dialog->windowTitle(), QStringLiteral("修改密码"));
    EXPECT_EQ(w.find<QLineEdit>("idEdit")->text(), QStringLiteral("0001"));
    EXPECT_EQ(w.find<QLineEdit>("nameEdit")->text(), QStringLiteral("admin"));
    // Each of the three fields shows '*' for every character typed.
    for (const char* field : {"oldPasswordEdit", "newPasswordEdit", "confirmPasswordEdit"}) {
        QLineEdit* edit = w.find<QLineEdit>(field);
        edit->setText(QStringLiteral("abc"));
        EXPECT_EQ(edit->displayText(), QStringLiteral("***")) << field;
    }

    w.type("oldPasswordEdit", QStringLiteral("wrong"));
    w.type("newPasswordEdit", QStringLiteral("abc"));
    w.type("confirmPasswordEdit", QStringLiteral("abc"));
    w.click("btnSave");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("原始密码错误，不能修改！"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(w.dialog->result(), 0);

    w.type("oldPasswordEdit", QStringLiteral("secret"));
    w.click("btnSave");
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("正确"));
    EXPECT_EQ(w.dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(logsIn(w.t, QStringLiteral("abc")));
    EXPECT_FALSE(w.t.session().EmptyPassword);
}
