/*
 * Builds a frameless, application-modal tool window with a text label, a bar without text and a
 * cancel button, centres it on the primary screen and shows it at once. The work loop then calls
 * step, which redraws the bar and lets pending events through, so that a click on cancel can set
 * the flag step reports.
 */
#include "widgets/work_progress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

WorkProgress::WorkProgress(const QString& name, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(name + QStringLiteral("Progress"));
    setWindowModality(Qt::ApplicationModal);
    auto* label = new QLabel(text, this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(name + QStringLiteral("ProgressBar"));
    m_bar->setAccessibleName(text);
    m_bar->setTextVisible(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    row->addWidget(cancel);
    layout->addLayout(row);
    setFixedWidth(320);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
    show();
    // Lets the window paint before the caller starts its work, which holds the event loop until
    // step is next called.
    QApplication::processEvents();
}

bool WorkProgress::step(int done, int total) {
    // Within 100 ms of the last refresh nothing is redrawn and no events are processed, but the
    // cancel flag is still reported.
    if (m_clock.isValid() && m_clock.elapsed() < 100) return !m_cancelled;
    m_clock.start();
    // A total of 0 or less gives the range 0 to 1, and done is capped at total, so step(5, 0)
    // shows a range of 0..1 at value 0.
    m_bar->setRange(0, std::max(1, total));
    m_bar->setValue(std::min(done, total));
    QApplication::processEvents();
    return !m_cancelled;
}
