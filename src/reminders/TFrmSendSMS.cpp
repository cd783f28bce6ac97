/*
 * Sends, receives and counts text messages through an SmsGateway built from the stored SMS
 * account, on three tabs. The send tab lists the stored queue in the chosen view, and adding,
 * picking members, modifying, deleting and saving ticks change the database and then reload.
 * Gateway requests are asynchronous: post takes a callback, and while one is pending setBusy
 * disables the request buttons and member panel, and Close, Escape and the title bar are refused.
 * A send run copies the listed rows into m_run and walks them with m_next, one request at a time,
 * each reply starting the next.
 */
#include "reminders/TFrmSendSMS.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "reminders/reminder_widgets.h"
#include "reminders/sms_gateway.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// Failed rows are drawn dark red and waiting rows green. The legend uses the same two values, so
// it stays in step with setRowColor.
const QColor kFailedColor(0xc0, 0x00, 0x00);
const QColor kWaitingColor(0x00, 0x80, 0x00);

QLabel* legend(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("■ ") + text, parent);
    // An invalid colour, as used for normally sent rows, leaves the label in the default style,
    // matching the QColor() returned by the row colour function.
    if (color.isValid()) label->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    return label;
}

void showError(AppContext& ctx, const QString& text) {
    ctx.prompter.information(text, QStringLiteral("错误"));
}

}  // namespace

TFrmSendSMS::TFrmSendSMS(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmSendSMS"));
    setWindowTitle(QStringLiteral("发送短信"));
    // An account that cannot be read is said so, not taken for one never set.
    Outcome read = Outcome::ok();
    m_account = LoadSmsAccount(ctx.db, &read);
    ReportOutcome(ctx, read);
    // The gateway is built even when the address is empty; in that case canReachGateway refuses
    // every request.
    m_gateway = new SmsGateway(m_account.gateway, this);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabsSms"));
    tabs->addTab(buildSendTab(), QStringLiteral("短信发送"));
    tabs->addTab(buildReceiveTab(), QStringLiteral("短信接收"));
    tabs->addTab(buildBalanceTab(), QStringLiteral("短信查询"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    resize(900, 640);
    // This runs after the tabs are built, because view() reads m_view, which buildSendTab creates
    // with its first button checked.
    reloadQueue();
}

TFrmSendSMS::~TFrmSendSMS() = default;

QWidget* TFrmSendSMS::buildSendTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSend"));

    auto* queueGroup = new QGroupBox(QStringLiteral("等待发送短信列表"), page);
    m_queue = new DataGrid(queueGroup);
    m_queue->setObjectName(QStringLiteral("gridQueue"));
    m_queue->setAccessibleName(QStringLiteral("等待发送短信列表"));
    m_queue->setColumns({GridColumn(QStringLiteral("ifsend"), QStringLiteral("选择"), 44).tickBox(),
                         GridColumn(QStringLiteral("id"), QStringLiteral("编号")).hide(),
                         GridColumn(QStringLiteral("hyid"), QStringLiteral("会员编号"), 80),
                         GridColumn(QStringLiteral("hyname"), QStringLiteral("会员名称"), 80),
                         GridColumn(QStringLiteral("hyphone"), QStringLiteral("会员手机"), 110),
                         GridColumn(QStringLiteral("smsnr"), QStringLiteral("发送内容"), 220),
                         GridColumn(QStringLiteral("errmsg"), QStringLiteral("错误内容"), 160),
                         GridColumn(QStringLiteral("strle"), QStringLiteral("错误类型"), 70)});
    m_queue->setKeyField(QStringLiteral("id"));
    m_queue->setRowColor([](const SqlRow& row) {
        const qint64 result = row.integer(QStringLiteral("strle"));
        // Example: a strle of -2 paints the row red, kSmsWaiting paints it green, and any other
        // value leaves the default colour.
        return result < 0 ? kFailedColor : result == kSmsWaiting ? kWaitingColor : QColor();
    });
    // A click copies the row's phone and text into the editors, and modify later writes those
    // editors back to the current row.
    connect(m_queue->tableView(), &QTableView::clicked, this, [this] {
        if (const auto row = m_queue->currentRecord()) {
            m_phone->setText(row->text(QStringLiteral("hyphone")).trimmed());
            m_text->setPlainText(row->text(QStringLiteral("smsnr")).trimmed());
        }
    });
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(legend(QStringLiteral("正常发送"), QColor(), queueGroup));
    legendRow->addWidget(legend(QStringLiteral("不能发送"), kFailedColor, queueGroup));
    legendRow->addWidget(legend(QStringLiteral("等待发送"), kWaitingColor, queueGroup));
    legendRow->addStretch();
    auto* queueLayout = new QVBoxLayout(queueGroup);
    queueLayout->addWidget(m_queue, 1);
    queueLayout->addLayout(legendRow);

    m_pick = new MemberPickPanel(m_ctx,
                                 {GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 90),
                                  GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 80),
                                  GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡等级"), 80),
                                  GridColumn(QStringLiteral("kmc"), QStringLiteral("优惠方式"), 80),
                                  GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 110)},
                                 true, page);
    connect(m_pick, &MemberPickPanel::picked, this, &TFrmSendSMS::memberPicked);

    auto* contentGroup = new QGroupBox(QStringLiteral("发送内容"), page);
    m_text = new QPlainTextEdit(contentGroup);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_text->setAccessibleName(QStringLiteral("短信内容"));
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4);
    m_phone = MakeEdit(QStringLiteral("edtPhone"), contentGroup);
    auto* contentLayout = new QGridLayout(contentGroup);
    contentLayout->addWidget(m_text, 0, 0, 1, 2);
    contentLayout->addWidget(new QLabel(QStringLiteral("短信内容最多不超过70个汉字"), contentGroup), 1, 0, 1,
                             2);
    AddFieldRow(contentLayout, 2, QStringLiteral("输入手机号码"), m_phone);

    auto* viewGroup = new QGroupBox(QStringLiteral("查询条件"), page);
    m_view = new QButtonGroup(viewGroup);
    auto* viewLayout = new QHBoxLayout(viewGroup);
    // Each radio's index becomes its id, and view() casts the checked id straight to SmsQueueView,
    // so this order has to match that enum's values.
    const char* const names[] = {"rbAll", "rbSent", "rbFailed", "rbWaiting"};
    const QStringList captions{QStringLiteral("所有短信"), QStringLiteral("发送成功"),
                               QStringLiteral("发送失败"), QStringLiteral("等待发送")};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(captions[i], viewGroup);
        radio->setObjectName(QLatin1String(names[i]));
        m_view->addButton(radio, i);
        viewLayout->addWidget(radio);
    }
    // Checking button 0 keeps checkedId() from returning -1 at the first reload.
    m_view->button(0)->setChecked(true);
    auto* query = MakeButton(QStringLiteral("查询"), QStringLiteral("btnQuery"), viewGroup);
    connect(query, &QPushButton::clicked, this, &TFrmSendSMS::queryClicked);
    viewLayout->addWidget(query);

    // Every button made here joins m_requestButtons and is disabled while a request runs, Close
    // included.
    const auto button = [this, page](const QString& text, const char* name, void (TFrmSendSMS::*slot)()) {
        QPushButton* b = MakeButton(text, QLatin1String(name), page);
        connect(b, &QPushButton::clicked, this, slot);
        m_requestButtons << b;
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("添加"), "btnAdd", &TFrmSendSMS::addClicked));
    buttons->addWidget(button(QStringLiteral("添加会员"), "btnAddMember", &TFrmSendSMS::addMemberClicked));
    buttons->addWidget(button(QStringLiteral("修改"), "btnModify", &TFrmSendSMS::modifyClicked));
    buttons->addWidget(button(QStringLiteral("删除"), "btnDelete", &TFrmSendSMS::deleteClicked));
    buttons->addWidget(button(QStringLiteral("保存"), "btnSave", &TFrmSendSMS::saveClicked));
    buttons->addStretch();
    buttons->addWidget(button(QStringLiteral("发送"), "btnSend", &TFrmSendSMS::sendClicked));
    // Close goes through the overridden reject, which does nothing while busy.
    buttons->addWidget(button(QStringLiteral("关闭"), "btnClose", &TFrmSendSMS::reject));
    // The view's query button is also held back while busy.
    m_requestButtons << query;

    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("progressSend"));
    m_progress->setAccessibleName(QStringLiteral("发送进度"));
    m_progress->hide();

    auto* lower = new QHBoxLayout;
    lower->addWidget(contentGroup, 1);
    lower->addWidget(viewGroup);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(queueGroup, 1);
    layout->addWidget(m_pick);
    layout->addLayout(lower);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFrmSendSMS::buildReceiveTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabReceive"));
    auto* receive = MakeButton(QStringLiteral("接收短信"), QStringLiteral("btnReceive"), page);
    connect(receive, &QPushButton::clicked, this, &TFrmSendSMS::receiveClicked);
    m_requestButtons << receive;
    m_noCopy = new QCheckBox(QStringLiteral("不保存接收短信"), page);
    m_noCopy->setObjectName(QStringLiteral("chkNoCopy"));
    m_receivedCount = new QLabel(QStringLiteral("接收短信数量为： 条"), page);
    m_receivedCount->setObjectName(QStringLiteral("lblReceivedCount"));
    m_receiveResult = new QLabel(page);
    m_receiveResult->setObjectName(QStringLiteral("lblReceiveResult"));
    m_received = new DataGrid(page);
    m_received->setObjectName(QStringLiteral("gridReceived"));
    m_received->setAccessibleName(QStringLiteral("接收的短信"));
    m_received->setColumns({GridColumn(QStringLiteral("mobile"), QStringLiteral("手机号"), 110),
                            GridColumn(QStringLiteral("sent"), QStringLiteral("发送时间"), 140),
                            GridColumn(QStringLiteral("content"), QStringLiteral("内容"), 360)});
    auto* top = new QHBoxLayout;
    top->addWidget(receive);
    top->addWidget(m_noCopy);
    top->addWidget(m_receivedCount);
    top->addWidget(m_receiveResult, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_received, 1);
    return page;
}

QWidget* TFrmSendSMS::buildBalanceTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabBalance"));
    auto* group = new QGroupBox(QStringLiteral("查询短信剩余数量"), page);
    m_balance = new QLabel(QStringLiteral("剩余短信数量为： 条"), group);
    m_balance->setObjectName(QStringLiteral("lblBalance"));
    m_balanceResult = new QLabel(group);
    m_balanceResult->setObjectName(QStringLiteral("lblBalanceResult"));
    auto* query = MakeButton(QStringLiteral("查询"), QStringLiteral("btnBalance"), group);
    connect(query, &QPushButton::clicked, this, &TFrmSendSMS::balanceClicked);
    m_requestButtons << query;
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_balance);
    inner->addWidget(m_balanceResult);
    inner->addLayout(ButtonRow({query}));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

void TFrmSendSMS::setRequestTimeout(int milliseconds) {
    m_gateway->setTimeout(milliseconds);
}

SmsQueueView TFrmSendSMS::view() const {
    return static_cast<SmsQueueView>(m_view->checkedId());
}

void TFrmSendSMS::reloadQueue() {
    const SmsQueueView shown = view();
    m_queue->reload([this, shown] {
        SqlRows rows = LoadSmsQueue(m_ctx.db, shown);
        // A failed read is reported, and its rows are still handed to the grid.
        if (!rows.ok()) ReportOutcome(m_ctx, Outcome::dbError(rows.error()));
        return rows;
    });
}

// After a change or a send run the whole queue is shown, whatever the view
// chosen: a message just added to a list filtered to the sent ones would
// seem lost.
void TFrmSendSMS::showWholeQueue() {
    // Checking the All radio changes the view before reloadQueue reads it.
    m_view->button(int(SmsQueueView::All))->setChecked(true);
    reloadQueue();
}

void TFrmSendSMS::queryClicked() {
    reloadQueue();
}

void TFrmSendSMS::addClicked() {
    // QueueSms gets the phone and text as typed, with its other fields left empty. Only the phone
    // is cleared on success, so the same text can go to the next number.
    if (!ReportOutcome(m_ctx, QueueSms(m_ctx.db, {m_phone->text(), m_text->toPlainText(), {}, {}}))) return;
    m_phone->clear();
    showWholeQueue();
}

void TFrmSendSMS::addMemberClicked() {
    // Each pick queues the current text for the picked member, so an empty text is refused before
    // the panel opens.
    if (m_text->toPlainText().trimmed().isEmpty()) {
        showError(m_ctx, QStringLiteral("选择会员前请先编辑短信内容！"));
        return;
    }
    m_pick->showFound(QString());
}

void TFrmSendSMS::memberPicked(const SqlRow& member) {
    // The text is read at the moment of the pick, so edits made between picks change what later
    // members receive.
    if (!ReportOutcome(m_ctx, QueueSmsForMember(m_ctx.db, member, m_text->toPlainText()))) return;
    m_phone->clear();
    showWholeQueue();
}

void TFrmSendSMS::modifyClicked() {
    const QString phone = m_phone->text();
    const QString text = m_text->toPlainText();
    // The phone and text are checked before a row is needed; with no current row nothing is
    // written.
    if (const auto message = CheckSmsMessage(phone, text)) {
        showError(m_ctx, *message);
        return;
    }
    const auto row = m_queue->currentRecord();
    if (!row) return;
    if (ReportOutcome(m_ctx, ModifyQueuedSms(m_ctx.db, row->integer(QStringLiteral("id")), phone, text)))
        showWholeQueue();
}

void TFrmSendSMS::deleteClicked() {
    const auto row = m_queue->currentRecord();
    if (!row) return;
    // The id is read before the question, so the confirmed message is the one deleted.
    const qint64 id = row->integer(QStringLiteral("id"));
    if (!m_ctx.prompter.question(QStringLiteral("您确认删除选中的信息吗？"), QStringLiteral("提示"))) return;
    if (!ReportOutcome(m_ctx, DeleteQueuedSms(m_ctx.db, id))) return;
    showWholeQueue();
    m_ctx.prompter.information(QStringLiteral("删除成功！"), QStringLiteral("提示"));
}

void TFrmSendSMS::saveClicked() {
    // Only the tick of the current row is stored. Unlike the other changes, reloadQueue keeps the
    // chosen view here.
    const int row = m_queue->currentRow();
    if (row < 0) return;
    const qint64 id = m_queue->value(row, QStringLiteral("id")).toLongLong();
    if (ReportOutcome(m_ctx, SelectQueuedSms(m_ctx.db, id, m_queue->isTicked(row, QStringLiteral("ifsend")))))
        reloadQueue();
}

bool TFrmSendSMS::canReachGateway() {
    // The connection is checked before the gateway address, so while offline the address message
    // never appears.
    if (!m_ctx.db.IsOnline()) {
        showError(m_ctx, QStringLiteral("请确认是否连上网络"));
        return false;
    }
    if (m_account.gateway.isEmpty()) {
        showError(m_ctx, QStringLiteral("请先在其他设置的短信账户设置中填写网关地址"));
        return false;
    }
    return true;
}

void TFrmSendSMS::networkFailed() {
    showError(m_ctx, QStringLiteral("超时或者是网络不通"));
}

void TFrmSendSMS::setBusy(bool busy) {
    m_busy = busy;
    for (QPushButton* b : m_requestButtons) b->setEnabled(!busy);
    // The member panel is disabled along with the request buttons.
    m_pick->setEnabled(!busy);
}

// The rows go out one after the other; each reply (or failure) starts the
// next request, so the window keeps drawing and answering meanwhile.
void TFrmSendSMS::sendClicked() {
    // m_busy also stops a second run from starting while the first is still pending.
    if (m_busy || !canReachGateway()) return;
    const SqlRows& rows = m_queue->rows();
    if (rows.isEmpty()) return;
    // The rows as listed, first to last, and the boxes as the operator sees them.
    m_run.clear();
    for (int r = 0; r < rows.size(); ++r) {
        const SqlRow row = rows.row(r);
        m_run.append({row.integer(QStringLiteral("id")), m_queue->isTicked(r, QStringLiteral("ifsend")),
                      row.text(QStringLiteral("hyphone")).trimmed(),
                      row.text(QStringLiteral("smsnr")).trimmed()});
    }
    m_next = 0;
    setBusy(true);
    // The range counts every listed row, ticked or not, because sendNext moves the bar over
    // skipped rows too.
    m_progress->setRange(0, int(m_run.size()));
    m_progress->setValue(0);
    m_progress->show();
    sendNext();
}

void TFrmSendSMS::sendNext() {
    while (m_next < m_run.size() && !m_run[m_next].selected) m_progress->setValue(++m_next);
    if (m_next >= m_run.size()) {
        finishRun();
        return;
    }
    // The row is copied before posting, and the callback captures only its id.
    const Pending row = m_run[m_next];
    m_gateway->post(SendRequest(m_account, row.content, row.phone), [this, id = row.id](const auto& reply) {
        // A missing or unreadable reply is reported as a network failure and the run carries on
        // with the next row. A reply that can be read is stored against that row's id.
        const auto result = reply ? ReadSendReply(*reply) : std::nullopt;
        if (result)
            ReportOutcome(m_ctx, StoreSmsResult(m_ctx.db, id, *result));
        else
            networkFailed();
        m_progress->setValue(++m_next);
        // The next request is posted from this callback, so at most one send request is
        // outstanding at any time.
        sendNext();
    });
}

void TFrmSendSMS::finishRun() {
    m_ctx.prompter.information(QStringLiteral("发送完成！"), QStringLiteral("提示"));
    setBusy(false);
    m_progress->hide();
    // The whole queue is shown so that every result stored by the run is visible.
    showWholeQueue();
}

void TFrmSendSMS::receiveClicked() {
    if (m_busy || !canReachGateway()) return;
    setBusy(true);
    m_gateway->post(ReceiveRequest(m_account, m_noCopy->isChecked()), [this](const auto& reply) {
        // Busy is cleared first, so the buttons come back on failure too.
        setBusy(false);
        const auto received = reply ? ReadReceiveReply(*reply) : std::nullopt;
        if (!received) {
            networkFailed();
            return;
        }
        m_receiveResult->setText(SmsResultText(received->result.toLongLong()));
        m_receivedCount->setText(QStringLiteral("接收短信数量为：%1 条").arg(received->count));
        QList<QVariantList> rows;
        for (const ReceivedSms& m : received->messages) rows.append({m.mobile, m.sentAt, m.content});
        // The column names match those of the m_received grid set in buildReceiveTab.
        m_received->setRows(SqlRows(
            QStringList{QStringLiteral("mobile"), QStringLiteral("sent"), QStringLiteral("content")}, rows));
    });
}

void TFrmSendSMS::balanceClicked() {
    if (m_busy || !canReachGateway()) return;
    setBusy(true);
    m_gateway->post(BalanceRequest(m_account), [this](const auto& reply) {
        setBusy(false);
        const auto balance = reply ? ReadBalanceReply(*reply) : std::nullopt;
        if (!balance) {
            networkFailed();
            return;
        }
        m_balance->setText(QStringLiteral("剩余短信数量为：%1 条").arg(*balance));
        // The same reply value fills both labels: the count as text, and the result text from that
        // value read as a number.
        m_balanceResult->setText(SmsResultText(balance->toLongLong()));
    });
}

void TFrmSendSMS::reject() {
    // The window stays open while a request is pending, because the reply callback still uses it.
    // This covers both Escape and the Close button.
    if (!m_busy) QDialog::reject();
}

void TFrmSendSMS::closeEvent(QCloseEvent* event) {
    // Closing from the title bar is held back in the same way while busy.
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
