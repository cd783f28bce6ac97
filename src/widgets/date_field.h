#pragma once

#include <QDate>
#include <QLineEdit>

#include <initializer_list>

#include "core/outcome.h"

class QCalendarWidget;

// The date field of every window. The operator types a date with the keyboard
// as 2011-11-10, 20111110 or 2011/11/10 (month and day may have one digit
// with a separator), or picks it from the calendar pop-up (the icon at the
// right, or Alt+Down). Leaving the field shows a readable date as yyyy-MM-dd;
// while the text is not a date (half typed, 2011-02-30) it is drawn in red.
//
// A required field always has to hold a date; an optional one may be left
// empty, and then date() is an invalid QDate. Before a window stores what the
// fields hold it asks CheckDates, which refuses an unreadable date with a
// message, so a typed date is never lost or replaced without a word.
class DateField final : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Required, Optional };

    // A required field starts on today, an optional one empty.
    DateField(const QString& objectName, QWidget* parent, Kind kind = Kind::Required);

    // The date shown; invalid while the field is empty or unreadable.
    QDate date() const;
    // An invalid date empties the field.
    void setDate(const QDate& date);
    bool isOptional() const { return m_kind == Kind::Optional; }
    bool isBlank() const;
    // A date, or an optional field left empty.
    bool isReadable() const;

    // Where the calendar opens while the field is empty (today unless set):
    // a birth date opens decades back rather than at today or year 1900.
    void setEmptyCalendarPage(const QDate& date) { m_emptyPage = date; }
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

signals:
    // A readable date (or an emptied optional field) was typed or picked.
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textEdited();
    void tidyText();
    void calendarPicked(const QDate& date);

    Kind m_kind;
    QDate m_emptyPage;
    QDate m_lastDate;
    QColor m_textColour;
    QCalendarWidget* m_calendar = nullptr;  // made at the first pop-up
};

// The first field whose text is not a readable date gives
// "<field>不是有效的日期，请按 2011-11-10 的格式输入！" and gets the focus.
Outcome CheckDates(std::initializer_list<DateField*> fields);
