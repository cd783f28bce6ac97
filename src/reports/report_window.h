#pragma once

#include <QDialog>

class QTabWidget;
class ReportTab;
struct AppContext;

// A report window: one page per report tab, each with its own filters,
// query, print and export.
class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(AppContext& ctx, const QString& objectName, const QString& caption, QWidget* parent);

    int tabCount() const;
    ReportTab* tab(int index) const;
    QTabWidget* tabs() const { return m_tabs; }

protected:
    ReportTab* addTab(const QString& title, const QString& prefix);

    AppContext& m_ctx;

private:
    QTabWidget* m_tabs;
};
