/*
 * A dialog that edits one reminder taken from a list row. The row's id is kept, and its card,
 * name, contact state, schedule, content and result fill the fields. save() sends the edited
 * values through ModifyReminder. After a successful write, the session's ReminderFilter is set to
 * the row's card and the dialog closes as saved.
 */
#include "reminders/TFrmXGTXNR.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/session.h"
#include "reminders/reminder_ops.h"
#include "reminders/reminder_widgets.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

TFrmXGTXNR::TFrmXGTXNR(AppContext& ctx, const SqlRow& row, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_id(row.integer(QStringLiteral("id"))) {
    setObjectName(QStringLiteral("TFrmXGTXNR"));
    setWindowTitle(QStringLiteral("修改提醒内容"));

    m_card = ReadOnlyField(QStringLiteral("edtCard"), row.text(QStringLiteral("hykh")).trimmed(), this);
    m_name = ReadOnlyField(QStringLiteral("edtName"), row.text(QStringLiteral("hyxm")).trimmed(), this);
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("cmbState"));
    m_state->addItems({QStringLiteral("1：未联系"), QStringLiteral("2：已联系")});
    // A stored lxzt of "1" selects index 1 (已联系); any other text, empty included, selects index 0.
    m_state->setCurrentIndex(row.text(QStringLiteral("lxzt")).trimmed() == QLatin1String("1") ? 1 : 0);
    m_schedule = new ScheduleEditor(true, this);
    // The schedule is rebuilt from the stored kind number txfs and its text txsj. The birth date
    // from csrq is handed to the editor alongside it.
    m_schedule->setSchedule(
        ScheduleFromRow(int(row.integer(QStringLiteral("txfs"))), row.text(QStringLiteral("txsj"))));
    m_schedule->setBirthDate(ParseDate(row.text(QStringLiteral("csrq"))));
    m_content = MakeEdit(QStringLiteral("edtContent"), this, row.text(QStringLiteral("txnr")).trimmed());
    m_content->setMinimumWidth(320);
    m_result = MakeEdit(QStringLiteral("edtResult"), this, row.text(QStringLiteral("lxjg")).trimmed());

    auto* grid = new QGridLayout;
    AddFieldRow(grid, 0, QStringLiteral("会员卡号"), m_card);
    AddFieldRow(grid, 0, QStringLiteral("会员姓名"), m_name, 2);
    AddFieldRow(grid, 1, QStringLiteral("提醒状态"), m_state);
    auto* lower = new QGridLayout;
    AddFieldRows(lower, {{QStringLiteral("提醒内容"), m_content}, {QStringLiteral("联系结果"), m_result}});
    auto* fields = new QVBoxLayout;
    fields->addLayout(grid);
    fields->addWidget(m_schedule);
    fields->addLayout(lower);
    AddReminderButtons(this, fields, [this] { save(); }, QList<QWidget*>{m_state} + m_schedule->enterFields() + QList<QWidget*>{m_content, m_result});
}

void TFrmXGTXNR::save() {
    // Contact state goes out as a flag that is true only for index 1, the same index a stored "1"
    // selects on loading.
    const ReminderChange change{m_id, m_schedule->schedule(), m_content->text(), m_state->currentIndex() == 1,
                                m_result->text()};
    if (!ReportOutcome(m_ctx, ModifyReminder(m_ctx.db, change, QDate::currentDate()))) return;
    m_ctx.session.ReminderFilter = m_card->text().trimmed();
    CloseSaved(m_ctx, this);
}
