/*
 * A line edit for typing dates, with a trailing calendar button and an Alt+Down popup. Every text
 * change is parsed with ParseTypedDate: unreadable text turns red and emits nothing, while
 * readable text emits dateChanged only when the date differs from the last one emitted. When
 * editing finishes or focus leaves, the text is rewritten in DateText form. CheckDates stops a
 * save at the first field that cannot be read.
 */
#include "widgets/date_field.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "core/formatting.h"

namespace {

// Draws a 16x16 calendar in the palette's text colour: a frame, a red header band and a 2x3 grid
// of 2-pixel day dots at x 3, 7, 11 and y 8, 11.
QIcon calendarIcon(const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xc0, 0x30, 0x30));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) p.fillRect(3 + col * 4, 8 + row * 3, 2, 2, palette.color(QPalette::Text));
    return QIcon(pixmap);
}

}  // namespace

// m_textColour keeps the starting text colour so textEdited can restore it after showing red. A
// Required field starts on today's date.
DateField::DateField(const QString& objectName, QWidget* parent, Kind kind)
    : QLineEdit(parent), m_kind(kind), m_textColour(palette().color(QPalette::Text)) {
    setObjectName(objectName);
    // Digits and the two separators; anything else could not be a date.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/\\-]{0,10}")), this));
    setPlaceholderText(kind == Kind::Optional ? QString() : QStringLiteral("2011-11-10"));
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00")) + 44);
    setToolTip(QStringLiteral("按 2011-11-10、20111110 或 2011/11/10 输入日期，Alt+↓ 打开日历"));
    QAction* pick = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    pick->setObjectName(objectName + QStringLiteral("Calendar"));
    pick->setText(QStringLiteral("打开日历"));
    pick->setToolTip(pick->text());
    // The icon button the field makes for the action reads out the action's
    // text; it takes the action's object name so it can be found too.
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->defaultAction() == pick) button->setObjectName(pick->objectName());
    connect(pick, &QAction::triggered, this, &DateField::showCalendar);
    connect(this, &QLineEdit::textChanged, this, &DateField::textEdited);
    connect(this, &QLineEdit::editingFinished, this, &DateField::tidyText);
    if (kind == Kind::Required) setDate(QDate::currentDate());
}

QDate DateField::date() const {
    return ParseTypedDate(text());
}

void DateField::setDate(const QDate& date) {
    setText(date.isValid() ? DateText(date) : QString());
}

bool DateField::isBlank() const {
    return text().trimmed().isEmpty();
}

// A blank field counts as readable only when it is optional; a required field needs a valid date.
bool DateField::isReadable() const {
    return date().isValid() || (isOptional() && isBlank());
}

void DateField::textEdited() {
    QPalette shown = palette();
    shown.setColor(QPalette::Text, isReadable() ? m_textColour : QColor(0xc0, 0, 0));
    setPalette(shown);
    if (!isReadable()) return;
    const QDate now = date();
    // Stays silent when the date is unchanged, so tidying 20111110 into 2011-11-10 emits nothing.
    if (now == m_lastDate && (now.isValid() || isBlank())) return;
    m_lastDate = now;
    emit dateChanged(now);
}

void DateField::tidyText() {
    // 20111110 and 2011/11/10 read back as the date they stand for.
    const QDate now = date();
    // setDate fires textChanged again, but the date is the same, so no second dateChanged follows.
    if (now.isValid() && text() != DateText(now)) setDate(now);
}

void DateField::focusOutEvent(QFocusEvent* event) {
    tidyText();
    QLineEdit::focusOutEvent(event);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateField::showCalendar() {
    if (!isEnabled() || isReadOnly()) return;
    // The popup is made once as a child of the field and reused on later opens.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(objectName() + QStringLiteral("Popup"));
        m_calendar->setAccessibleName(accessibleName());
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::calendarPicked);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateField::calendarPicked);
    }
    const QDate shown = date();
    // The page opened is the typed date's month, else m_emptyPage, else the current month.
    const QDate page = shown.isValid() ? shown : (m_emptyPage.isValid() ? m_emptyPage : QDate::currentDate());
    if (shown.isValid()) m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(page.year(), page.month());
    m_calendar->adjustSize();
    // Placed just below the field's bottom-left corner.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

// Clicked and activated both land here; setDate goes through textEdited, which emits dateChanged.
void DateField::calendarPicked(const QDate& date) {
    setDate(date);
    m_calendar->hide();
    setFocus();
}

// Fields are checked in the given order. The first unreadable one gets focus with its text
// selected, and its accessible name begins the message.
Outcome CheckDates(std::initializer_list<DateField*> fields) {
    for (DateField* field : fields) {
        if (field->isReadable()) continue;
        field->setFocus();
        field->selectAll();
        return Outcome::invalid(field->accessibleName() + QStringLiteral("不是有效的日期，请按 2011-11-10 的格式输入！"));
    }
    return Outcome::ok();
}
