/*
 * A dialog that adds a reminder for one member. The typed card number or name is looked up in a
 * member pick panel, and choosing a row fills the card and name fields. save() then writes the
 * schedule and content through AddReminder. Only after that write succeeds is the session's
 * ReminderFilter set to the member's card, and the dialog closes as saved.
 */
#include "reminders/TFrmTJTXNR.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "core/session.h"
#include "reminders/reminder_ops.h"
#include "reminders/reminder_widgets.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

TFrmTJTXNR::TFrmTJTXNR(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmTJTXNR"));
    setWindowTitle(QStringLiteral("添加提醒内容"));

    m_search = MakeEdit(QStringLiteral("edtSearch"), this);
    m_search->setPlaceholderText(QStringLiteral("请输入会员编号或姓名"));
    m_search->setAccessibleName(QStringLiteral("会员编号或姓名"));
    auto* find = MakeButton(QStringLiteral("查询(Ctrl+F)"), QStringLiteral("btnSearch"), this);
    connect(find, &QPushButton::clicked, this, &TFrmTJTXNR::search);
    connect(m_search, &QLineEdit::returnPressed, this, &TFrmTJTXNR::search);
    // Ctrl+F runs the same search as the button and as Enter in the search box.
    AddKey(this, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { search(); });

    m_card = ReadOnlyField(QStringLiteral("edtCard"), QString(), this);
    m_name = ReadOnlyField(QStringLiteral("edtName"), QString(), this);
    m_schedule = new ScheduleEditor(false, this);
    m_content = MakeEdit(QStringLiteral("edtContent"), this);
    m_content->setMinimumWidth(320);

    m_pick = new MemberPickPanel(ctx,
                                 {GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 90),
                                  GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 80),
                                  GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 110),
                                  GridColumn(QStringLiteral("qtxx"), QStringLiteral("其他信息"), 120)},
                                 false, this);
    // This is the only place in this file that fills m_card and m_name, and both are trimmed here.
    // So the card saved later and the filter set after saving carry the same text. Hiding the
    // panel leaves the form in view until the next search.
    connect(m_pick, &MemberPickPanel::picked, this, [this](const SqlRow& member) {
        m_card->setText(member.text(QStringLiteral("hykh")).trimmed());
        m_name->setText(member.text(QStringLiteral("hyxm")).trimmed());
        m_pick->hide();
    });

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(find);
    auto* grid = new QGridLayout;
    AddFieldRow(grid, 0, QStringLiteral("会员卡号"), m_card);
    AddFieldRow(grid, 0, QStringLiteral("会员姓名"), m_name, 2);
    auto* fields = new QVBoxLayout;
    fields->addLayout(searchRow);
    fields->addWidget(m_pick);
    fields->addLayout(grid);
    fields->addWidget(m_schedule);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(BuddyLabel(QStringLiteral("提醒内容"), m_content, this));
    contentRow->addWidget(m_content, 1);
    fields->addLayout(contentRow);
    // Saving is wired through the shared reminder buttons; the list gives the schedule editor's
    // fields followed by the content field.
    AddReminderButtons(this, fields, [this] { save(); }, m_schedule->enterFields() + QList<QWidget*>{m_content});
    m_search->setFocus();
}

void TFrmTJTXNR::search() {
    m_pick->showFound(m_search->text());
}

void TFrmTJTXNR::save() {
    // An empty card means no member has been picked yet, so nothing is written and the dialog
    // stays open.
    if (m_card->text().trimmed().isEmpty()) {
        m_ctx.prompter.information(QStringLiteral("不能添加会员，请先选择会员"), QStringLiteral("提示"));
        return;
    }
    const NewReminder reminder{m_card->text(), m_schedule->schedule(), m_content->text()};
    // The reminder goes to AddReminder with the current date. When ReportOutcome returns false,
    // the dialog stays open with its fields kept.
    if (!ReportOutcome(m_ctx, AddReminder(m_ctx.db, reminder, QDate::currentDate()))) return;
    m_ctx.session.ReminderFilter = m_card->text().trimmed();
    CloseSaved(m_ctx, this);
}
