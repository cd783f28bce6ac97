/*
 * Small helpers for the points windows. EnterChain turns Enter into a move to the next usable
 * field, MakeNumeric limits a line edit to digits with beeps on rejected keys, AddKey binds a key
 * to an action for the whole window, and BuddyLabel makes a label that also names its field for
 * accessibility.
 */
#include "points/form_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>

EnterChain::EnterChain(QList<QWidget*> fields, QObject* parent) : QObject(parent) {
    for (QWidget* field : fields) {
        m_fields << field;
        field->installEventFilter(this);
    }
}

// Enter on field i moves focus to the next field that is not null, is enabled and is visible, and
// selects a line edit's text. Enter on a button that is the last field clicks it. Once the watched
// field is found in the chain, Enter is consumed even when no next field qualifies. Other keys
// pass through.
bool EnterChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] != watched) continue;
        // Only the last field is clicked; a button placed earlier in the chain just passes focus
        // on.
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button && i == m_fields.size() - 1) {
            button->click();
            return true;
        }
        for (int next = i + 1; next < m_fields.size(); ++next) {
            if (m_fields[next] && m_fields[next]->isEnabled() &&
                m_fields[next]->isVisibleTo(m_fields[next]->window())) {
                m_fields[next]->setFocus(Qt::TabFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(m_fields[next].data())) edit->selectAll();
                return true;
            }
        }
        return true;
    }
    return false;
}

void MakeNumeric(QLineEdit* edit, bool wholeOnly) {
    // With wholeOnly, only digits pass. Otherwise, digits with at most one point pass: "12.50" is
    // accepted, while the second point in "1.2.3" is rejected and beeps.
    const QString pattern = wholeOnly ? QStringLiteral("\\d*") : QStringLiteral("\\d*\\.?\\d*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [] { QApplication::beep(); });
}

void AddKey(QWidget* window, const QKeySequence& key, std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    // WindowShortcut fires while any widget in the window has focus.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
}

QLabel* BuddyLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    // A name the field already has is kept. Otherwise, full-width and ASCII colons are stripped
    // from the label text, so "商品名称：" names the field "商品名称".
    if (field->accessibleName().isEmpty()) {
        QString name = text;
        name.remove(QStringLiteral("：")).remove(QLatin1Char(':'));
        field->setAccessibleName(name.trimmed());
    }
    return label;
}
