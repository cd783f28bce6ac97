/*
 * Settings hub: one column holds a button for each entry in kButtons, and each button shows its
 * page in the PageHost panel beside the column. open looks up the permission key for the page in
 * that same table, clears the panel and then hosts a freshly created page whose parent is the
 * panel. showEvent fills an empty panel with the card types page. currentSubPage and nestedPage
 * both return whatever page is hosted.
 */
#include "settings/TFrmXTSZ.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/page_host.h"
#include "widgets/permission_check.h"
#include "points/TFrmJFSZ.h"
#include "settings/TFrmHYKSZ.h"
#include "settings/TFrmQTSZ.h"
#include "settings/TFrmSPSZ.h"
#include "settings/TFrmYGSZ.h"

namespace {

// One row of the button table. The same table drives both the buttons and the permission lookup in
// open, so adding a page means adding a row here and a case in create.
struct Button {
    const char* caption;
    const char* objectName;
    const char* permission;  // empty: never refused
    TFrmXTSZ::SubPage page;
};

const Button kButtons[] = {
    {"会员卡设置", "btnHYKSZ", "", TFrmXTSZ::SubPage::CardTypes},
    {"商品设置", "btnSPSZ", "spsz", TFrmXTSZ::SubPage::Goods},
    {"积分设置", "btnJFSZ", "jfsz", TFrmXTSZ::SubPage::Points},
    {"其他设置", "btnQTSZ", "qtsz", TFrmXTSZ::SubPage::Other},
    {"员工设置", "btnYGSZ", "ygsz", TFrmXTSZ::SubPage::Employees},
};

}  // namespace

TFrmXTSZ::TFrmXTSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmXTSZ"));
    setWindowTitle(QStringLiteral("系统设置"));

    auto* column = new QFrame(this);
    column->setObjectName(QStringLiteral("buttonColumn"));
    column->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QVBoxLayout(column);
    buttons->setSpacing(10);
    // The page value is copied into each lambda, so every button keeps its own SubPage.
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), column);
        button->setObjectName(QString::fromLatin1(b.objectName));
        button->setAutoDefault(false);
        button->setMinimumSize(120, 40);
        const SubPage page = b.page;
        connect(button, &QPushButton::clicked, this, [this, page] { open(page); });
        buttons->addWidget(button);
    }
    buttons->addStretch();

    m_panel = new PageHost(this);
    m_panel->setObjectName(QStringLiteral("settingsPanel"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(column);
    layout->addWidget(m_panel, 1);
}

// Runs on every show, but only acts while nothing is hosted, so a hub that is shown again keeps
// the last page it had.
void TFrmXTSZ::showEvent(QShowEvent* event) {
    Tmain::showEvent(event);
    // The hub never shows an empty panel; the card types need no permission.
    if (!m_panel->hostedPage()) host(create(SubPage::CardTypes));
}

// Scans the table for the page's entry. *b.permission is false for an empty key, so the card types
// page is never checked. Goods, for example, must pass CheckPermission for "spsz". A refusal
// returns false and leaves the current page in place.
bool TFrmXTSZ::open(SubPage page) {
    for (const Button& b : kButtons) {
        if (b.page == page && *b.permission && !CheckPermission(m_ctx, QString::fromLatin1(b.permission)))
            return false;
    }
    m_panel->clear();  // the old page is gone before the new one reads the database
    host(create(page));
    return true;
}

Tmain* TFrmXTSZ::currentSubPage() const {
    return m_panel->hostedPage();
}

// Each case creates a new page with the panel as its parent. The final nullptr is only reached for
// a value outside the five enumerators.
Tmain* TFrmXTSZ::create(SubPage page) {
    switch (page) {
        case SubPage::CardTypes:
            return new TFrmHYKSZ(m_ctx, m_panel);
        case SubPage::Goods:
            return new TFrmSPSZ(m_ctx, m_panel);
        case SubPage::Points:
            return new TFrmJFSZ(m_ctx, m_panel);
        case SubPage::Other:
            return new TFrmQTSZ(m_ctx, m_panel);
        case SubPage::Employees:
            return new TFrmYGSZ(m_ctx, m_panel);
    }
    return nullptr;
}

void TFrmXTSZ::host(Tmain* page) { m_panel->host(page); }

Tmain* TFrmXTSZ::nestedPage() const { return m_panel->hostedPage(); }
