/*
 * Builds the widgets that the reminder add and modify dialogs share: a schedule editor and a
 * member pick panel. ScheduleEditor keeps a kind combo box and a stack of groups in step by index,
 * so item i and page i both stand for kind i+1. It reads or fills a ReminderSchedule from every
 * group at once, whichever kind is shown. MemberPickPanel starts hidden, fills its grid through
 * FindMembersByCardOrName when showFound is called, and emits picked with the grid's current row.
 * AddReminderButtons finishes a dialog with its buttons and the Enter order.
 */
#include "reminders/reminder_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// The range starts at 1, so a spin box never offers 0 as a day or month.
QSpinBox* makeSpin(const char* name, int max, const QString& accessible, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(1, max);
    spin->setAccessibleName(accessible);
    return spin;
}

// Created without a parent; it gets one when it is added to the stack.
QGroupBox* group(const QString& title, const char* name) {
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

void AddReminderButtons(QDialog* dialog, QLayout* fields, std::function<void()> save,
                        const QList<QWidget*>& enterOrder) {
    AddSaveCloseButtons(dialog, fields, std::move(save));
    // The label changes only if a child button named btnClose exists; otherwise the dialog keeps
    // the label it already has.
    if (auto* close = dialog->findChild<QPushButton*>(QStringLiteral("btnClose")))
        close->setText(QStringLiteral("关闭（F4）"));
    // The chain is parented to the dialog, which owns it.
    new EnterChain(enterOrder, dialog);
}

QList<QWidget*> ScheduleEditor::enterFields() const {
    // The birth date field is read-only and is never part of the chain.
    QList<QWidget*> fields{m_kind, m_date};
    for (QCheckBox* day : m_weekdays) fields << day;
    fields << m_monthDay << m_month << m_day;
    return fields;
}

ScheduleEditor::ScheduleEditor(bool withBirthday, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scheduleEditor"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cmbKind"));
    m_kind->addItems({QStringLiteral("1：一次性"), QStringLiteral("2：每周"), QStringLiteral("3：每月"),
                      QStringLiteral("4：每年")});
    // Item 5 is added only here and its page only at the next if, so the item count and the page
    // count stay equal.
    if (withBirthday) m_kind->addItem(QStringLiteral("5：生日提醒"));
    m_groups = new QStackedWidget(this);
    m_groups->addWidget(onceGroup());
    m_groups->addWidget(weeklyGroup());
    m_groups->addWidget(monthlyGroup());
    m_groups->addWidget(yearlyGroup());
    if (withBirthday) m_groups->addWidget(birthdayGroup());
    // Pages are added in the same order as the items, so a change of the combo's index shows the
    // matching group; reordering either list alone would show the wrong group.
    connect(m_kind, &QComboBox::currentIndexChanged, m_groups, &QStackedWidget::setCurrentIndex);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(BuddyLabel(QStringLiteral("提醒方式"), m_kind, this));
    kindRow->addWidget(m_kind, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(kindRow);
    layout->addWidget(m_groups);
}

QWidget* ScheduleEditor::onceGroup() {
    QGroupBox* box = group(QStringLiteral("一次性提醒"), "groupOnce");
    m_date = new DateField(QStringLiteral("dateOnce"), box);
    auto* row = new QHBoxLayout(box);
    row->addWidget(BuddyLabel(QStringLiteral("提醒时间"), m_date, box));
    row->addWidget(m_date);
    row->addWidget(new QLabel(QStringLiteral("日提醒会员"), box));
    row->addStretch();
    return box;
}

QWidget* ScheduleEditor::weeklyGroup() {
    QGroupBox* box = group(QStringLiteral("每周提醒"), "groupWeekly");
    auto* row = new QHBoxLayout(box);
    static const char* const names[] = {"chkMonday", "chkTuesday",  "chkWednesday", "chkThursday",
                                        "chkFriday", "chkSaturday", "chkSunday"};
    const QString days = QStringLiteral("一二三四五六天");
    for (int i = 0; i < 7; ++i) {
        // m_weekdays[0] is Monday, the same order ReminderSchedule::weekdays uses.
        m_weekdays[i] = new QCheckBox(QStringLiteral("星期") + days[i], box);
        m_weekdays[i]->setObjectName(QLatin1String(names[i]));
        row->addWidget(m_weekdays[i]);
    }
    return box;
}

QWidget* ScheduleEditor::monthlyGroup() {
    QGroupBox* box = group(QStringLiteral("每月提醒"), "groupMonthly");
    m_monthDay = makeSpin("spnMonthDay", 31, QStringLiteral("每月的提醒日"), box);
    auto* row = new QHBoxLayout(box);
    row->addWidget(BuddyLabel(QStringLiteral("每月的"), m_monthDay, box));
    row->addWidget(m_monthDay);
    row->addWidget(new QLabel(QStringLiteral("号提醒会员"), box));
    row->addStretch();
    return box;
}

QWidget* ScheduleEditor::yearlyGroup() {
    QGroupBox* box = group(QStringLiteral("每年提醒"), "groupYearly");
    m_month = makeSpin("spnMonth", 12, QStringLiteral("每年的提醒月"), box);
    m_day = makeSpin("spnDay", 31, QStringLiteral("每年的提醒日"), box);
    // Only days the month has can be chosen (29 February included).
    connect(m_month, &QSpinBox::valueChanged, this, &ScheduleEditor::fitDayToMonth);
    auto* row = new QHBoxLayout(box);
    row->addWidget(BuddyLabel(QStringLiteral("每年的"), m_month, box));
    row->addWidget(m_month);
    row->addWidget(new QLabel(QStringLiteral("月"), box));
    row->addWidget(m_day);
    row->addWidget(new QLabel(QStringLiteral("号提醒会员"), box));
    row->addStretch();
    return box;
}

QWidget* ScheduleEditor::birthdayGroup() {
    QGroupBox* box = group(QStringLiteral("生日提醒"), "groupBirthday");
    m_birthDate = ReadOnlyField(QStringLiteral("edtBirthDate"), QString(), box);
    auto* row = new QHBoxLayout(box);
    row->addWidget(BuddyLabel(QStringLiteral("出生日期"), m_birthDate, box));
    row->addWidget(m_birthDate);
    row->addStretch();
    return box;
}

void ScheduleEditor::fitDayToMonth() {
    // Year 2000 is a leap year, so February allows 29; month 4 sets the maximum to 30, and
    // QSpinBox lowers a day of 31 to 30.
    m_day->setMaximum(QDate(2000, m_month->value(), 1).daysInMonth());
}

ReminderSchedule ScheduleEditor::schedule() const {
    ReminderSchedule s;
    // Relies on the combo order: index 2 becomes kind 3.
    s.kind = m_kind->currentIndex() + 1;
    // Every group's values are read, not only the shown one's; rule and ruleText use only those of
    // the chosen kind.
    s.date = m_date->date();
    for (int i = 0; i < 7; ++i) s.weekdays[i] = m_weekdays[i]->isChecked();
    s.monthDay = m_monthDay->value();
    s.month = m_month->value();
    s.day = m_day->value();
    return s;
}

void ScheduleEditor::setSchedule(const ReminderSchedule& s) {
    // A kind beyond the items is clamped to the last one, so kind 5 in an editor without the
    // birthday item shows as 4：每年.
    m_kind->setCurrentIndex(qBound(0, s.kind - 1, m_kind->count() - 1));
    // An invalid date leaves the date field as it was.
    if (s.date.isValid()) m_date->setDate(s.date);
    for (int i = 0; i < 7; ++i) m_weekdays[i]->setChecked(s.weekdays[i]);
    m_monthDay->setValue(s.monthDay);
    // The month is set before the day, so fitDayToMonth has already set the day's maximum and
    // month 2 with day 29 is kept; the reverse order could clamp the day to the previous month's
    // length.
    m_month->setValue(s.month);
    m_day->setValue(s.day);
}

void ScheduleEditor::setBirthDate(const QDate& date) {
    // m_birthDate stays null when the editor has no birthday group, so the call then does nothing.
    if (m_birthDate && date.isValid()) m_birthDate->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
}

MemberPickPanel::MemberPickPanel(AppContext& ctx, QList<GridColumn> columns, bool ownSearch, QWidget* parent)
    : QGroupBox(QStringLiteral("选择会员"), parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("memberPickPanel"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridMembers"));
    m_grid->setAccessibleName(QStringLiteral("会员列表"));
    m_grid->setColumns(std::move(columns));
    m_grid->setKeyField(QStringLiteral("hykh"));
    // Activating a row picks whatever row is current, the same as 确定.
    connect(m_grid, &DataGrid::activated, this, [this](int) { pick(); });

    auto* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("btnPickOk"), this);
    auto* close = MakeButton(QStringLiteral("关闭"), QStringLiteral("btnPickClose"), this);
    connect(ok, &QPushButton::clicked, this, &MemberPickPanel::pick);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    if (ownSearch) {
        m_search = MakeEdit(QStringLiteral("edtPickSearch"), this);
        m_search->setPlaceholderText(QStringLiteral("请输入会员编号或姓名"));
        m_search->setAccessibleName(QStringLiteral("会员编号或姓名"));
        auto* find = MakeButton(QStringLiteral("查询"), QStringLiteral("btnPickSearch"), this);
        // An empty field finds nothing here: the whole list is already shown.
        const auto search = [this] {
            if (!m_search->text().trimmed().isEmpty()) showFound(m_search->text());
        };
        connect(find, &QPushButton::clicked, this, search);
        connect(m_search, &QLineEdit::returnPressed, this, search);
        auto* row = new QHBoxLayout;
        row->addWidget(m_search, 1);
        row->addWidget(find);
        layout->addLayout(row);
    }
    layout->addWidget(m_grid, 1);
    layout->addLayout(ButtonRow({ok, close}));
    setMinimumHeight(260);
    // Starts hidden; showFound is what shows it.
    hide();
}

void MemberPickPanel::showFound(const QString& text) {
    const SqlRows rows = FindMembersByCardOrName(m_ctx.db, text);
    // On a failed query the error is reported, and the grid and the panel's visibility stay as
    // they were.
    if (!rows.ok()) {
        ReportOutcome(m_ctx, Outcome::dbError(rows.error()));
        return;
    }
    m_grid->setRows(rows);
    show();
}

void MemberPickPanel::pick() {
    // Nothing is emitted when the grid has no current row.
    if (const auto member = m_grid->currentRecord()) emit picked(*member);
}
