/*
 * Drives the TFrmSendSMS dialog on a fresh database whose SMS account points at a local
 * GatewayServer. The tests queue messages from typed numbers and picked members and check the
 * prompts each refusal raises. A send run posts the ticked queued rows and records each row's
 * result, and balance and received-message queries fill their labels and grid. The tests also
 * check that nothing is sent while offline and that any queue change shows the whole queue again.
 * Prompts are recorded by t.prompter(), which the tests read and also script with answers.
 * Asynchronous work is awaited through the dialog's busy() state.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "core/shop_settings.h"
#include "gateway_server.h"
#include "reminder_fixture.h"
#include "reminders/TFrmSendSMS.h"
#include "reminders/reminder_widgets.h"
#include "reminders/sms_gateway.h"
#include "reminders/sms_queue.h"
#include "support/window_driver.h"
#include "widgets/data_grid.h"

namespace {

// The SMS window on a fresh database whose account points at a gateway
// played by a server on 127.0.0.1.
struct SmsWindow : WindowDriver<TFrmSendSMS> {
    // The address of this server is stored in the account by the constructor below, so every
    // request the dialog makes lands here.
    GatewayServer server;

    SmsWindow() {
        // The account must be saved before open(), so the dialog picks up the gateway address and
        // credentials when it is built.
        SaveSmsAccount(
            t.db(), {QStringLiteral("shop"), QStringLiteral("pw"), QStringLiteral("01"), server.address()});
        // The probe reports online here, so the network checks pass. The offline test replaces it
        // after construction.
        t.db().setOnlineProbe([] { return true; });
        open();
    }
    void open() {
        // Destroys the old dialog before building a new one. A reopened dialog then reloads rows
        // and ticks that a test changed directly in the database.
        dialog.reset();
        dialog = std::make_unique<TFrmSendSMS>(t.ctx());
        // A never-answering gateway then fails after 300 ms, well inside waitIdle's 10 s.
        dialog->setRequestTimeout(300);
        dialog->show();
    }
    void setText(const QString& text) { find<QPlainTextEdit>("edtText")->setPlainText(text); }
    // Processes events until the dialog is no longer busy. Returns false if that takes more than
    // 10 s.
    bool waitIdle() {
        return QTest::qWaitFor([this] { return !dialog->busy(); }, 10000);
    }
    QString label(const char* name) { return find<QLabel>(name)->text(); }
    // Queues through QueueSms and returns the newest id, which is the row just added.
    qint64 queue(const QString& phone, const QString& text) {
        EXPECT_TRUE(QueueSms(t.db(), {phone, text, {}, {}}));
        return t.scalar(QStringLiteral("select max(id) from sms_temp")).toLongLong();
    }
    // The id must exist. The result is kept in m_rows between calls.
    SqlRow row(qint64 id) {
        m_rows = t.db().OpenSQL(QStringLiteral("select * from sms_temp where id=?"), {id});
        return m_rows.first();
    }

private:
    SqlRows m_rows;
};

}  // namespace

// The first three clicks each fail one check in turn. The first has no phone number. The second
// has content that is only spaces, so content is trimmed before the check. The third picks a
// member before any content is written. None of the three queues a row.
TEST(SmsWindow, QueuesTypedNumbersAndMembersWithTheirChecks) {
    SmsWindow w;
    AddReminderMember(w.t, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral(" 13900000001 "));
    AddReminderMember(w.t, QStringLiteral("1002"), QStringLiteral("李四"), QString());
    EXPECT_EQ(w.dialog->windowTitle(), QStringLiteral("发送短信"));

    w.click("btnAdd");
    w.setText(QStringLiteral("  "));
    w.type("edtPhone", QStringLiteral("13800000000"));
    w.click("btnAdd");
    w.click("btnAddMember");
    EXPECT_EQ(w.t.prompter().texts(),
              (QStringList{QStringLiteral("发送手机号不能为空！"), QStringLiteral("发送内容不能为空！"),
                           QStringLiteral("选择会员前请先编辑短信内容！")}));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_EQ(w.t.count(QStringLiteral("sms_temp")), 0);

    w.t.prompter().clear();
    w.setText(QStringLiteral(" 店庆八折 "));
    w.click("btnAdd");
    EXPECT_TRUE(w.find<QLineEdit>("edtPhone")->text().isEmpty());
    MemberPickPanel* pick = w.dialog->pickPanel();
    w.click("btnAddMember");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(pick->grid()->rowCount(), 2);
    // The member without a phone number is refused with a prompt. The next member is still
    // accepted, and the panel stays open.
    for (const char* card : {"1002", "1001"}) {
        pick->grid()->selectWhere(QStringLiteral("hykh"), QString::fromLatin1(card));
        w.click("btnPickOk");
    }
    EXPECT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("请先维护会员联系电话！")});
    EXPECT_TRUE(pick->isVisible()) << "stays open for further members";

    const SqlRows rows = LoadSmsQueue(w.t.db(), SmsQueueView::All);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.row(0).text(QStringLiteral("hyphone")), QStringLiteral("13800000000"));
    EXPECT_EQ(rows.row(0).text(QStringLiteral("hyid")), QString());
    EXPECT_EQ(rows.row(1).text(QStringLiteral("hyphone")), QStringLiteral("13900000001"));
    EXPECT_EQ(rows.row(1).text(QStringLiteral("hyname")), QStringLiteral("张三"));
    // Every new row holds the trimmed content, strle 99 and a tick, which is the state of a row
    // waiting to be sent.
    for (const SqlRow r : rows) {
        EXPECT_EQ(r.text(QStringLiteral("smsnr")), QStringLiteral("店庆八折"));
        EXPECT_EQ(r.integer(QStringLiteral("strle")), 99);
        EXPECT_TRUE(r.flag(QStringLiteral("ifsend")));
    }
    EXPECT_EQ(w.dialog->queue()->rowCount(), 2);

    // 删除 asks first.
    w.t.prompter().answer({false, true});
    w.click("btnDelete");
    EXPECT_EQ(w.t.count(QStringLiteral("sms_temp")), 2);
    w.click("btnDelete");
    EXPECT_EQ(w.t.count(QStringLiteral("sms_temp")), 1);
    EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("删除成功！"));
}

// The four ticked rows meet four answers in turn: a refusal (-4), a success (0), no answer, and
// malformed markup. Both the silent answer and the malformed one raise the network prompt. Those
// rows keep strle 99 and their tick, so the next run sends them again. A refused row gets its code
// and text and loses its tick. The unticked row is never sent.
TEST(SmsWindow, SendRunSendsTickedRowsAndKeepsFailedOnesWaiting) {
    SmsWindow w;
    const qint64 refused = w.queue(QStringLiteral("123"), QStringLiteral("生日快乐"));
    const qint64 unticked = w.queue(QStringLiteral("13800000002"), QStringLiteral("不发"));
    const qint64 sent = w.queue(QStringLiteral("13800000003"), QStringLiteral("你好 A+B"));
    const qint64 timedOut = w.queue(QStringLiteral("13800000004"), QStringLiteral("超时"));
    const qint64 garbled = w.queue(QStringLiteral("13800000005"), QStringLiteral("乱码"));
    ASSERT_TRUE(SelectQueuedSms(w.t.db(), unticked, false));
    w.server.answerInTurn(kSendPath, {{200, SendXml(QStringLiteral("-4")).toUtf8(), {}, false},
                                      {200, SendXml(QStringLiteral("0")).toUtf8(), {}, false},
                                      {200, {}, {}, true},
                                      {200, "<html>busy</html", {}, false}});
    // Reopens the dialog so it loads the rows queued above and the tick cleared directly in the
    // database.
    w.open();

    w.click("btnSend");
    // The run is asynchronous. Right after the click the dialog is busy, every action button is
    // disabled and a close request is ignored.
    EXPECT_TRUE(w.dialog->busy());
    EXPECT_TRUE(w.dialog->progress()->isVisible());
    for (const char* b : {"btnSend", "btnClose", "btnAdd", "btnAddMember", "btnModify", "btnDelete",
                          "btnSave", "btnQuery", "btnBalance", "btnReceive"})
        EXPECT_FALSE(w.find<QPushButton>(b)->isEnabled()) << b;
    w.dialog->reject();
    EXPECT_TRUE(w.dialog->isVisible()) << "no closing during a run";

    ASSERT_TRUE(w.waitIdle());
    EXPECT_EQ(w.t.prompter().texts(),
              (QStringList{QStringLiteral("超时或者是网络不通"), QStringLiteral("超时或者是网络不通"),
                           QStringLiteral("发送完成！")}));
    EXPECT_FALSE(w.dialog->progress()->isVisible());
    EXPECT_TRUE(w.find<QPushButton>("btnSend")->isEnabled());

    EXPECT_EQ(w.row(refused).integer(QStringLiteral("strle")), -4);
    EXPECT_EQ(w.row(refused).text(QStringLiteral("errmsg")), SmsResultText(-4));
    EXPECT_FALSE(w.row(refused).flag(QStringLiteral("ifsend")));
    EXPECT_EQ(w.row(unticked).integer(QStringLiteral("strle")), 99);
    EXPECT_EQ(w.row(sent).integer(QStringLiteral("strle")), 0);
    EXPECT_EQ(w.row(sent).text(QStringLiteral("errmsg")), QStringLiteral("调用成功"));
    for (qint64 id : {timedOut, garbled}) {
        EXPECT_EQ(w.row(id).integer(QStringLiteral("strle")), 99);
        EXPECT_TRUE(w.row(id).flag(QStringLiteral("ifsend")));
    }

    // Exactly the ticked rows went out, in order, with the account's values.
    const SmsAccount account = LoadSmsAccount(w.t.db());
    QList<QByteArray> bodies;
    for (const auto& r : w.server.requests()) bodies << r.body;
    // The bodies must equal those built from the stored account, in queue order. This shows that
    // the window uses the same request builder.
    EXPECT_EQ(bodies,
              (QList<QByteArray>{
                  SendRequest(account, QStringLiteral("生日快乐"), QStringLiteral("123")).body,
                  SendRequest(account, QStringLiteral("你好 A+B"), QStringLiteral("13800000003")).body,
                  SendRequest(account, QStringLiteral("超时"), QStringLiteral("13800000004")).body,
                  SendRequest(account, QStringLiteral("乱码"), QStringLiteral("13800000005")).body}));

    // The failed row is red and, ticked again and saved under 发送失败, goes out again.
    DataGrid* grid = w.dialog->queue();
    grid->selectWhere(QStringLiteral("id"), refused);
    // Column 2 of the failed row is shown in dark red.
    const QModelIndex cell = grid->tableView()->model()->index(grid->tableView()->currentIndex().row(), 2);
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0xc0, 0x00, 0x00));
    // The failed view lists only the refused row. The silent and malformed rows keep 99 and do not
    // count as failed.
    w.find<QRadioButton>("rbFailed")->setChecked(true);
    w.click("btnQuery");
    ASSERT_EQ(grid->rowCount(), 1);
    grid->selectRow(0);
    grid->setTicked(0, QStringLiteral("ifsend"), true);
    w.click("btnSave");
    // Clears the old prompts so only the texts of the second run are checked.
    w.t.prompter().clear();
    w.server.answer(kSendPath, {200, SendXml(QStringLiteral("0")).toUtf8(), {}, false});
    w.click("btnSend");
    ASSERT_TRUE(w.waitIdle());
    // Four earlier requests plus one, so only the re-ticked row went out.
    EXPECT_EQ(w.server.requests().size(), 5) << "only the failed row";
    EXPECT_EQ(w.row(refused).integer(QStringLiteral("strle")), 0);
    EXPECT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("发送完成！")});
}

// The balance answers come in turn. A 5 fills the labels with the count and the success text. A -2
// shows that number and its result text. An HTTP 500 raises only the network prompt.
TEST(SmsWindow, BalanceAndReceivedMessages) {
    SmsWindow w;
    w.server.answerInTurn(kBalancePath, {{200, BalanceXml(QStringLiteral("5")).toUtf8(), {}, false},
                                         {200, BalanceXml(QStringLiteral("-2")).toUtf8(), {}, false},
                                         {500, {}, {}, false}});
    w.click("btnBalance");
    ASSERT_TRUE(w.waitIdle());
    EXPECT_EQ(w.label("lblBalance"), QStringLiteral("剩余短信数量为：5 条"));
    EXPECT_EQ(w.label("lblBalanceResult"), QStringLiteral("调用成功"));
    w.click("btnBalance");
    ASSERT_TRUE(w.waitIdle());
    EXPECT_EQ(w.label("lblBalance"), QStringLiteral("剩余短信数量为：-2 条"));
    EXPECT_EQ(w.label("lblBalanceResult"), SmsResultText(-2));
    w.click("btnBalance");
    ASSERT_TRUE(w.waitIdle());
    EXPECT_EQ(w.t.prompter().texts(), QStringList{QStringLiteral("超时或者是网络不通")});

    w.server.answerXml(
        kReceivePath,
        QStringLiteral("<QueryResult><Result>0</Result><Info/><Count>2</Count><List>"
                       "<Sms><Id>1</Id><Src>13900000001</Src><Dest/><Sub/><Content>好的</Content>"
                       "<Time>2026-12-12 10:00:00</Time></Sms>"
                       "<Sms><Id>2</Id><Src>13900000002</Src><Dest/><Sub/><Content>退订</Content>"
                       "<Time>2026-12-12 11:00:00</Time></Sms></List></QueryResult>"));
    w.find<QCheckBox>("chkNoCopy")->setChecked(true);
    w.click("btnReceive");
    ASSERT_TRUE(w.waitIdle());
    EXPECT_EQ(w.label("lblReceivedCount"), QStringLiteral("接收短信数量为：2 条"));
    EXPECT_EQ(w.label("lblReceiveResult"), QStringLiteral("调用成功"));
    DataGrid* grid = w.dialog->received();
    // The received messages appear in reply order, with columns for phone number, send time and
    // content.
    EXPECT_EQ(grid->columnTitles(),
              (QStringList{QStringLiteral("手机号"), QStringLiteral("发送时间"), QStringLiteral("内容")}));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->displayText(1, 0), QStringLiteral("13900000002"));
    EXPECT_EQ(grid->displayText(0, 2), QStringLiteral("好的"));
    EXPECT_TRUE(w.server.requests().last().body.endsWith("&IsSaveCopy=0&"));
}

// A row is queued first, so the refusal to send comes from the offline probe and not from an empty
// queue.
TEST(SmsWindow, NothingGoesOutWithoutANetwork) {
    SmsWindow w;
    w.queue(QStringLiteral("13800000000"), QStringLiteral("x"));
    w.t.db().setOnlineProbe([] { return false; });
    for (const char* b : {"btnSend", "btnBalance", "btnReceive"}) w.click(b);
    // All three actions are refused with the same prompt, and the server sees no request.
    EXPECT_EQ(w.t.prompter().texts(), QStringList(3, QStringLiteral("请确认是否连上网络")));
    EXPECT_EQ(w.t.prompter().lastCaption(), QStringLiteral("错误"));
    EXPECT_TRUE(w.server.requests().isEmpty());
}

// A change made while the list shows only sent messages brings back the
// whole queue, so the message just added or changed is in view.
TEST(SmsWindow, ChangesShowTheWholeQueueWhateverTheView) {
    SmsWindow w;
    AddReminderMember(w.t, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("13900000001"));
    // Marks the first queued row as sent with strle=0, so the sent-only view holds exactly one row
    // before each action.
    w.t.exec(QStringLiteral("update sms_temp set strle=0 where id=?"), {w.queue(QStringLiteral("13700000000"), QStringLiteral("已发"))});
    w.queue(QStringLiteral("13600000000"), QStringLiteral("待发"));
    const struct {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"添加", [&w] { w.type("edtPhone", QStringLiteral("13800000000")); w.click("btnAdd"); }},
        {"添加会员",
         [&w] {
             w.click("btnAddMember");
             w.dialog->pickPanel()->grid()->selectWhere(QStringLiteral("hykh"), QStringLiteral("1001"));
             w.click("btnPickOk");
         }},
        {"修改", [&w] { w.type("edtPhone", QStringLiteral("13500000000")); w.click("btnModify"); }},
        {"删除", [&w] { w.click("btnDelete"); }},
    };
    // The content is set once, so the add and member-pick actions in the loop pass the
    // empty-content check.
    w.setText(QStringLiteral("店庆八折"));
    for (const auto& c : cases) {
        w.click("rbSent");
        w.click("btnQuery");
        // Each case starts from the sent-only view with one row, so a change of view after the
        // action can be seen.
        ASSERT_EQ(w.dialog->queue()->rowCount(), 1) << c.action;
        c.run();
        EXPECT_TRUE(w.find<QRadioButton>("rbAll")->isChecked()) << c.action;
        EXPECT_EQ(w.dialog->queue()->rowCount(), w.t.count(QStringLiteral("sms_temp"))) << c.action;
    }
    // Only the delete case raises prompts: its confirmation and its success message. Adding,
    // picking a member and modifying raise none.
    EXPECT_EQ(w.t.prompter().texts(),
              (QStringList{QStringLiteral("您确认删除选中的信息吗？"), QStringLiteral("删除成功！")}));
}
