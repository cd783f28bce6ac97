/*
 * Frames the member list page in a panel beside a narrow bar holding one button. The constructor
 * embeds a list page at once. 会员管理 deletes the current page and embeds a new one in the same
 * panel. nestedPage returns whichever page is current; because m_list is a QPointer, that becomes
 * null once the page is destroyed.
 */
#include "members/TFrmHYGL.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "members/TFrmHYGL_XG.h"

TFrmHYGL::TFrmHYGL(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmHYGL"));
    setWindowTitle(QStringLiteral("会员管理"));

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFixedWidth(104);
    m_members = new QPushButton(QStringLiteral("会员管理"), bar);
    m_members->setObjectName(QStringLiteral("membersButton"));
    m_members->setAutoDefault(false);
    m_members->setMinimumHeight(48);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(6, 8, 6, 8);
    barLayout->addWidget(m_members);
    barLayout->addStretch();

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("listPanel"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_panel, 1);

    connect(m_members, &QPushButton::clicked, this, &TFrmHYGL::membersClicked);
    embedListPage();
}

void TFrmHYGL::embedListPage() {
    // Each new page is parented to m_panel and fills it through CreateInPanel. It is then shown
    // explicitly.
    m_list = new TFrmHYGL_XG(m_ctx, m_panel);
    m_list->CreateInPanel(m_panel);
    m_list->show();
}

void TFrmHYGL::membersClicked() {
    // Deleting through the QPointer's data() does nothing when the page was already destroyed, so
    // pressing the button twice never deletes one page twice.
    delete m_list.data();
    embedListPage();
}

Tmain* TFrmHYGL::nestedPage() const { return m_list; }
