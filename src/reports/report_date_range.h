#pragma once

#include <QDate>
#include <QWidget>

#include "reports/report_query.h"

class DateField;
class QToolButton;

// The period of a report tab: "<label>" start "至" end, both on today at
// first, and the "更多查询" menu of date shortcuts. Choosing a shortcut sets
// both dates and then asks the tab to run its query.
class ReportDateRange final : public QWidget {
    Q_OBJECT
public:
    // Object names are prefix + "Start", "End", "More".
    ReportDateRange(const QString& label, const QString& prefix, QWidget* parent);

    QDate start() const;
    QDate end() const;
    void setPeriod(const QDate& start, const QDate& end);
    // What a menu item does, for a given day.
    void choose(DateShortcut shortcut, const QDate& today);

    QToolButton* moreButton() const { return m_more; }

signals:
    void shortcutChosen();

private:
    DateField* m_start;
    DateField* m_end;
    QToolButton* m_more;
};
