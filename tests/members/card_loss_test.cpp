#include <gtest/gtest.h>

#include <QLineEdit>

#include "members/TFrmHYGL_XG.h"
#include "members/TFrmHYKGS.h"
#include "members/card_loss.h"
#include "members/member_page_fixture.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

struct CardState {
    QString kzt;
    QString zxzt;
};

CardState StateOf(TestDatabase& t, const QString& hykh, const QString& cardTable) {
    return {t.scalar(QStringLiteral("select kzt from %1 where hykh=?").arg(cardTable), {hykh}).toString(),
            t.scalar(QStringLiteral("select zxzt from hyxx where hykh=?"), {hykh}).toString()};
}

// The member list with the first member selected; the card-password dialog is
// the real one, answered with the given password.
struct LossPage {
    TestDatabase& t;
    TFrmHYGL_XG page;
    QString typedPassword;
    int passwordDialogs = 0;

    explicit LossPage(TestDatabase& db) : t(db), page(db.ctx(), nullptr) {
        page.dialogs.cardPassword = [this](CardLossAction action, const QString& hykh, const QString& hyxm,
                                           QWidget* parent) {
            ++passwordDialogs;
            TFrmHYKGS dialog(t.ctx(), action, hykh, hyxm, parent);
            EXPECT_EQ(dialog.windowTitle(), action == CardLossAction::Report
                                                ? QStringLiteral("会员卡挂失")
                                                : QStringLiteral("会员卡解除挂失"));
            dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(typedPassword);
            dialog.confirmClicked();
        };
        page.searchClicked();
        page.grid()->selectRow(0);
    }
};

}  // namespace

TEST(CardLoss, ReportAndCancelKeepCardAndMemberStateTogether) {
    const struct {
        const char* klxmc;
        const char* cardTable;
    } kinds[] = {{"折扣卡", "hyzkk"}, {"储值卡", "hyczk"}, {"计次卡", "hyczk"}};
    for (const auto& kind : kinds) {
        TestDatabase t;
        AddMember(t, {"8001", "王", kind.klxmc, "pw"});
        const QString card = QStringLiteral("8001");
        const QString table = QLatin1String(kind.cardTable);
        SCOPED_TRACE(kind.klxmc);

        EXPECT_EQ(CardLossAllowed(t.db(), card, CardLossAction::Cancel).message(),
                  QStringLiteral("此卡已经是可用状态"));
        ASSERT_TRUE(CardLossAllowed(t.db(), card, CardLossAction::Report));
        ASSERT_TRUE(ApplyCardLoss(t.db(), card, CardLossAction::Report));
        EXPECT_EQ(StateOf(t, card, table).kzt, QStringLiteral("不可用"));
        EXPECT_EQ(StateOf(t, card, table).zxzt, QStringLiteral("1"));

        // A second report is refused, the cancellation works at once.
        EXPECT_EQ(CardLossAllowed(t.db(), card, CardLossAction::Report).message(),
                  QStringLiteral("此卡已经挂失"));
        EXPECT_EQ(ApplyCardLoss(t.db(), card, CardLossAction::Report).message(),
                  QStringLiteral("此卡已经挂失"));
        ASSERT_TRUE(ApplyCardLoss(t.db(), card, CardLossAction::Cancel));
        EXPECT_EQ(StateOf(t, card, table).kzt, QStringLiteral("可用"));
        EXPECT_EQ(StateOf(t, card, table).zxzt, QStringLiteral("0"));
    }
}

TEST(CardLoss, CancellingNeverRevivesAnExpiredCard) {
    for (const auto& [klxmc, table] : {std::pair{"折扣卡", "hyzkk"}, {"储值卡", "hyczk"}}) {
        TestDatabase t;
        AddMember(t, {"8001", "王", klxmc, "pw"});
        const QString card = QStringLiteral("8001");
        t.exec(QStringLiteral("update %1 set jzzt=1, jzrq='2024-03-01'").arg(QLatin1String(table)));
        ASSERT_TRUE(ApplyCardLoss(t.db(), card, CardLossAction::Report, QDate(2024, 2, 1)));
        // Still within its date: the report can be taken back.
        EXPECT_TRUE(CardLossAllowed(t.db(), card, CardLossAction::Cancel, QDate(2024, 3, 1)));
        const QString expired = QStringLiteral("此卡已过有效期，解除挂失后也不能使用！请先在修改会员中更改有效期。");
        EXPECT_EQ(CardLossAllowed(t.db(), card, CardLossAction::Cancel, QDate(2024, 3, 2)).message(), expired);
        EXPECT_EQ(ApplyCardLoss(t.db(), card, CardLossAction::Cancel, QDate(2024, 3, 2)).message(), expired);
        EXPECT_EQ(StateOf(t, card, QLatin1String(table)).kzt, QStringLiteral("不可用")) << klxmc;
        EXPECT_EQ(StateOf(t, card, QLatin1String(table)).zxzt, QStringLiteral("1")) << klxmc;
    }
}

TEST(CardLoss, DiscountCardAsksTheQuestion) {
    TestDatabase t;
    AddMember(t, {"8001", "王", "折扣卡"});
    LossPage p(t);

    t.prompter().answer({false});
    p.page.reportLossClicked();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("你确信要挂失吗？"));
    EXPECT_EQ(StateOf(t, "8001", "hyzkk").kzt, QStringLiteral("可用")) << "Cancel changes nothing";
    EXPECT_EQ(t.session().Saved, 0);

    t.prompter().answer({true});
    p.page.reportLossClicked();
    EXPECT_EQ(StateOf(t, "8001", "hyzkk").kzt, QStringLiteral("不可用"));
    EXPECT_EQ(StateOf(t, "8001", "hyzkk").zxzt, QStringLiteral("1"));
    EXPECT_EQ(t.session().Saved, 1);
    EXPECT_EQ(p.passwordDialogs, 0);
    ASSERT_EQ(p.page.grid()->rowCount(), 1);
    EXPECT_EQ(p.page.grid()->value(0, QStringLiteral("zxzt")).toString(), QStringLiteral("1"))
        << "list reloaded";

    t.prompter().clear();
    p.page.grid()->selectRow(0);
    p.page.reportLossClicked();
    EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("此卡已经挂失")});
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));

    t.prompter().clear();
    t.prompter().answer({true});
    p.page.cancelLossClicked();
    EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("你确信要解除挂失吗？")});
    EXPECT_EQ(StateOf(t, "8001", "hyzkk").kzt, QStringLiteral("可用"));
}

TEST(CardLoss, StoredValueCardAsksForItsPassword) {
    TestDatabase t;
    AddMember(t, {"8002", "李", "储值卡", "secret", 50});
    LossPage p(t);

    p.typedPassword = QStringLiteral("wrong");
    p.page.reportLossClicked();
    EXPECT_EQ(p.passwordDialogs, 1);
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("密码不正确！"));
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(StateOf(t, "8002", "hyczk").kzt, QStringLiteral("可用"));
    for (const auto& shown : t.prompter().shown()) EXPECT_FALSE(shown.isQuestion) << shown.text;

    p.typedPassword = QStringLiteral(" secret ");  // blanks around it are ignored here
    p.page.reportLossClicked();
    EXPECT_EQ(StateOf(t, "8002", "hyczk").kzt, QStringLiteral("不可用"));
    EXPECT_EQ(StateOf(t, "8002", "hyczk").zxzt, QStringLiteral("1"));

    p.page.grid()->selectRow(0);
    p.page.cancelLossClicked();
    EXPECT_EQ(p.passwordDialogs, 3);
    EXPECT_EQ(StateOf(t, "8002", "hyczk").kzt, QStringLiteral("可用"));
    EXPECT_EQ(StateOf(t, "8002", "hyczk").zxzt, QStringLiteral("0"));
}

TEST(CardLoss, PasswordDialogCancelAndCloseLeaveTheCard) {
    TestDatabase t;
    AddMember(t, {"8002", "李", "储值卡", "secret", 50});
    TFrmHYGL_XG page(t.ctx(), nullptr);
    page.searchClicked();
    page.grid()->selectRow(0);
    for (bool viaCancelButton : {true, false}) {
        page.dialogs.cardPassword = [&](CardLossAction action, const QString& hykh, const QString& hyxm,
                                        QWidget* parent) {
            TFrmHYKGS dialog(t.ctx(), action, hykh, hyxm, parent);
            dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("secret"));
            if (viaCancelButton) {
                dialog.cancelClicked();
            } else {
                dialog.show();
                dialog.close();
            }
        };
        page.reportLossClicked();
        EXPECT_EQ(t.session().Saved, 0);
        EXPECT_EQ(StateOf(t, "8002", "hyczk").kzt, QStringLiteral("可用")) << viaCancelButton;
    }
}
