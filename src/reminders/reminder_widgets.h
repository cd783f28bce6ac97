#pragma once

#include <QGroupBox>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "core/sql_rows.h"
#include "reminders/reminder_ops.h"
#include "widgets/grid_column.h"

class DataGrid;
class QDialog;
class QLayout;
class QCheckBox;
class QComboBox;
class DateField;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
struct AppContext;

// Ends the layout of a reminder dialog: 保存(F5) and 关闭（F4）, written with
// full-width parentheses in these windows, below the fields; Enter moves
// along enterOrder.
void AddReminderButtons(QDialog* dialog, QLayout* fields, std::function<void()> save,
                        const QList<QWidget*>& enterOrder);

// 提醒方式 with the group of the chosen kind below it, as the add and modify
// dialogs enter a reminder's schedule.
class ScheduleEditor final : public QWidget {
    Q_OBJECT
public:
    // withBirthday: the modify dialog also offers 5：生日提醒.
    ScheduleEditor(bool withBirthday, QWidget* parent);

    ReminderSchedule schedule() const;
    void setSchedule(const ReminderSchedule& schedule);
    // The member's birth date the birthday group shows (read-only).
    void setBirthDate(const QDate& date);

    QComboBox* kindBox() const { return m_kind; }
    // The fields in the order Enter walks them; the groups not shown are
    // passed over.
    QList<QWidget*> enterFields() const;

private:
    QWidget* onceGroup();
    QWidget* weeklyGroup();
    QWidget* monthlyGroup();
    QWidget* yearlyGroup();
    QWidget* birthdayGroup();
    void fitDayToMonth();

    QComboBox* m_kind;
    QStackedWidget* m_groups;
    DateField* m_date;
    std::array<QCheckBox*, 7> m_weekdays{};
    QSpinBox* m_monthDay;
    QSpinBox* m_month;
    QSpinBox* m_day;
    QLineEdit* m_birthDate = nullptr;
};

// The member pick panel laid over a dialog: a grid of members with 确定 and
// 关闭, and optionally a search field of its own. 确定 or a double click
// emits picked with the member; 关闭 hides the panel.
class MemberPickPanel final : public QGroupBox {
    Q_OBJECT
public:
    MemberPickPanel(AppContext& ctx, QList<GridColumn> columns, bool ownSearch, QWidget* parent);

    DataGrid* grid() const { return m_grid; }
    QLineEdit* searchEdit() const { return m_search; }
    // Lists the members a search text finds and shows the panel.
    void showFound(const QString& text);

signals:
    void picked(const SqlRow& member);

private:
    void pick();

    AppContext& m_ctx;
    DataGrid* m_grid;
    QLineEdit* m_search = nullptr;
};
