/*
 * Adds a period choice and an operator filter to the takings window: a single day, the month so
 * far, or a typed range. It fills two tabs, the goods lines sold and the card recharges. The radio
 * buttons set the date fields through periodChosen, and compute reads only those fields, so the
 * dates shown are the dates queried. The operator list is read once, when the window is built.
 */
#include "reports/TFrmZHTJ.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/prompter.h"
#include "reports/TFrmHYCZTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/report_tab.h"
#include "widgets/date_field.h"
#include "widgets/permission_check.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

TFrmZHTJ::TFrmZHTJ(AppContext& ctx, QWidget* parent)
    : TakingsWindow(ctx, QStringLiteral("TFrmZHTJ"), QStringLiteral("综合统计"), ListPrint::Layout, parent) {
    const auto option = [this](const QString& text, const char* name) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Only the button turned on acts; the one turned off also fires toggled and is ignored.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) periodChosen();
        });
        return b;
    };
    m_singleDay = option(QStringLiteral("单日数据"), "singleDay");
    m_thisMonth = option(QStringLiteral("当月数据"), "thisMonth");
    m_range = option(QStringLiteral("从"), "range");
    auto* group = new QButtonGroup(this);
    // The group keeps the three choices exclusive.
    for (QRadioButton* b : {m_singleDay, m_thisMonth, m_range}) group->addButton(b);

    m_start = new DateField(QStringLiteral("startDate"), this);
    m_start->setAccessibleName(QStringLiteral("开始日期"));
    m_end = new DateField(QStringLiteral("endDate"), this);
    auto* to = new QLabel(QStringLiteral("至"), this);
    to->setBuddy(m_end);
    m_end->setAccessibleName(QStringLiteral("结束日期"));
    m_operators = new QComboBox(this);
    m_operators->setObjectName(QStringLiteral("operators"));
    auto* operatorLabel = new QLabel(QStringLiteral("操作员："), this);
    operatorLabel->setBuddy(m_operators);
    bool ok = true;
    // The list starts with kAllOperators, followed by the names read; a failed read is reported,
    // but the window is still built.
    FillChoices(m_operators, kAllOperators, OperatorNames(ctx.db, &ok));
    if (!ok) ctx.prompter.information(ReadFailureText(ctx.db.lastError()), QStringLiteral("错误"));

    int at = 0;
    // Each widget goes in ahead of what the base window put in the control row, keeping this
    // order.
    for (QWidget* w : std::initializer_list<QWidget*>{m_singleDay, m_thisMonth, m_range, m_start, to, m_end,
                                                      operatorLabel, m_operators})
        controls()->insertWidget(at++, w);
    // Slot 6 is operatorLabel's, so the gap falls between the end date and the operator.
    controls()->insertSpacing(6, 16);

    addTabs(QStringLiteral("消费记录"), GoodsSalesLineColumns(), QStringLiteral("充值记录"), RechargeColumns());

    // Checked last, once the date fields exist: its toggle runs periodChosen, which sets both
    // dates to today and disables the fields.
    m_singleDay->setChecked(true);
}

void TFrmZHTJ::periodChosen() {
    const QDate today = QDate::currentDate();
    // Only the typed range lets the dates be edited, and choosing it keeps whatever dates the
    // fields already hold.
    const bool typed = m_range->isChecked();
    m_start->setEnabled(typed);
    m_end->setEnabled(typed);
    if (m_singleDay->isChecked()) {
        m_start->setDate(today);
        m_end->setDate(today);
    } else if (m_thisMonth->isChecked()) {
        // The month runs from its first day to today.
        m_start->setDate(QDate(today.year(), today.month(), 1));
        m_end->setDate(today);
    }
}

bool TFrmZHTJ::compute() {
    ReportFilters f;
    f.start = m_start->date();
    f.end = m_end->date();
    f.operatorName = m_operators->currentText();
    if (!ReportOutcome(m_ctx, CheckPeriod(f.start, f.end))) return false;
    // A single day is labelled with its one date; any other choice, even a range of one day, gets
    // both dates joined by 至.
    const QString periodLabel =
        m_singleDay->isChecked() ? DateText(f.start) : DateText(f.start) + QStringLiteral("至") + DateText(f.end);
    // The takings period gets the same two dates as the line and recharge queries.
    return showResults(OverallSalesLines(f), OverallRecharges(f), TakingsPeriod::wholeDays(f.start, f.end),
                       f.operatorName, periodLabel);
}
