/*
 * Gives entry fields their keyboard behaviour. EnterChain is an event filter on fields: it
 * consumes Return and Enter and moves the focus on, either through a fixed list of fields or
 * through Qt's focus chain, and selects a line edit's text when the focus arrives. The free
 * helpers set up numeric validation with a beep on refused keys, window-wide shortcuts, refilling
 * of emptied fields, captions that name their field for accessibility, and read-only fields drawn
 * on the window colour.
 */
#include "widgets/field_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpressionValidator>
#include <QShortcut>

namespace {

bool canTakeFocus(const QWidget* w) {
    // A widget counts only if Tab could reach it: a field on a hidden page is not visible to its
    // window, and a widget whose focus policy lacks TabFocus, such as a ReadOnlyField with
    // NoFocus, is skipped.
    return w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus);
}

void focusField(QWidget* field) {
    field->setFocus(Qt::TabFocusReason);
    // Selecting the whole text when the focus arrives lets the operator type over the old value.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

}  // namespace

EnterChain::EnterChain(QList<QWidget*> fields, QObject* parent) : QObject(parent) {
    for (QWidget* field : fields) {
        m_fields << field;
        // Fields are held as QPointer, so a field deleted later reads as null and is skipped
        // instead of used.
        field->installEventFilter(this);
    }
}

EnterChain* EnterChain::followTabOrder(QWidget* root) {
    // The chain is made with no fixed fields, which tells eventFilter to follow the Tab order;
    // only the matching children that exist at this moment get the filter.
    auto* chain = new EnterChain(root);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(chain);
    }
    return chain;
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes Enter, so neither the field nor the dialog acts on it; other keys,
    // and widgets that a fixed chain does not list, pass through unchanged.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* field = qobject_cast<QWidget*>(watched);
    if (!field) return false;
    if (m_fields.isEmpty()) {
        moveOnFrom(field);
        return true;
    }
    if (!m_fields.contains(field)) return false;
    moveAlongChainFrom(field);
    return true;
}

void EnterChain::moveOnFrom(QWidget* field) const {
    // The walk stops when it wraps back to the starting field; if nothing else can take focus,
    // that field is focused again and its text is reselected.
    QWidget* next = field->nextInFocusChain();
    while (next && next != field && !canTakeFocus(next)) next = next->nextInFocusChain();
    if (next) focusField(next);
}

void EnterChain::moveAlongChainFrom(QWidget* field) const {
    const qsizetype at = m_fields.indexOf(field);
    // Enter on a button at the end of the chain presses it; a button anywhere else in the chain
    // only passes the focus on.
    if (auto* button = qobject_cast<QAbstractButton*>(field); button && at == m_fields.size() - 1) {
        button->click();
        return;
    }
    // Fields that are gone or cannot take focus are skipped; past the last usable field, Enter
    // does nothing but is still consumed.
    for (qsizetype next = at + 1; next < m_fields.size(); ++next) {
        if (m_fields[next] && canTakeFocus(m_fields[next])) {
            focusField(m_fields[next]);
            return;
        }
    }
}

void MakeNumeric(QLineEdit* edit, int decimals, int maxDigits) {
    // With decimals 2 and maxDigits 10, the pattern allows up to ten digits, then an optional
    // point with up to two digits. So 1234.5 is accepted, while 1234.567 and a minus sign are
    // refused. With decimals 0 no point can be typed.
    QString pattern = maxDigits < 0 ? QStringLiteral("\\d*") : QStringLiteral("\\d{0,%1}").arg(maxDigits);
    if (decimals < 0)
        pattern += QStringLiteral("(\\.\\d*)?");
    else if (decimals > 0)
        pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(decimals);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    // inputRejected fires for each key the validator refuses, which gives the beep.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [] { QApplication::beep(); });
}

void MakeAmountEdit(QLineEdit* edit) {
    MakeNumeric(edit, 2, 10);
}

void FillWhenLeftEmpty(QLineEdit* edit, const QString& text) {
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, text] {
        // Text made only of spaces also counts as empty and is replaced; editingFinished fires on
        // Enter or when the field loses focus.
        if (edit->text().trimmed().isEmpty()) edit->setText(text);
    });
}

void AddKey(QWidget* window, const QKeySequence& key, std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    // A WindowShortcut fires while any widget of the window has focus, not only the widget it was
    // created on.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
}

QLabel* BuddyLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    if (field->accessibleName().isEmpty()) {
        // Captions are spaced out to line up; the name is the words alone.
        QString name = text;
        // A caption such as "姓  名：" names the field "姓名"; a name that is already set is left
        // alone.
        name.remove(QStringLiteral("：")).remove(QLatin1Char(':'));
        field->setAccessibleName(name.remove(QRegularExpression(QStringLiteral("\\s"))));
    }
    return label;
}

QLineEdit* MakeEdit(const QString& objectName, QWidget* parent, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

void MakeReadOnly(QLineEdit* edit) {
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    // Painting the base in the window colour makes the field look like the background, while
    // read-only still allows selecting and copying.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

QLineEdit* ReadOnlyField(const QString& objectName, const QString& text, QWidget* parent) {
    QLineEdit* edit = MakeEdit(objectName, parent, text);
    MakeReadOnly(edit);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}
