/*
 * A filter dialog for the reminder list. It checks the reminder kind, contact state and a range of
 * entry dates, then copies them into a ReminderQuery that the caller reads after the dialog closes
 * as saved.
 */
#include "reminders/TFrmTXNRGL.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "reminders/reminder_widgets.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/permission_check.h"

TFrmTXNRGL::TFrmTXNRGL(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmTXNRGL"));
    setWindowTitle(QStringLiteral("提醒内容过滤"));

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cmbKind"));
    // The item order matches the txfs numbers used by the due marking: 全部 is index 0, and 一次性 to
    // 生日提醒 are 1 to 5, so save() copies the index directly.
    m_kind->addItems({QStringLiteral("全部"), QStringLiteral("一次性"), QStringLiteral("每周"),
                      QStringLiteral("每月"), QStringLiteral("每年"), QStringLiteral("生日提醒")});
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("cmbState"));
    m_state->addItems({QStringLiteral("全部"), QStringLiteral("未联系"), QStringLiteral("已联系")});
    m_from = new DateField(QStringLiteral("dateFrom"), this);
    m_to = new DateField(QStringLiteral("dateTo"), this);

    auto* grid = new QGridLayout;
    AddFieldRows(grid, {{QStringLiteral("提醒方式"), m_kind},
                        {QStringLiteral("提醒状态"), m_state},
                        {QStringLiteral("起始日期"), m_from},
                        {QStringLiteral("截止日期"), m_to}});
    auto* fields = new QVBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("查询根据录入日期查询"), this));
    fields->addLayout(grid);
    AddReminderButtons(this, fields, [this] { save(); }, {m_kind, m_state, m_from, m_to});
}

void TFrmTXNRGL::save() {
    // Unreadable dates are reported first. Equal dates pass, so a single day can be chosen.
    if (!ReportOutcome(m_ctx, CheckDates({m_from, m_to}))) return;
    if (m_from->date() > m_to->date()) {
        m_ctx.prompter.information(QStringLiteral("起始日期不能晚于截止日期"), QStringLiteral("错误"));
        return;
    }
    // Starting from a fresh Filter query drops anything left from an earlier save.
    m_query = ReminderQuery::of(ReminderQuery::Kind::Filter);
    m_query.txfs = m_kind->currentIndex();
    // The index is shifted by one: 全部 gives -1, 未联系 gives 0 and 已联系 gives 1.
    m_query.lxzt = m_state->currentIndex() - 1;
    m_query.enteredFrom = m_from->date();
    m_query.enteredTo = m_to->date();
    CloseSaved(m_ctx, this);
}
