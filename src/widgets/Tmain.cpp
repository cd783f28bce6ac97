/*
 * Lets one page class work either as a modal dialog or as a borderless child filling a host panel;
 * once a page is embedded, cancelling and Esc no longer close it.
 */
#include "widgets/Tmain.h"

#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>

Tmain::Tmain(AppContext& ctx, QWidget* owner) : QDialog(owner), m_ctx(ctx) {}

void Tmain::CreateInPanel(QWidget* panel) {
    m_embedded = true;
    m_hostPanel = panel;
    setParent(panel, Qt::Widget);
    // A panel without a layout gets a margin-free, spacing-free one, so the page fills it.
    if (!panel->layout()) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    panel->layout()->addWidget(this);
}

void Tmain::keyPressEvent(QKeyEvent* event) {
    if (m_embedded && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tmain::reject() {
    if (!m_embedded) QDialog::reject();
}
