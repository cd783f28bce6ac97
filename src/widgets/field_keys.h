#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

// How the fields of every entry window behave at the keyboard: Enter moves
// on, numeric fields refuse other keys with a beep, function keys act.

// Enter moves the focus to the next field that can take it (enabled, shown,
// reachable with Tab). Either along a fixed chain, where Enter on a button
// at the end presses it, or along the window's Tab order.
class EnterChain final : public QObject {
    Q_OBJECT
public:
    EnterChain(QList<QWidget*> fields, QObject* parent);
    // Follows the Tab order from every line edit, combo box, date field and
    // check box below root.
    static EnterChain* followTabOrder(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterChain(QObject* parent) : QObject(parent) {}
    void moveOnFrom(QWidget* field) const;
    void moveAlongChainFrom(QWidget* field) const;

    QList<QPointer<QWidget>> m_fields;  // empty: the Tab order
};

// A numeric field takes digits and one decimal point. decimals limits the
// digits after the point (0: whole numbers, -1: any), maxDigits those before
// it (-1: any). A refused key beeps.
void MakeNumeric(QLineEdit* edit, int decimals = -1, int maxDigits = -1);
// Money typed by the operator: up to ten digits and two decimals.
void MakeAmountEdit(QLineEdit* edit);

// Puts text back into the field when it is left empty.
void FillWhenLeftEmpty(QLineEdit* edit, const QString& text);

// A key that runs an action while the window is active.
void AddKey(QWidget* window, const QKeySequence& key, std::function<void()> action);

// A label that names its field for screen readers and moves the focus to it.
QLabel* BuddyLabel(const QString& text, QWidget* field, QWidget* parent = nullptr);

QLineEdit* MakeEdit(const QString& objectName, QWidget* parent, const QString& text = {});

// A field the operator cannot change: read-only and drawn on the window
// colour so it does not invite typing.
void MakeReadOnly(QLineEdit* edit);
// A field that only shows a value the window was given: read-only and
// skipped by the focus chain as well.
QLineEdit* ReadOnlyField(const QString& objectName, const QString& text, QWidget* parent);
