/*
 * Tests the TFrmXTSZ settings hub as hosted in a PageHost. The hub shows the card-type page first
 * and swaps in one sub-page per button, destroying the previous one. Esc does not close an
 * embedded page. Guarded buttons are refused only when the session's permission value is "0".
 * QPointer checks detect destroyed pages, and the prompter records every refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "widgets/page_host.h"
#include "points/TFrmJFSZ.h"
#include "settings/TFrmHYKSZ.h"
#include "settings/TFrmQTSZ.h"
#include "settings/TFrmSPSZ.h"
#include "settings/TFrmXTSZ.h"
#include "settings/TFrmYGSZ.h"
#include "support/test_db.h"

namespace {

// The hub as the main window hosts it.
struct HostedHub {
    // The hub is created with the host as its parent, embedded through host(), and shown so that
    // the visibility checks mean something.
    explicit HostedHub(TestDatabase& t) : hub(new TFrmXTSZ(t.ctx(), &host)) {
        host.resize(1000, 700);
        host.host(hub);
        host.show();
    }
    // Searches all descendants of the hub by object name, and gives null if none matches.
    QPushButton* button(const char* name) const { return hub->findChild<QPushButton*>(QLatin1String(name)); }

    PageHost host;
    TFrmXTSZ* hub;
};

}  // namespace

TEST(SettingsPage, ShowsTheCardTypesFirstAndReplacesSubPages) {
    TestDatabase t;
    HostedHub h(t);
    // A QPointer becomes null once its page is destroyed.
    QPointer<Tmain> first = h.hub->currentSubPage();
    ASSERT_TRUE(qobject_cast<TFrmHYKSZ*>(first));
    EXPECT_EQ(h.host.currentPage(), first.data());

    const struct {
        const char* button;
        const char* page;
    } buttons[] = {{"btnSPSZ", "TFrmSPSZ"},
                   {"btnJFSZ", "TFrmJFSZ"},
                   {"btnQTSZ", "TFrmQTSZ"},
                   {"btnYGSZ", "TFrmYGSZ"},
                   {"btnHYKSZ", "TFrmHYKSZ"}};
    // The column of buttons, top to bottom.
    QList<QPushButton*> column;
    // Buttons inside the first sub-page are skipped, which leaves the hub's own column. Sorting by
    // y then gives top-to-bottom order.
    for (QPushButton* b : h.hub->findChildren<QPushButton*>())
        if (!first->isAncestorOf(b)) column << b;
    std::sort(column.begin(), column.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
    QStringList captions;
    for (QPushButton* b : column) captions << b->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("会员卡设置"), QStringLiteral("商品设置"), QStringLiteral("积分设置"),
                                     QStringLiteral("其他设置"), QStringLiteral("员工设置")}));
    // Every click, including the final btnHYKSZ, must destroy the page shown before it and make
    // the new one current and visible.
    for (const auto& b : buttons) {
        QPointer<Tmain> before = h.hub->currentSubPage();
        QTest::mouseClick(h.button(b.button), Qt::LeftButton);
        Tmain* now = h.hub->currentSubPage();
        ASSERT_TRUE(now) << b.button;
        EXPECT_EQ(now->objectName(), QLatin1String(b.page));
        EXPECT_TRUE(before.isNull()) << "the page shown before is destroyed";
        EXPECT_EQ(h.host.currentPage(), now);
        EXPECT_TRUE(now->isVisible());
    }
    // No click in this sequence shows a prompt.
    EXPECT_TRUE(t.prompter().shown().isEmpty());
}

TEST(SettingsPage, EscNeverHidesAnEmbeddedPage) {
    TestDatabase t;
    HostedHub h(t);
    for (const char* button : {"btnHYKSZ", "btnSPSZ", "btnJFSZ", "btnQTSZ", "btnYGSZ"}) {
        QTest::mouseClick(h.button(button), Qt::LeftButton);
        Tmain* sub = h.hub->currentSubPage();
        // Esc is sent to both the sub-page and the hub, and both must stay visible and current.
        QTest::keyClick(sub, Qt::Key_Escape);
        QTest::keyClick(h.hub, Qt::Key_Escape);
        EXPECT_TRUE(sub->isVisible()) << button;
        EXPECT_TRUE(h.hub->isVisible()) << button;
        EXPECT_EQ(h.host.currentPage(), sub);
    }
    // A page shown on its own keeps Esc as cancel.
    TFrmSPSZ alone(t.ctx(), nullptr);
    alone.show();
    QTest::keyClick(&alone, Qt::Key_Escape);
    EXPECT_FALSE(alone.isVisible());
    // On its own, the page acts as a dialog that Esc rejects.
    EXPECT_EQ(alone.result(), QDialog::Rejected);
}

TEST(SettingsPage, ButtonsAreRefusedOnlyWhenTheirFlagIsZero) {
    const struct {
        const char* button;
        const char* key;
    } guarded[] = {{"btnSPSZ", "spsz"}, {"btnJFSZ", "jfsz"}, {"btnQTSZ", "qtsz"}, {"btnYGSZ", "ygsz"}};
    // Each key set to "0" gives exactly one refusal under 提示 for its button, and the current page
    // stays.
    for (const auto& g : guarded) {
        TestDatabase t;
        t.session().Permissions.insert(QString::fromLatin1(g.key), QStringLiteral("0"));
        HostedHub h(t);
        QPointer<Tmain> shown = h.hub->currentSubPage();
        QTest::mouseClick(h.button(g.button), Qt::LeftButton);
        EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("对不起，您没有该权限！")}) << g.key;
        EXPECT_EQ(t.prompter().lastCaption(), QStringLiteral("提示"));
        EXPECT_EQ(h.hub->currentSubPage(), shown.data()) << "a refusal leaves the page as it was";

        // Any other value, or no value at all, allows it.
        t.prompter().clear();
        t.session().Permissions.remove(QString::fromLatin1(g.key));
        QTest::mouseClick(h.button(g.button), Qt::LeftButton);
        // Once the key is removed, the same click shows no prompt and replaces the page.
        EXPECT_TRUE(t.prompter().shown().isEmpty()) << g.key;
        EXPECT_NE(h.hub->currentSubPage(), shown.data());
    }
}

TEST(SettingsPage, CardTypesAreNeverRefused) {
    TestDatabase t;
    // Every permission the session holds is set to "0", yet btnHYKSZ still opens the card-type
    // page.
    for (const QString& key : t.session().Permissions.keys())
        t.session().Permissions[key] = QStringLiteral("0");
    HostedHub h(t);
    QTest::mouseClick(h.button("btnHYKSZ"), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<TFrmHYKSZ*>(h.hub->currentSubPage()));
    EXPECT_TRUE(t.prompter().shown().isEmpty());
}
