/*
 * Tests the event reminder page TFrmSJTX and its dialogs: listing due, all or one member's
 * reminders, the permission key behind each button, and adding, changing, filtering and deleting
 * reminders. It also tests how ReminderSchedule turns into stored rules and text, and how members
 * are searched. ReminderPage seeds two members with one reminder each and shows the page. A dialog
 * opened by a button is driven by a ModalWatcher step that fills its fields and presses its
 * buttons while the dialog is up.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "core/data_module.h"
#include "modal_closer.h"
#include "reminder_fixture.h"
#include "reminders/TFrmSJTX.h"
#include "reminders/TFrmTJTXNR.h"
#include "reminders/TFrmTXNRGL.h"
#include "reminders/TFrmXGTXNR.h"
#include "reminders/reminder_ops.h"
#include "reminders/reminder_widgets.h"
#include "support/window_driver.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"

namespace {

// Today's date in the yyyy-MM-dd form that lrrq is compared against.
QString Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The page with two members: 1001 has a reminder due every day of this
// month's day, 1002 one that is not due.
struct ReminderPage : WindowDriver<TFrmSJTX> {
    // Ids of the two seeded reminders, for comparing against listed().
    qint64 due = 0;
    qint64 notDue = 0;

    ReminderPage() {
        AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
        AddReminderMember(t, QStringLiteral("1002"), QStringLiteral("李四"));
        // Monthly on today's day number, so it is due on any date the test runs.
        due = AddTx(t, QStringLiteral("1001"), 3, QString::number(QDate::currentDate().day()));
        // A single date long past, so it is never due now.
        notDue = AddTx(t, QStringLiteral("1002"), 1, QStringLiteral("2000-01-01"));
        dialog = std::make_unique<TFrmSJTX>(t.ctx(), nullptr);
        dialog->show();
    }
    // The id column of every grid row, in the order shown.
    QList<qint64> listed() {
        QList<qint64> ids;
        for (int r = 0; r < dialog->grid()->rowCount(); ++r)
            ids << dialog->grid()->value(r, QStringLiteral("id")).toLongLong();
        return ids;
    }
    template <class T>
    static T* in(QDialog* d, const char* name) {
        T* w = d->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

}  // namespace

TEST(ReminderPage, ListsDueAllAndOneMembersReminders) {
    ReminderPage p;
    // The page shows nothing until one of its buttons is pressed.
    EXPECT_EQ(p.dialog->grid()->rowCount(), 0) << "empty when shown";
    EXPECT_EQ(p.dialog->grid()->columnTitles().first(), QStringLiteral("提醒编号"));
    p.click("btnAll");
    EXPECT_EQ(p.listed(), (QList<qint64>{p.due, p.notDue}));
    p.click("btnSearch");  // an empty card field shows today's due reminders
    EXPECT_EQ(p.listed(), QList<qint64>{p.due});
    p.click("btnAll");
    p.click("btnDue");
    EXPECT_EQ(p.listed(), QList<qint64>{p.due});
    p.type("edtCard", QStringLiteral("1002"));
    // Return in the card field lists that card's reminders just as a search does.
    QTest::keyClick(p.dialog->cardEdit(), Qt::Key_Return);
    EXPECT_EQ(p.listed(), QList<qint64>{p.notDue});
    EXPECT_EQ(p.dialog->grid()->displayText(0, 2), QStringLiteral("李四"));
    EXPECT_TRUE(p.t.prompter().shown().isEmpty());
}

// For each button, setting its permission key to "0" must give only the refusal message: no dialog
// opens and tx keeps its two rows. The five listing and sending buttons share one key.
TEST(ReminderPage, EachButtonIsRefusedByItsKey) {
    const struct {
        const char* button;
        const char* key;
    } guarded[] = {{"btnDue", "txcx"}, {"btnAll", "txcx"}, {"btnSearch", "txcx"}, {"btnFilter", "txcx"},
                   {"btnSms", "txcx"}, {"btnAdd", "zjtx"}, {"btnModify", "xgtx"}, {"btnDelete", "sctx"}};
    for (const auto& g : guarded) {
        ReminderPage p;
        p.click("btnAll");
        // The key is withdrawn only after btnAll has listed, so the refusal comes from the button
        // under test.
        p.t.session().Permissions.insert(QLatin1String(g.key), QStringLiteral("0"));
        ModalWatcher watcher;
        p.click(g.button);
        EXPECT_EQ(p.t.prompter().texts(), QStringList{QStringLiteral("对不起，您没有该权限！")}) << g.button;
        EXPECT_TRUE(watcher.seen().isEmpty()) << g.button;
        EXPECT_EQ(p.t.count(QStringLiteral("tx")), 2) << g.button;
    }
}

TEST(ReminderPage, AddsAWeeklyReminderForAMemberFoundByCard) {
    ReminderPage p;
    ModalWatcher watcher([](QDialog* d) {
        auto* save = ReminderPage::in<QPushButton>(d, "btnSave");
        // Saving before any member is picked gives the first message checked after the dialog.
        save->click();  // no member yet
        ReminderPage::in<QLineEdit>(d, "edtSearch")->setText(QStringLiteral("1002"));
        ReminderPage::in<QPushButton>(d, "btnSearch")->click();
        auto* panel = ReminderPage::in<MemberPickPanel>(d, "memberPickPanel");
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->grid()->rowCount(), 1);
        ReminderPage::in<QPushButton>(d, "btnPickOk")->click();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(ReminderPage::in<QLineEdit>(d, "edtName")->text(), QStringLiteral("李四"));
        // Kind index 1 is stored as txfs 2. The three ticked days give the mask 1010100, Monday
        // first.
        ReminderPage::in<QComboBox>(d, "cmbKind")->setCurrentIndex(1);
        for (const char* day : {"chkMonday", "chkWednesday", "chkFriday"})
            ReminderPage::in<QCheckBox>(d, day)->setChecked(true);
        // The spaces are trimmed away before saving.
        ReminderPage::in<QLineEdit>(d, "edtContent")->setText(QStringLiteral(" 回访 "));
        save->click();
    });
    p.click("btnAdd");
    EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("TFrmTJTXNR")});
    EXPECT_EQ(p.t.prompter().texts(), QStringList{QStringLiteral("不能添加会员，请先选择会员")});
    EXPECT_EQ(p.t.prompter().lastCaption(), QStringLiteral("提示"));
    // Ids above notDue are rows added during this test.
    const SqlRows added = p.t.db().OpenSQL(QStringLiteral("select * from tx where id>?"), {p.notDue});
    ASSERT_EQ(added.size(), 1);
    const SqlRow r = added.first();
    EXPECT_EQ(r.text(QStringLiteral("hykh")), QStringLiteral("1002"));
    EXPECT_EQ(r.text(QStringLiteral("txlx")), QStringLiteral("1"));
    EXPECT_EQ(r.text(QStringLiteral("txlxmc")), QStringLiteral("其他提醒"));
    EXPECT_EQ(r.integer(QStringLiteral("txfs")), 2);
    EXPECT_EQ(r.text(QStringLiteral("txfsmc")), QStringLiteral("每周"));
    EXPECT_EQ(r.text(QStringLiteral("txsj")), QStringLiteral("1010100"));
    EXPECT_EQ(r.text(QStringLiteral("txsjmc")), QStringLiteral("一三五"));
    EXPECT_EQ(r.text(QStringLiteral("txnr")), QStringLiteral("回访"));
    EXPECT_EQ(r.text(QStringLiteral("ztmc")), QStringLiteral("未联系"));
    EXPECT_EQ(r.text(QStringLiteral("lrrq")), Today());
    // The page then lists that member's reminders.
    EXPECT_EQ(p.listed(), (QList<qint64>{p.notDue, r.integer(QStringLiteral("id"))}));
}

TEST(ReminderPage, SchedulesAsStoredAndShown) {
    const struct {
        // In the cases below, kind 2 with flags for Wednesday and Friday gives "0010100" shown as
        // 三五. Kind 4 with trailing 3 and 12 gives the zero-padded "0312". Each rule read back with
        // ScheduleFromRow must give the same rule.
        ReminderSchedule s;
        const char* rule;
        const char* text;
    } cases[] = {
        {{1, QDate(2026, 3, 5)}, "2026-03-05", "2026-03-05"},
        {{2, {}, {false, false, true, false, true, false, false}}, "0010100", "三五"},
        {{2, {}, {}}, "0000000", ""},
        {{3, {}, {}, 8}, "8", "8号"},
        {{4, {}, {}, 1, 3, 12}, "0312", "3月12号"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.s.rule(), QLatin1String(c.rule));
        EXPECT_EQ(c.s.ruleText(), QString::fromUtf8(c.text));
        const ReminderSchedule back = ScheduleFromRow(c.s.kind, c.s.rule());
        EXPECT_EQ(back.rule(), c.s.rule()) << c.rule;
    }
    TestDatabase t;
    AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
    // A yearly 30 February is refused, while 29 February is accepted.
    EXPECT_FALSE(
        AddReminder(t.db(), {QStringLiteral("1001"), {4, {}, {}, 1, 2, 30}, {}}, QDate::currentDate()))
        << "30 February";
    EXPECT_TRUE(
        AddReminder(t.db(), {QStringLiteral("1001"), {4, {}, {}, 1, 2, 29}, {}}, QDate::currentDate()));
}

TEST(ReminderPage, MemberSearchTakesCardNumbersThatFitAndNamesOtherwise) {
    TestDatabase t;
    AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
    AddReminderMember(t, QStringLiteral("123456789012"), QStringLiteral("123456789012"));
    AddReminderMember(t, QStringLiteral("2147483648"), QStringLiteral("甲"));
    const struct {
        const char* text;
        int found;
    } cases[] = {{"1001", 1}, {" 张三 ", 1}, {"123456789012", 1}, {"2147483648", 0}, {"", 3}, {"王", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FindMembersByCardOrName(t.db(), QString::fromUtf8(c.text)).size(), c.found) << c.text;
}

TEST(ReminderPage, ModifyingABirthdayReminderKeepsItsSchedule) {
    ReminderPage p;
    // Turns the second reminder into a birthday reminder with an old entry date, so the test can
    // check which fields saving rewrites.
    p.t.exec(QStringLiteral("update tx set txfs=5,txlx='0',txlxmc='生日提醒',txfsmc='生日提醒',txsj='0402',"
                            "txsjmc='生日前3天',lrrq='2020-01-01' where id=?"),
             {p.notDue});
    p.click("btnAll");
    p.dialog->grid()->selectWhere(QStringLiteral("id"), p.notDue);
    ModalWatcher watcher([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改提醒内容"));
        // The dialog opens on kind index 4 and shows the member's stored birth date.
        EXPECT_EQ(ReminderPage::in<QComboBox>(d, "cmbKind")->currentIndex(), 4);
        EXPECT_EQ(ReminderPage::in<QLineEdit>(d, "edtBirthDate")->text(), QStringLiteral("1990-04-02"));
        ReminderPage::in<QComboBox>(d, "cmbState")->setCurrentIndex(1);
        ReminderPage::in<QLineEdit>(d, "edtContent")->setText(QStringLiteral("送蛋糕"));
        ReminderPage::in<QLineEdit>(d, "edtResult")->setText(QStringLiteral(" 已电话 "));
        ReminderPage::in<QPushButton>(d, "btnSave")->click();
    });
    QTest::keyClick(p.dialog->grid()->tableView(), Qt::Key_Return);  // as a double click
    EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("TFrmXGTXNR")});
    const SqlRows rows = p.t.db().OpenSQL(QStringLiteral("select * from tx where id=?"), {p.notDue});
    const SqlRow r = rows.first();
    // The birthday schedule and its names stay as they were. State, content, the trimmed result
    // and the entry date are rewritten.
    EXPECT_EQ(r.text(QStringLiteral("txsj")), QStringLiteral("0402"));
    EXPECT_EQ(r.text(QStringLiteral("txsjmc")), QStringLiteral("生日前3天"));
    EXPECT_EQ(r.text(QStringLiteral("txlxmc")), QStringLiteral("生日提醒"));
    EXPECT_EQ(r.text(QStringLiteral("txnr")), QStringLiteral("送蛋糕"));
    EXPECT_EQ(r.text(QStringLiteral("lxzt")), QStringLiteral("1"));
    EXPECT_EQ(r.text(QStringLiteral("ztmc")), QStringLiteral("已联系"));
    EXPECT_EQ(r.text(QStringLiteral("lxjg")), QStringLiteral("已电话"));
    EXPECT_EQ(r.text(QStringLiteral("lrrq")), Today());
    // After saving, the list holds only this reminder instead of the full list shown before.
    EXPECT_EQ(p.listed(), QList<qint64>{p.notDue});
}

TEST(ReminderPage, ChangingTheKindRewritesTheSchedule) {
    TestDatabase t;
    AddReminderMember(t, QStringLiteral("1001"), QStringLiteral("张三"));
    const qint64 id = AddTx(t, QStringLiteral("1001"), 1, QStringLiteral("2026-03-05"));
    ReminderChange change;
    change.id = id;
    // Changing a single-date reminder to yearly on 1 December rewrites the rule, its text and the
    // kind name together.
    change.schedule.kind = 4;
    change.schedule.month = 12;
    change.schedule.day = 1;
    ASSERT_TRUE(ModifyReminder(t.db(), change, QDate(2026, 6, 1)));
    const SqlRows rows = t.db().OpenSQL(QStringLiteral("select * from tx where id=?"), {id});
    EXPECT_EQ(rows.first().text(QStringLiteral("txsj")), QStringLiteral("1201"));
    EXPECT_EQ(rows.first().text(QStringLiteral("txsjmc")), QStringLiteral("12月1号"));
    EXPECT_EQ(rows.first().text(QStringLiteral("txfsmc")), QStringLiteral("每年"));
    change.id = id + 100;
    // An id with no row makes ModifyReminder report failure.
    EXPECT_FALSE(ModifyReminder(t.db(), change, QDate(2026, 6, 1))) << "a reminder deleted meanwhile";
}

TEST(ReminderPage, FilterByKindStateAndEntryDays) {
    ReminderPage p;
    // All seeded reminders get 1 May as their entry date; the one added next gets 2 May.
    p.t.exec(QStringLiteral("update tx set lrrq='2026-05-01'"));
    const qint64 secondMay = AddTx(p.t, QStringLiteral("1002"), 3, QStringLiteral("9"), QStringLiteral("x"),
                                   QStringLiteral("2026-05-02"));
    p.t.exec(QStringLiteral("update tx set lxzt='1',ztmc='已联系' where id=?"), {p.notDue});
    const auto filter = [&p](int kind, int state, QDate from, QDate to) {
        ModalWatcher watcher([=](QDialog* d) {
            ReminderPage::in<QComboBox>(d, "cmbKind")->setCurrentIndex(kind);
            ReminderPage::in<QComboBox>(d, "cmbState")->setCurrentIndex(state);
            ReminderPage::in<DateField>(d, "dateFrom")->setDate(from);
            ReminderPage::in<DateField>(d, "dateTo")->setDate(to);
            ReminderPage::in<QPushButton>(d, "btnSave")->click();
        });
        p.click("btnFilter");
        return p.listed();
    };
    const QDate may1(2026, 5, 1), may2(2026, 5, 2);
    // The date range includes both ends, so 1 May to 1 May lists only the rows entered that day.
    EXPECT_EQ(filter(0, 0, may1, may1), (QList<qint64>{p.due, p.notDue})) << "1 May only, not 2 May";
    EXPECT_EQ(filter(0, 0, may1, may2), (QList<qint64>{p.due, p.notDue, secondMay}));
    // State index 1 keeps the not-yet-contacted reminders, index 2 the contacted one, and kind
    // index 3 the monthly ones.
    EXPECT_EQ(filter(0, 1, may1, may2), (QList<qint64>{p.due, secondMay})) << "未联系";
    EXPECT_EQ(filter(0, 2, may1, may2), QList<qint64>{p.notDue}) << "已联系";
    EXPECT_EQ(filter(3, 0, may1, may2), (QList<qint64>{p.due, secondMay})) << "每月";
    // A start after the end is refused with a message, and the list keeps the previous filter's
    // result.
    EXPECT_EQ(filter(0, 0, may2, may1), (QList<qint64>{p.due, secondMay})) << "refused: the list stays";
    EXPECT_EQ(p.t.prompter().texts(), QStringList{QStringLiteral("起始日期不能晚于截止日期")});
}

TEST(ReminderPage, DeleteAsksFirst) {
    ReminderPage p;
    p.click("btnAll");
    p.dialog->grid()->selectWhere(QStringLiteral("id"), p.due);
    // The first answer declines, so both rows stay; the second confirms. The same question is
    // asked both times.
    p.t.prompter().answer({false, true});
    p.click("btnDelete");
    EXPECT_EQ(p.t.count(QStringLiteral("tx")), 2);
    p.click("btnDelete");
    EXPECT_EQ(p.t.prompter().texts(), QStringList(2, QStringLiteral("是否删除提醒？")));
    EXPECT_EQ(p.listed(), QList<qint64>{p.notDue});
}

// The three reminder dialogs close with 关闭（F4） and Enter walks their fields.
TEST(ReminderDialogs, CloseButtonAndEnterOrder) {
    ReminderPage p;
    // Joins member and reminder columns into one row, which the modify dialog is opened with.
    const SqlRows rows = p.t.db().OpenSQL(QStringLiteral("select a.*,b.* from hyxx a,tx b where a.hykh=b.hykh"));
    ASSERT_FALSE(rows.isEmpty());
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
        QStringList enterOrder;  // focus after each Enter, starting with the first field
    } cases[] = {
        {"TFrmTJTXNR", [&p] { return std::make_unique<TFrmTJTXNR>(p.t.ctx()); },
         {QStringLiteral("cmbKind"), QStringLiteral("dateOnce"), QStringLiteral("edtContent")}},
        {"TFrmXGTXNR", [&p, &rows] { return std::make_unique<TFrmXGTXNR>(p.t.ctx(), rows.first()); },
         {QStringLiteral("cmbState"), QStringLiteral("cmbKind")}},
        {"TFrmTXNRGL", [&p] { return std::make_unique<TFrmTXNRGL>(p.t.ctx()); },
         {QStringLiteral("cmbKind"), QStringLiteral("cmbState"), QStringLiteral("dateFrom"),
          QStringLiteral("dateTo")}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QDialog> d = c.open();
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get())) << c.name;
        EXPECT_EQ(ReminderPage::in<QPushButton>(d.get(), "btnClose")->text(), QStringLiteral("关闭（F4）")) << c.name;
        // Focus starts on the first named field. Each Return must then move it to the next name in
        // the list.
        QWidget* field = d->findChild<QWidget*>(c.enterOrder.first());
        ASSERT_NE(field, nullptr) << c.name;
        field->setFocus();
        for (const QString& next : c.enterOrder.mid(1)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_NE(QApplication::focusWidget(), nullptr) << c.name;
            EXPECT_EQ(QApplication::focusWidget()->objectName(), next) << c.name;
        }
        // Return only moves focus, so the dialog must still be open after the walk.
        EXPECT_TRUE(d->isVisible()) << c.name << ": Enter saved or closed the dialog";
    }
}
