#include "widgets/Tmain.h"

#include <QLayout>
#include <QVBoxLayout>

Tmain::Tmain(AppContext& ctx, QWidget* owner) : QDialog(owner), m_ctx(ctx) {}

void Tmain::CreateInPanel(QWidget* panel) {
    m_embedded = true;
    m_hostPanel = panel;
    setParent(panel, Qt::Widget);
    if (!panel->layout()) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    panel->layout()->addWidget(this);
}
