/*
 * Drives the member list page TFrmHYGL_XG and its frame TFrmHYGL through their slots, keys and
 * buttons. Most tests swap the page's dialogs members for recorders that log what would open. Each
 * dialog reports success only by setting the session's Saved flag, and the page reads that flag to
 * decide whether to reload. Message boxes go to the TestDatabase prompter, which records texts and
 * captions and returns scripted answers. The last test opens the real dialogs instead, answering
 * them from a timer through ModalScript.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "widgets/page_host.h"
#include "members/TFormTJHY.h"
#include "members/TFrmCKHHXX.h"
#include "members/TFrmHYGL.h"
#include "members/TFrmHYGL_XG.h"
#include "members/TFrmHYKCZ.h"
#include "members/TFrmHYXGMM.h"
#include "members/TFrmXGHY.h"
#include "members/member_page_fixture.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// Which dialogs the page opened, in order, with the card they were opened for.
struct DialogLog {
    // Entries read like "modify 8001", so both the order and the target card are compared.
    QStringList opened;
};

// Every dialog replaced by a recorder; password checks confirm unless told otherwise.
void RecordDialogs(TFrmHYGL_XG& page, TestDatabase& t, DialogLog& log, bool confirmPasswords = true) {
    // The lambdas capture log and t by reference, so both must outlive any action of the page that
    // calls a dialog.
    page.dialogs.addMember = [&log](QWidget*) { log.opened << QStringLiteral("add"); };
    page.dialogs.modifyMember = [&log](const QString& hykh, QWidget*) {
        log.opened << QStringLiteral("modify ") + hykh;
    };
    page.dialogs.recharge = [&log](const QString& hykh, QWidget*) {
        log.opened << QStringLiteral("recharge ") + hykh;
    };
    page.dialogs.memberPassword = [&log, &t, confirmPasswords](const QString& hykh, const QString&,
                                                               QWidget*) {
        log.opened << QStringLiteral("password ") + hykh;
        // Setting Saved stands in for a correct password, which is what lets the page go on to the
        // next dialog.
        if (confirmPasswords) t.session().Saved = 1;
    };
    page.dialogs.cardPassword = [&log, &t, confirmPasswords](CardLossAction, const QString& hykh,
                                                             const QString&, QWidget*) {
        log.opened << QStringLiteral("card password ") + hykh;
        if (confirmPasswords) t.session().Saved = 1;
    };
    page.dialogs.memberView = [&log](const MemberSummary& s, QWidget*) {
        log.opened << QStringLiteral("view ") + s.hykh;
    };
}

// Answers the modal dialogs the page opens, one step per dialog in the order
// they come up; records the class of each.
class ModalScript final {
public:
    // A modal dialog runs a nested event loop, and the 5 ms timer still fires inside it, so the
    // script can act while the page's call is blocked.
    explicit ModalScript(QList<std::function<void(QWidget*)>> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    const QStringList& seen() const { return m_seen; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog that was already answered, or one arriving after the steps run out, is left
        // alone; m_last is a QPointer, so a destroyed dialog stops counting as the last one.
        if (!modal || modal == m_last || m_steps.isEmpty()) return;
        m_last = modal;
        // The tests compare these names with dialog class names, which relies on each dialog's
        // objectName being set to its class name.
        m_seen << modal->objectName();
        m_steps.takeFirst()(modal);
    }
    QList<std::function<void(QWidget*)>> m_steps;
    QStringList m_seen;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

QStringList Cards(const DataGrid* grid) {
    QStringList cards;
    // Rows are read in display order and mapped back through sourceRow, so a sorted grid yields
    // the cards as the user sees them.
    for (int r = 0; r < grid->rowCount(); ++r)
        cards << grid->value(grid->sourceRow(r), QStringLiteral("hykh")).toString();
    return cards;
}

void Select(TFrmHYGL_XG& page, const QString& hykh) {
    ASSERT_TRUE(page.grid()->selectWhere(QStringLiteral("hykh"), hykh)) << hykh;
}

}  // namespace

TEST(MemberPage, EnterInTheSearchFieldSearches) {
    TestDatabase t;
    AddMember(t, {"123", "张三"});
    AddMember(t, {"9123", "李四"});
    TFrmHYGL_XG page(t.ctx(), nullptr);
    page.show();
    // The page must not load members when it is constructed; only a search fills the grid.
    EXPECT_EQ(page.grid()->rowCount(), 0) << "empty until the first search";
    EXPECT_EQ(page.focusWidget(), page.searchEdit());

    QTest::keyClicks(page.searchEdit(), QStringLiteral("12"));
    // "12" is a whole number, so it matches card prefixes: 123 matches, while 9123 does not.
    QTest::keyClick(page.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("123")});

    page.searchEdit()->setText(QStringLiteral("李"));
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("9123")});

    page.searchEdit()->clear();
    // A cleared field lists every member.
    page.searchClicked();
    EXPECT_EQ(page.grid()->rowCount(), 2);
    EXPECT_EQ(page.grid()->footerText(QStringLiteral("hykh")), QStringLiteral("记录数：2"));
    // The hyje footer is a column sum: the fixture gives each member 250.5, and 2 × 250.5 = 501.
    EXPECT_EQ(page.grid()->footerText(QStringLiteral("hyje")), QStringLiteral("501"));
    EXPECT_EQ(page.grid()->columnTitles().size(), 17);
}

TEST(MemberPage, DeniedActionsOpenAndChangeNothing) {
    const struct {
        const char* key;
        void (TFrmHYGL_XG::*action)();
    } cases[] = {
        {"hycx", &TFrmHYGL_XG::searchClicked},      {"zjhy", &TFrmHYGL_XG::addClicked},
        {"xghy", &TFrmHYGL_XG::modifyClicked},      {"schy", &TFrmHYGL_XG::deleteClicked},
        {"hykgs", &TFrmHYGL_XG::reportLossClicked}, {"hykqxgs", &TFrmHYGL_XG::cancelLossClicked},
    };
    // Each key gets a fresh database and page, so a denial in one case cannot affect the next.
    for (const auto& c : cases) {
        TestDatabase t;
        AddMember(t, {"8001", "王", "储值卡", "pw", 10});
        TFrmHYGL_XG page(t.ctx(), nullptr);
        DialogLog log;
        RecordDialogs(page, t, log);
        page.searchClicked();
        page.grid()->selectRow(0);
        // The permission is withdrawn only after the first search and the selection, so the
        // refused slot is the only thing being tested, even for hycx, the search itself.
        t.session().Permissions.insert(QLatin1String(c.key), QStringLiteral("0"));
        t.prompter().clear();
        (page.*c.action)();
        EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("对不起，您没有该权限！")}) << c.key;
        EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("提示"));
        EXPECT_TRUE(log.opened.isEmpty()) << c.key << log.opened.join(',');
        // The one member must still have zxzt '0', which shows that a refused loss or cancel
        // action wrote nothing.
        EXPECT_EQ(t.count(QStringLiteral("hyxx"), QStringLiteral("zxzt='0'")), 1) << c.key;
        // A denied search leaves the list it already had rather than clearing it.
        EXPECT_EQ(page.grid()->rowCount(), 1) << c.key;
    }
}

TEST(MemberPage, ActionsOnAMemberWaitForTheFirstSearch) {
    TestDatabase t;
    AddMember(t, {"8001", "王", "储值卡", "pw", 10});
    TFrmHYGL_XG page(t.ctx(), nullptr);
    DialogLog log;
    RecordDialogs(page, t, log);
    // No search has run, so the grid has no row to act on, and every action must return without
    // any dialog or message.
    for (auto action :
         {&TFrmHYGL_XG::modifyClicked, &TFrmHYGL_XG::deleteClicked, &TFrmHYGL_XG::rechargeClicked,
          &TFrmHYGL_XG::reportLossClicked, &TFrmHYGL_XG::cancelLossClicked, &TFrmHYGL_XG::viewClicked}) {
        (page.*action)();
    }
    EXPECT_TRUE(log.opened.isEmpty()) << log.opened.join(',');
    EXPECT_TRUE(t.prompter().shown().isEmpty());
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), 1);
}

TEST(MemberPage, AfterAddingTheListShowsExactlyTheNewMember) {
    TestDatabase t;
    AddMember(t, {"8001", "王"});
    AddMember(t, {"8002", "李"});
    TFrmHYGL_XG page(t.ctx(), nullptr);
    page.searchClicked();
    ASSERT_EQ(page.grid()->rowCount(), 2);

    int opened = 0;
    page.dialogs.addMember = [&](QWidget* parent) {
        ++opened;
        EXPECT_EQ(parent, &page);
        // Saved must be reset to 0 before the dialog opens, so a value left over from an earlier
        // action cannot look like a save.
        EXPECT_EQ(t.session().Saved, 0);
        AddMember(t, {"8003", "孙"});
        t.session().LastMemberCardNo = QStringLiteral("8003");
        t.session().Saved = 1;
    };
    page.addClicked();
    EXPECT_EQ(opened, 1);
    // A saved add reloads the list with only LastMemberCardNo, so the two older members disappear.
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("8003")});

    // A cancelled add leaves the list as it was.
    page.dialogs.addMember = [&](QWidget*) { EXPECT_EQ(t.session().Saved, 0); };
    // Saved stays 0, so the page must not reload and the list keeps 8003.
    page.addClicked();
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("8003")});
}

TEST(MemberPage, ModifyChecksThePasswordOfStoredValueAndCountCardsOnly) {
    const struct {
        const char* card;
        const char* klxmc;
        bool confirm;
        QStringList opened;
    } cases[] = {
        {"8001", "折扣卡", true, {"modify 8001"}},
        {"8002", "储值卡", true, {"password 8002", "modify 8002"}},
        {"8003", "计次卡", true, {"password 8003", "modify 8003"}},
        {"8002", "储值卡", false, {"password 8002"}},
    };
    for (const auto& c : cases) {
        TestDatabase t;
        AddMember(t, {"8001", "王", "折扣卡"});
        AddMember(t, {"8002", "李", "储值卡", "pw", 10});
        AddMember(t, {"8003", "孙", "计次卡", "pw", 3});
        // The level is padded with spaces, and the modify dialog must receive it trimmed as "金卡".
        t.exec(QStringLiteral("update hyxx set kmc=' 金卡 ' where hykh=?"), {QString::fromUtf8(c.card)});
        TFrmHYGL_XG page(t.ctx(), nullptr);
        DialogLog log;
        // With confirm false the password recorder leaves Saved at 0, which must stop the page
        // before the modify dialog opens.
        RecordDialogs(page, t, log, c.confirm);
        page.dialogs.modifyMember = [&](const QString& hykh, QWidget*) {
            log.opened << QStringLiteral("modify ") + hykh;
            EXPECT_EQ(t.session().Saved, 0) << "reset after the password check";
            EXPECT_EQ(t.session().EditedMemberLevel, QStringLiteral("金卡"));
            t.session().LastMemberCardNo = hykh;
            t.session().Saved = 1;
        };
        page.searchClicked();
        Select(page, QString::fromUtf8(c.card));
        // Emitting activated with the current row takes the same path as a double click.
        emit page.grid()->activated(page.grid()->currentRow());  // a double click
        EXPECT_EQ(log.opened, c.opened) << c.card << c.confirm;
        // After a confirmed modify only the edited card is listed; a refused password leaves all
        // three members.
        const QStringList listed =
            c.confirm ? QStringList{QString::fromUtf8(c.card)}
                      : QStringList{QStringLiteral("8001"), QStringLiteral("8002"), QStringLiteral("8003")};
        EXPECT_EQ(Cards(page.grid()), listed);
    }
}

TEST(MemberPage, DeleteAsksThenRemovesTheMemberAndReloads) {
    TestDatabase t;
    AddMember(t, {"8001", "王"});
    AddMember(t, {"8002", "李", "储值卡", "pw", 10});
    TFrmHYGL_XG page(t.ctx(), nullptr);
    page.searchClicked();
    Select(page, QStringLiteral("8002"));

    // The first confirmation is answered no, and the second one yes.
    t.prompter().answer({false});
    page.deleteClicked();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("是否要删除记录？"));
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), 2);

    t.prompter().answer({true});
    page.deleteClicked();
    EXPECT_EQ(t.count(QStringLiteral("hyxx"), QStringLiteral("hykh='8002'")), 0);
    // 8002 was the only stored-value card, so its removal must take the last hyczk row.
    EXPECT_EQ(t.count(QStringLiteral("hyczk")), 0);
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("8001")});
}

TEST(MemberPage, RechargeOpensOnlyForUsableStoredValueAndCountCards) {
    TestDatabase t;
    AddMember(t, {"8001", "王", "折扣卡"});
    AddMember(t, {"8002", "李", "储值卡", "pw", 10});
    AddMember(t, {"8003", "孙", "储值卡", "pw", 10});
    t.exec(QStringLiteral("update hyxx set zxzt='1' where hykh='8003'"));
    TFrmHYGL_XG page(t.ctx(), nullptr);
    DialogLog log;
    RecordDialogs(page, t, log);
    page.searchEdit()->setText(QStringLiteral("8001"));
    page.searchClicked();

    page.grid()->selectRow(0);
    page.rechargeClicked();
    EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("该会员卡是折扣卡，不能充值！")});
    // The caption is 错误 here, while the permission refusals use 提示.
    EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_TRUE(log.opened.isEmpty());

    page.searchEdit()->clear();
    page.searchClicked();
    Select(page, QStringLiteral("8003"));
    page.rechargeClicked();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("该会员卡处于不可用状态，不能充值！"));
    EXPECT_TRUE(log.opened.isEmpty());

    // After a recharge the list shows every member.
    page.searchEdit()->setText(QStringLiteral("8002"));
    page.searchClicked();
    page.grid()->selectRow(0);
    page.dialogs.recharge = [&](const QString& hykh, QWidget*) {
        log.opened << QStringLiteral("recharge ") + hykh;
        t.session().Saved = 1;
    };
    // This recorder sets Saved, so the page reloads and, as the count of 3 shows, ignores the
    // "8002" still in the search field.
    page.rechargeClicked();
    EXPECT_EQ(log.opened, QStringList{QStringLiteral("recharge 8002")});
    EXPECT_EQ(page.grid()->rowCount(), 3);
}

TEST(MemberPage, ViewShowsTheSummaryOfTheRow) {
    TestDatabase t;
    AddMember(t, {"8002", "李", "储值卡", "pw", 88.5});
    TFrmHYGL_XG page(t.ctx(), nullptr);
    std::optional<MemberSummary> shown;
    page.dialogs.memberView = [&](const MemberSummary& s, QWidget*) { shown = s; };
    page.searchClicked();
    page.grid()->selectRow(0);
    // The view is reached through the page's QAction, the same path a menu or shortcut would take.
    page.findChild<QAction*>(QStringLiteral("viewAction"))->trigger();
    ASSERT_TRUE(shown.has_value());

    TFrmCKHHXX view(t.ctx(), *shown, nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("查看会员信息"));
    const struct {
        const char* caption;
        const char* value;
    } expected[] = {{"会员卡号", "8002"},     {"会员姓名", "李"},   {"卡的类型", "储值卡"},
                    {"卡的名称", "普通会员"}, {"当前余额", "88.5"}, {"累计消费", "250.5"},
                    {"备注", "常客"}};
    for (const auto& e : expected) {
        EXPECT_EQ(view.shownValue(QString::fromUtf8(e.caption)), QString::fromUtf8(e.value)) << e.caption;
    }
    view.show();
    view.activateWindow();
    // F4 is sent only once the window is active, so the key reaches the dialog and closing it is
    // what is tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_F4);
    EXPECT_FALSE(view.isVisible());
}

TEST(MemberFrame, HostsTheListPageAndReplacesItWithAFreshOne) {
    TestDatabase t;
    AddMember(t, {"8001", "王"});
    PageHost host;
    auto* frame = new TFrmHYGL(t.ctx(), &host);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("会员管理"));
    host.show();
    // Hosting the frame is what puts its list page into the host; before this the frame is only
    // constructed.
    host.host(frame);
    QPointer<TFrmHYGL_XG> first = frame->listPage();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->embedded());
    EXPECT_EQ(host.currentPage(), first.data());

    first->searchClicked();
    EXPECT_EQ(first->grid()->rowCount(), 1);
    // The button replaces the list page, and the QPointer turning null proves the old page was
    // deleted and not just hidden.
    QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("membersButton")), Qt::LeftButton);
    EXPECT_TRUE(first.isNull()) << "the old list page is destroyed";
    ASSERT_NE(frame->listPage(), nullptr);
    EXPECT_EQ(host.currentPage(), frame->listPage());
    EXPECT_EQ(frame->listPage()->grid()->rowCount(), 0) << "a fresh, empty list";
    // Exactly one list page may remain under the frame after the swap.
    EXPECT_EQ(frame->findChildren<TFrmHYGL_XG*>().size(), 1);

    QPointer<TFrmHYGL_XG> second = frame->listPage();
    // Hosting another page destroys the frame, and its current list page goes with it.
    host.host(new Tmain(t.ctx(), nullptr));
    EXPECT_TRUE(second.isNull()) << "replacing the frame takes its list page along";
}

TEST(MemberPage, OpensTheRealDialogs) {
    TestDatabase t;
    AddMember(t, {"8001", "王"});
    AddMember(t, {"8002", "李", "储值卡", "pw", 10});
    // This czk row gives the recharge dialog a scheme to offer when it opens for 8002.
    t.exec(QStringLiteral(
        "insert into czk (id,kmc,yhzl,yhzlid,yhl,ljxf,zhje) values ('1','存一百送十','',1,'1.1',0,0)"));
    TFrmHYGL_XG page(t.ctx(), nullptr);
    page.show();
    page.searchClicked();
    Select(page, QStringLiteral("8002"));
    {
        // Each script lives in its own block, so its timer stops before the next action opens
        // other dialogs.
        ModalScript script(
            {[](QWidget* w) {
                 auto* check = qobject_cast<TFrmHYXGMM*>(w);
                 ASSERT_NE(check, nullptr);
                 // "pw" is the card password the fixture gave 8002, so the real check passes and
                 // the modify dialog follows.
                 check->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("pw"));
                 check->confirmClicked();
             },
             [](QWidget* w) {
                 auto* modify = qobject_cast<TFrmXGHY*>(w);
                 ASSERT_NE(modify, nullptr);
                 modify->saveClicked();
             }});
        page.modifyClicked();
        EXPECT_EQ(script.seen(), (QStringList{QStringLiteral("TFrmHYXGMM"), QStringLiteral("TFrmXGHY")}));
    }
    EXPECT_TRUE(t.prompter().texts().contains(QStringLiteral("修改成功！")))
        << t.prompter().texts().join(',');
    // A successful real modify reloads the list with just the edited card, the same as the
    // recorder case.
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("8002")});

    page.grid()->selectRow(0);
    {
        ModalScript script({[](QWidget* w) {
            auto* recharge = qobject_cast<TFrmHYKCZ*>(w);
            ASSERT_NE(recharge, nullptr);
            recharge->cancelClicked();
        }});
        page.rechargeClicked();
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("TFrmHYKCZ")}) << t.prompter().texts().join(',');
    }
    {
        ModalScript script({[](QWidget* w) {
            auto* add = qobject_cast<TFormTJHY*>(w);
            ASSERT_NE(add, nullptr);
            add->cancelClicked();
        }});
        page.addClicked();
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("TFormTJHY")});
    }
    // Neither cancel set Saved, so the list from the modify is unchanged.
    EXPECT_EQ(Cards(page.grid()), QStringList{QStringLiteral("8002")}) << "cancelled dialogs leave the list";
}
