/*
 * Lays out a report's period as a label, a start DateField, 至, an end DateField and a tool button
 * whose menu holds date shortcuts. A shortcut goes through choose, which turns it into a period
 * with ShortcutPeriod, sets both fields through setPeriod and only then emits shortcutChosen, so a
 * listener reading start() and end() sees the new period.
 */
#include "reports/report_date_range.h"

#include "widgets/date_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <optional>

ReportDateRange::ReportDateRange(const QString& label, const QString& prefix, QWidget* parent) : QWidget(parent) {
    setObjectName(prefix + QStringLiteral("Period"));
    m_start = new DateField(prefix + QStringLiteral("Start"), this);
    m_end = new DateField(prefix + QStringLiteral("End"), this);
    auto* startLabel = new QLabel(label, this);
    startLabel->setBuddy(m_start);
    auto* endLabel = new QLabel(QStringLiteral("至"), this);
    endLabel->setBuddy(m_end);
    // chopped(1) drops the label's last character; for example, "消费时间：" gives "消费时间（开始）".
    m_start->setAccessibleName(label.chopped(1) + QStringLiteral("（开始）"));
    m_end->setAccessibleName(label.chopped(1) + QStringLiteral("（结束）"));

    m_more = new QToolButton(this);
    m_more->setObjectName(prefix + QStringLiteral("More"));
    m_more->setText(QStringLiteral("更多查询"));
    m_more->setToolTip(QStringLiteral("更多查询"));
    m_more->setAccessibleName(QStringLiteral("更多查询"));
    m_more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_more);
    menu->setObjectName(prefix + QStringLiteral("Shortcuts"));
    using S = DateShortcut;
    // Each nullopt becomes a separator, splitting the menu into three groups.
    const std::optional<S> items[] = {S::Today,     S::Yesterday, S::DayBeforeYesterday, std::nullopt, S::Last7Days,
                                      S::LastMonth, std::nullopt, S::ThisMonth,          S::PreviousMonth};
    for (const std::optional<S>& item : items) {
        if (!item) {
            menu->addSeparator();
            continue;
        }
        const S shortcut = *item;
        // Today is read when the item is clicked, not when the menu is built, so a window left
        // open past midnight uses the new day.
        menu->addAction(ShortcutText(shortcut), this, [this, shortcut] { choose(shortcut, QDate::currentDate()); });
    }
    m_more->setMenu(menu);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(startLabel);
    layout->addWidget(m_start);
    layout->addWidget(endLabel);
    layout->addWidget(m_end);
    layout->addWidget(m_more);
}

QDate ReportDateRange::start() const { return m_start->date(); }
QDate ReportDateRange::end() const { return m_end->date(); }

void ReportDateRange::setPeriod(const QDate& start, const QDate& end) {
    m_start->setDate(start);
    m_end->setDate(end);
}

void ReportDateRange::choose(DateShortcut shortcut, const QDate& today) {
    const auto [start, end] = ShortcutPeriod(shortcut, today);
    setPeriod(start, end);
    emit shortcutChosen();
}
