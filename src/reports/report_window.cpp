/*
 * Builds a report dialog around a single tab widget and adds ReportTab pages to it. Each page gets
 * the window's shared context and its own prefix for control names, and is parented to the tab
 * widget.
 */
#include "reports/report_window.h"

#include "reports/report_tab.h"

#include <QTabWidget>
#include <QVBoxLayout>

ReportWindow::ReportWindow(AppContext& ctx, const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    // A report of one page shows no tab bar.
    m_tabs->setTabBarAutoHide(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

int ReportWindow::tabCount() const { return m_tabs->count(); }

// qobject_cast gives null when the index is out of range or the page there is not a ReportTab.
ReportTab* ReportWindow::tab(int index) const { return qobject_cast<ReportTab*>(m_tabs->widget(index)); }

ReportTab* ReportWindow::addTab(const QString& title, const QString& prefix) {
    auto* page = new ReportTab(m_ctx, prefix, m_tabs);
    m_tabs->addTab(page, title);
    return page;
}
