#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

// Enter moves the focus along a fixed chain of fields, as in every dialog of
// this system; Enter on a button at the end of the chain presses it.
class EnterChain final : public QObject {
    Q_OBJECT
public:
    EnterChain(QList<QWidget*> fields, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_fields;
};

// Numeric fields take digits and one decimal point only.
void MakeNumeric(QLineEdit* edit, bool wholeOnly = false);

// A key that runs an action while the window is active.
void AddKey(QWidget* window, const QKeySequence& key, std::function<void()> action);

// A label that names its field for screen readers and moves the focus to it.
QLabel* BuddyLabel(const QString& text, QWidget* field, QWidget* parent = nullptr);
