#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QProgressBar;

// The borderless "please wait" window of a long export or print: its text, a
// bar and 取消. While it shows, the rest of the program takes no input. Its
// widgets are named after `name` ("<name>Progress", "<name>ProgressBar",
// "<name>Cancel").
class WorkProgress final : public QWidget {
public:
    WorkProgress(const QString& name, const QString& text, QWidget* parent);

    // False once 取消 was pressed. The window is kept alive a few times a
    // second, not at every row.
    bool step(int done, int total);
    bool cancelled() const { return m_cancelled; }

private:
    QProgressBar* m_bar;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
};
