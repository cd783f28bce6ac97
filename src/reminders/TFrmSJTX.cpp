/*
 * Provides the reminders window, with a button column on the left and a search row above the grid
 * on the right. Every action first checks a permission code: txcx for the lookups, filter and SMS,
 * and zjtx, xgtx and sctx for add, modify and delete. Results reach the grid through showRows. The
 * add, modify and filter dialogs report back through the session: startDialog clears Saved and
 * ReminderFilter before each one, and the grid reloads only when the dialog has set Saved to 1.
 */
#include "reminders/TFrmSJTX.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "core/session.h"
#include "reminders/TFrmSendSMS.h"
#include "reminders/TFrmTJTXNR.h"
#include "reminders/TFrmTXNRGL.h"
#include "reminders/TFrmXGTXNR.h"
#include "reminders/reminder_evaluation.h"
#include "reminders/reminder_ops.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

const QString kSearch = QStringLiteral("txcx");

QList<GridColumn> ReminderColumns() {
    return {GridColumn(QStringLiteral("id"), QStringLiteral("提醒编号"), 70),
            GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 90),
            GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 80),
            GridColumn(QStringLiteral("ztmc"), QStringLiteral("提醒状态"), 70),
            GridColumn(QStringLiteral("txfsmc"), QStringLiteral("提醒方式"), 70),
            GridColumn(QStringLiteral("txsjmc"), QStringLiteral("提醒时间"), 90),
            GridColumn(QStringLiteral("txnr"), QStringLiteral("提醒内容"), 180),
            GridColumn(QStringLiteral("lxjg"), QStringLiteral("联系结果"), 140),
            GridColumn(QStringLiteral("csrq"), QStringLiteral("出生日期"), 90).date(),
            GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 110),
            GridColumn(QStringLiteral("qtxx"), QStringLiteral("其他信息"), 100),
            GridColumn(QStringLiteral("lxdz"), QStringLiteral("联系地址"), 150)};
}

}  // namespace

TFrmSJTX::TFrmSJTX(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmSJTX"));
    setWindowTitle(QStringLiteral("事件提醒"));

    auto* left = new QVBoxLayout;
    left->addWidget(addButton(QStringLiteral("当日提醒"), "btnDue", &TFrmSJTX::dueClicked));
    left->addWidget(addButton(QStringLiteral("全部提醒"), "btnAll", &TFrmSJTX::allClicked));
    left->addWidget(addButton(QStringLiteral("发送短信"), "btnSms", &TFrmSJTX::smsClicked));
    left->addStretch();

    m_card = MakeEdit(QStringLiteral("edtCard"), this);
    m_card->setMinimumWidth(140);
    connect(m_card, &QLineEdit::returnPressed, this, &TFrmSJTX::searchClicked);
    m_search = addButton(QStringLiteral("查询"), "btnSearch", &TFrmSJTX::searchClicked);
    auto* top = new QHBoxLayout;
    top->addWidget(BuddyLabel(QStringLiteral("请输入会员编号"), m_card, this));
    top->addWidget(m_card);
    top->addWidget(m_search);
    top->addSpacing(16);
    top->addWidget(addButton(QStringLiteral("增加提醒内容"), "btnAdd", &TFrmSJTX::addClicked));
    top->addWidget(addButton(QStringLiteral("修改提醒内容"), "btnModify", &TFrmSJTX::modifyClicked));
    top->addWidget(addButton(QStringLiteral("删除提醒内容"), "btnDelete", &TFrmSJTX::deleteClicked));
    top->addWidget(addButton(QStringLiteral("提醒内容过滤"), "btnFilter", &TFrmSJTX::filterClicked));
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridReminders"));
    m_grid->setAccessibleName(QStringLiteral("提醒列表"));
    m_grid->setColumns(ReminderColumns());
    m_grid->setKeyField(QStringLiteral("id"));
    // Activating a row runs the modify action, which reads the grid's current record, so the row
    // index is ignored.
    connect(m_grid, &DataGrid::activated, this, [this](int) { modifyClicked(); });

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(m_grid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(left);
    layout->addLayout(right, 1);
}

QPushButton* TFrmSJTX::addButton(const QString& text, const char* name, void (TFrmSJTX::*slot)()) {
    QPushButton* button = MakeButton(text, QLatin1String(name), this);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void TFrmSJTX::showEvent(QShowEvent* event) {
    Tmain::showEvent(event);
    // The focus moves to the search button only when the program itself shows the window. A show
    // coming from the window system, such as a restore, leaves the focus where it was.
    if (!event->spontaneous()) m_search->setFocus();
}

void TFrmSJTX::showRows(const std::function<SqlRows()>& query) {
    SqlRows rows = query();
    // When the read fails, the error is reported and the grid keeps its previous rows.
    if (!rows.ok()) {
        ReportOutcome(m_ctx, Outcome::dbError(rows.error()));
        return;
    }
    m_grid->setRows(std::move(rows));
}

void TFrmSJTX::showDue() {
    // Today's due reminders are marked first and then loaded. If marking fails, nothing is loaded.
    if (!MarkDueReminders(m_ctx.db, QDate::currentDate())) {
        ReportOutcome(m_ctx, Outcome::dbError(m_ctx.db.lastError()));
        return;
    }
    showRows([this] { return LoadDueReminders(m_ctx.db); });
}

void TFrmSJTX::dueClicked() {
    if (CheckPermission(m_ctx, kSearch)) showDue();
}

void TFrmSJTX::allClicked() {
    if (!CheckPermission(m_ctx, kSearch)) return;
    showRows([this] { return LoadReminders(m_ctx.db, ReminderQuery::all()); });
}

void TFrmSJTX::searchClicked() {
    if (!CheckPermission(m_ctx, kSearch)) return;
    const QString card = m_card->text().trimmed();
    // An empty card does not list everything; it shows today's due reminders instead.
    if (card.isEmpty()) {
        showDue();
        return;
    }
    showRows([this, card] { return LoadReminders(m_ctx.db, ReminderQuery::forCard(card)); });
}

// Before each dialog: nothing stored yet, no card or filter handed back.
void TFrmSJTX::startDialog() {
    // Both values are cleared so that one left by an earlier dialog cannot trigger a reload after
    // this dialog is cancelled.
    m_ctx.session.Saved = 0;
    m_ctx.session.ReminderFilter.clear();
}

// After the add or modify dialog stored a reminder: that member's reminders.
void TFrmSJTX::showStoredMember() {
    if (m_ctx.session.Saved != 1) return;
    // The dialog hands back the member's card in ReminderFilter, and only that member's reminders
    // are listed.
    showRows([this, card = m_ctx.session.ReminderFilter] {
        return LoadReminders(m_ctx.db, ReminderQuery::forCard(card));
    });
}

void TFrmSJTX::addClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("zjtx"))) return;
    startDialog();
    TFrmTJTXNR dialog(m_ctx, this);
    dialog.exec();
    showStoredMember();
}

void TFrmSJTX::modifyClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("xgtx"))) return;
    const auto row = m_grid->currentRecord();
    if (!row) return;
    startDialog();
    TFrmXGTXNR dialog(m_ctx, *row, this);
    dialog.exec();
    showStoredMember();
}

void TFrmSJTX::deleteClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("sctx"))) return;
    const auto row = m_grid->currentRecord();
    if (!row) return;
    // The id is read before the question, so the reminder confirmed is the one deleted.
    const qint64 id = row->integer(QStringLiteral("id"));
    if (!m_ctx.prompter.question(QStringLiteral("是否删除提醒？"), QStringLiteral("提示"))) return;
    if (!ReportOutcome(m_ctx, DeleteReminder(m_ctx.db, id))) return;
    // After a delete the whole list is shown, not the earlier search.
    showRows([this] { return LoadReminders(m_ctx.db, ReminderQuery::all()); });
}

void TFrmSJTX::filterClicked() {
    if (!CheckPermission(m_ctx, kSearch)) return;
    startDialog();
    TFrmTXNRGL dialog(m_ctx, this);
    dialog.exec();
    if (m_ctx.session.Saved == 1)
        showRows([this, query = dialog.query()] { return LoadReminders(m_ctx.db, query); });
}

void TFrmSJTX::smsClicked() {
    if (!CheckPermission(m_ctx, kSearch)) return;
    TFrmSendSMS window(m_ctx, this);
    window.exec();
}
