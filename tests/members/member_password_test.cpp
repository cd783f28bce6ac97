/*
 * Tests the three password checks: the member check, the card-loss check and the admin check
 * against the stored hash. It also tests the TFrmHYXGMM dialog, whose checkbox chooses between the
 * member password and the admin password. The dialog reports its result only through the session's
 * Saved flag, and a refusal goes to the prompter. Every refusal in these tests uses the same text.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/passwords.h"
#include "members/TFrmHYXGMM.h"
#include "members/member_page_fixture.h"
#include "members/member_password.h"
#include "support/test_db.h"

namespace {

// Only HashPassword's output is stored in gly, so the admin checks below must hash what is typed
// before comparing.
void SetAdminPassword(TestDatabase& t, const QString& password) {
    t.exec(QStringLiteral("update gly set mm=? where glymc='admin'"), {HashPassword(password)});
}

}  // namespace

TEST(MemberPassword, CardLossCheckTrimsTheMemberCheckDoesNot) {
    TestDatabase t;
    // The stored password has a trailing space, which tells a trimming check from an exact one.
    AddMember(t, {"7001", "赵", "储值卡", "pw "});
    AddMember(t, {"7002", "钱", "折扣卡"});
    const struct {
        const char* card;
        const char* typed;
        bool lossCheck;
        bool member;
    } cases[] = {
        {"7001", "pw ", true, true},
        {"7001", " pw", true, false},
        {"7001", "pw", true, false},
        {"7001", "PW ", false, false},
        {"7001", "", false, false},
        {" 7001 ", "pw", true, false},  // the loss check trims the card number too
        {"7002", "", false, false},     // a discount card has no password at all
        {"9999", "", false, false},
    };
    for (const auto& c : cases) {
        const QString card = QString::fromUtf8(c.card), typed = QString::fromUtf8(c.typed);
        const Outcome loss = CheckCardLossPassword(t.db(), card, typed);
        // Both checks run on the same inputs, so each row shows the loss check accepting exactly
        // where the member check does, and also where trimming alone makes the difference.
        const Outcome member = CheckMemberPassword(t.db(), card, typed);
        EXPECT_EQ(loss.isOk(), c.lossCheck) << c.card << "/" << c.typed;
        EXPECT_EQ(member.isOk(), c.member) << c.card << "/" << c.typed;
        if (!loss) {
            EXPECT_EQ(loss.message(), QStringLiteral("密码不正确！"));
        }
        if (!member) {
            EXPECT_EQ(member.message(), QStringLiteral("密码不正确！"));
        }
    }
}

TEST(MemberPassword, AdminPasswordIsVerifiedAgainstItsHash) {
    TestDatabase t;
    // A new database's admin check accepts empty input.
    EXPECT_TRUE(CheckAdminPassword(t.db(), QString())) << "a new database's admin has an empty password";
    SetAdminPassword(t, QStringLiteral("Boss1"));
    EXPECT_TRUE(CheckAdminPassword(t.db(), QStringLiteral("Boss1")));
    for (const char* wrong : {"boss1", "Boss1 ", "", "x"}) {
        EXPECT_EQ(CheckAdminPassword(t.db(), QString::fromUtf8(wrong)).message(),
                  QStringLiteral("密码不正确！"))
            << wrong;
    }
    // Typing the stored hash must fail with kind Invalid; only the plain password hashes to that
    // value.
    const QString stored = t.scalar(QStringLiteral("select mm from gly where glymc='admin'")).toString();
    EXPECT_EQ(CheckAdminPassword(t.db(), stored).kind(), Outcome::Kind::Invalid)
        << "the hash itself is no password";
}

TEST(MemberPasswordDialog, AdminBoxChoosesWhichPasswordCounts) {
    TestDatabase t;
    AddMember(t, {"7001", "赵", "储值卡", "card"});
    SetAdminPassword(t, QStringLiteral("boss"));
    const struct {
        bool adminBox;
        const char* typed;
        bool accepted;
    } cases[] = {
        {false, "card", true}, {false, "boss", false},  {true, "boss", true},
        {true, "card", false}, {false, " card", false},
    };
    for (const auto& c : cases) {
        t.session().Saved = 0;
        t.prompter().clear();
        // A new dialog is built for each case after Saved and the prompter are reset, so no case
        // inherits an earlier result.
        TFrmHYXGMM dialog(t.ctx(), QStringLiteral("7001"), QStringLiteral("赵"), nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("会员修改密码"));
        dialog.show();
        EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit")));
        dialog.findChild<QCheckBox*>(QStringLiteral("useAdminCheck"))->setChecked(c.adminBox);
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        password->setText(QString::fromUtf8(c.typed));
        // Return in the password field confirms, the same as the confirm button.
        QTest::keyClick(password, Qt::Key_Return);  // Enter confirms
        EXPECT_EQ(t.session().Saved, c.accepted ? 1 : 0) << c.adminBox << "/" << c.typed;
        // An accepted password closes the dialog; a refused one keeps it open for another try.
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << "a wrong password keeps the window open";
        if (!c.accepted) {
            EXPECT_EQ(t.prompter().lastText(), QStringLiteral("密码不正确！"));
            EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
        }
    }
}

TEST(MemberPasswordDialog, CancelAndCloseLeaveSavedZero) {
    TestDatabase t;
    AddMember(t, {"7001", "赵", "储值卡", "card"});
    TFrmHYXGMM dialog(t.ctx(), QStringLiteral("7001"), QStringLiteral("赵"), nullptr);
    dialog.show();
    t.session().Saved = 0;
    dialog.close();
    EXPECT_EQ(t.session().Saved, 0);
    // Cancel must write 0 itself rather than leave the caller's value, which is why Saved is set
    // to 1 first.
    t.session().Saved = 1;  // whatever the caller left there is replaced by the 取消 button
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_EQ(t.session().Saved, 0);
    EXPECT_FALSE(dialog.isVisible());
}
