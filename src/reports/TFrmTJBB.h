#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
struct AppContext;

// 统计报表: the buttons that open the report windows, each behind its
// permission key.
class TFrmTJBB final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTJBB(AppContext& ctx, QWidget* parent = nullptr);

    // Seam for tests: how a report window is shown (modally by default).
    std::function<void(QDialog&)> showModal;

private:
    // A button for a report: key tested on click, then the window made,
    // shown and freed. Without a window the button is there but disabled.
    QPushButton* addReport(const QString& text, const char* name, const QString& key,
                           std::function<QDialog*(QWidget*)> open);

    AppContext& m_ctx;
    int m_buttons = 0;
};
