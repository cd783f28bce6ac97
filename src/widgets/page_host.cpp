#include "widgets/page_host.h"

#include <QVBoxLayout>

#include "widgets/Tmain.h"

PageHost::PageHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PageHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

Tmain* PageHost::currentPage() const {
    Tmain* page = m_hosted;
    while (page && page->nestedPage()) page = page->nestedPage();
    return page;
}

void PageHost::clear() {
    if (m_hosted) {
        // delete, not deleteLater: the old page and its nested pages must be
        // gone before the new one reads the database.
        delete m_hosted.data();
    }
}

void PageHost::host(Tmain* page) {
    clear();  // a caller that built the page first has cleared already
    m_hosted = page;
    if (page) {
        page->CreateInPanel(this);
        page->show();
    }
    emit pageChanged(page);
}
