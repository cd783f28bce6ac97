#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Watches for modal windows while a test runs: records each one's object
// name and hands it to `step` (which by default closes it).
class ModalWatcher final {
public:
    explicit ModalWatcher(std::function<void(QDialog*)> step = [](QDialog* d) { d->reject(); })
        : m_step(std::move(step)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    const QStringList& seen() const { return m_seen; }

private:
    void poll() {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) return;
        if (modal == m_last) {
            // A step that left its window open would hang the test.
            if (++m_polls > 400) {
                m_seen << QStringLiteral("left open: ") + modal->objectName();
                modal->reject();
            }
            return;
        }
        m_last = modal;
        m_polls = 0;
        m_seen << modal->objectName();
        m_step(modal);
    }
    std::function<void(QDialog*)> m_step;
    QStringList m_seen;
    QPointer<QDialog> m_last;
    int m_polls = 0;
    QTimer m_timer;
};
