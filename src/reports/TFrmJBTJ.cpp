/*
 * Builds the 交班统计 window on TakingsWindow, with start and end dates and times to the second in
 * front of its controls. compute() checks the period first by date and then by full moment, then
 * runs the shift's sales and recharges for that span and hands both to showResults for all
 * operators. The end time is set once, on the first show, to the clock time then. The sales grid
 * hides its footer, since its columns define no totals.
 */
#include "reports/TFrmJBTJ.h"

#include "core/app_context.h"
#include "core/formatting.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/permission_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

namespace {

QTimeEdit* timeField(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    // Shows hours, minutes and seconds, matching the second-level precision the shift period uses.
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return edit;
}

}  // namespace

TFrmJBTJ::TFrmJBTJ(AppContext& ctx, QWidget* parent)
    : TakingsWindow(ctx, QStringLiteral("TFrmJBTJ"), QStringLiteral("交班统计"), ListPrint::Direct, parent) {
    m_startDate = new DateField(QStringLiteral("startDate"), this);
    m_startDate->setAccessibleName(QStringLiteral("开始日期"));
    m_startTime = timeField("startTime", QStringLiteral("开始时间"), this);
    // The start time defaults to midnight, so a fresh start date covers the whole of that day.
    m_startTime->setTime(QTime(0, 0, 0));
    m_endDate = new DateField(QStringLiteral("endDate"), this);
    m_endDate->setAccessibleName(QStringLiteral("结束日期"));
    m_endTime = timeField("endTime", QStringLiteral("结束时间"), this);
    auto* from = new QLabel(QStringLiteral("从"), this);
    from->setBuddy(m_startDate);
    auto* to = new QLabel(QStringLiteral("至"), this);
    to->setBuddy(m_endDate);
    int at = 0;
    // Inserting at an increasing index keeps these six widgets in this order ahead of the controls
    // TakingsWindow already holds.
    for (QWidget* w : std::initializer_list<QWidget*>{from, m_startDate, m_startTime, to, m_endDate, m_endTime})
        controls()->insertWidget(at++, w);

    addTabs(QStringLiteral("会员消费信息"),
            {GridColumn(QStringLiteral("id"), QStringLiteral("流水号"), 120),
             GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")),
             GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")),
             GridColumn(QStringLiteral("xfrq"), QStringLiteral("消费日期"), 140),
             GridColumn(QStringLiteral("xfje"), QStringLiteral("消费金额（次数）")).number()},
            QStringLiteral("会员充值记录"),
            {GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
             GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")).count(),
             GridColumn(QStringLiteral("jfrq"), QStringLiteral("交费日期"), 140).footer(QStringLiteral("合计：")),
             GridColumn(QStringLiteral("jfje"), QStringLiteral("交费金额")).number().sum(),
             GridColumn(QStringLiteral("yhje"), QStringLiteral("优惠金额")).number().sum(),
             GridColumn(QStringLiteral("czy"), QStringLiteral("操作员"))});
    salesGrid()->setFooterVisible(false);
}

void TFrmJBTJ::showEvent(QShowEvent* event) {
    TakingsWindow::showEvent(event);
    // Only the first show sets the end time, so hiding and reopening the window keeps any time the
    // operator typed.
    if (m_shown) return;
    m_shown = true;
    const QTime now = QTime::currentTime();
    // Rebuilt from hour, minute and second so the milliseconds of the clock are dropped.
    m_endTime->setTime(QTime(now.hour(), now.minute(), now.second()));
}

bool TFrmJBTJ::compute() {
    // The date check runs first; a period it rejects is reported by ReportOutcome and nothing is
    // computed.
    if (!ReportOutcome(m_ctx, CheckPeriod(m_startDate->date(), m_endDate->date()))) return false;
    const QDateTime from(m_startDate->date(), m_startTime->time());
    const QDateTime to(m_endDate->date(), m_endTime->time());
    // Same-day times can still be reversed after the date check passes: start and end on one date
    // with 18:00:00 and 09:00:00 are caught here.
    if (from > to) {
        ReportOutcome(m_ctx, Outcome::invalid(QStringLiteral("开始时间不能晚于结束时间！")));
        return false;
    }
    const TakingsPeriod period = TakingsPeriod::moments(from, to);
    ReportRun sales = ShiftSales(period);
    ReportRun recharges = ShiftRecharges(period);
    // Both printouts share one subtitle naming the exact span.
    sales.print.ReportSubtitle = recharges.print.ReportSubtitle = ShiftPeriodText(from, to);
    // The last argument names the dates only; the times appear in the printed subtitle.
    return showResults(std::move(sales), std::move(recharges), period, kAllOperators,
                       DateText(from.date()) + QStringLiteral("至") + DateText(to.date()));
}
