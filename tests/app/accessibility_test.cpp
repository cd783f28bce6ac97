// Every window as a screen reader meets it: each visible control it can reach
// has a name (its own, a buddy label's or its caption), every menu entry a
// text, and every control an object name the tests and scripts can find.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

#include <functional>
#include <memory>

#include "app/TForm1.h"
#include "app/TFormLogin.h"
#include "app/TFrmSCQD.h"
#include "maintenance/TFrmCKRZ.h"
#include "maintenance/TFrmDataBackUp.h"
#include "maintenance/TFrmXGMM.h"
#include "members/TFormTJHY.h"
#include "members/TFrmCKHHXX.h"
#include "members/TFrmHYGL.h"
#include "members/TFrmHYGL_XG.h"
#include "members/TFrmHYKCZ.h"
#include "members/TFrmHYKGS.h"
#include "members/TFrmHYXGMM.h"
#include "members/TFrmXGHY.h"
#include "members/Tfm_ShowPic.h"
#include "members/member_form.h"
#include "points/TFrmDHSP.h"
#include "points/TFrmDHSPSZ.h"
#include "points/TFrmJFSZ.h"
#include "points/TFrmXFJF.h"
#include "points/TFrmXZDHSP.h"
#include "reminders/TFrmMRTX.h"
#include "reminders/TFrmSJTX.h"
#include "reminders/TFrmSendSMS.h"
#include "reminders/TFrmTJTXNR.h"
#include "reminders/TFrmTXNRGL.h"
#include "reminders/TFrmXGTXNR.h"
#include "reminders/reminder_evaluation.h"
#include "reminders/reminder_ops.h"
#include "reports/TFrmDHSPTJ.h"
#include "reports/TFrmDYCT.h"
#include "reports/TFrmHYCZTJ.h"
#include "reports/TFrmHYQKTJ.h"
#include "reports/TFrmHYQKTJ_GJCX.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmJBTJ.h"
#include "reports/TFrmKCSPTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/TFrmTJBB.h"
#include "reports/TFrmYGTCTJ.h"
#include "reports/TFrmZHTJ.h"
#include "reports/report_tab.h"
#include "sales/TFrmADDHYXF.h"
#include "sales/TFrmADDHYXF_CS.h"
#include "sales/TFrmHYXF.h"
#include "sales/TFrmXGHYXF.h"
#include "sales/TFrmXZXFSP.h"
#include "sales/TFrmYGTC.h"
#include "sales/sale_correction.h"
#include "sales/sale_entry.h"
#include "settings/TFrmGLYSZ.h"
#include "settings/TFrmHYKSZ.h"
#include "settings/TFrmJCKSZ.h"
#include "settings/TFrmPMCSZ_ADD.h"
#include "settings/TFrmQTSZ.h"
#include "settings/TFrmSPJTH.h"
#include "settings/TFrmSPLBSZ.h"
#include "settings/TFrmSPSZ.h"
#include "settings/TFrmXTSZ.h"
#include "settings/TFrmYGSZ.h"
#include "settings/TFrmYGSZ_TJ.h"
#include "settings/TFrmZKKSZ.h"
#include "support/test_db.h"
#include "widgets/TFrmSFCT.h"

namespace {

// Controls made of parts (a combo box's line edit, a spin box's field, a
// grid's cell editor) are named once, as the whole.
bool InsidePartOfAnother(const QWidget* w, const QWidget* window) {
    // Starts at the parent and stops at the window. A combo box, spin box or item view anywhere in
    // between means w is one of its parts, so it is judged only through that whole; ancestors
    // above the window never count.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// Shown now, or on a page of a stack or tab the operator can turn to.
bool Reachable(const QWidget* w, const QWidget* window) {
    // Starts at w itself, so a hidden control fails as well as one under a hidden container. A
    // hidden widget whose parent is a QStackedWidget is a page not turned to yet, and it is let
    // through.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
    return true;
}

// A field's name is its own or that of the label it is tied to (a buddy, or
// the title of the group it sits in); a combo box's shown text is its value,
// not its name.
bool LabelledField(QWidget* w, QAccessibleInterface* iface) {
    // The control's own accessible name comes first; a name made only of whitespace counts as
    // none.
    if (!w->accessibleName().trimmed().isEmpty()) return true;
    // Next, any label tied to it through the accessibility layer, such as a QLabel whose buddy it
    // is; the 卡号 label lets 'card' pass in the first test this way.
    for (const auto& rel : iface->relations(QAccessible::Label))
        if (!rel.first->text(QAccessible::Name).trimmed().isEmpty()) return true;
    // Last comes the name the accessibility layer derives. For combo boxes that is the current
    // item, so it is ignored: the 'kinds' combo shows 金卡 and still fails.
    return iface->role() != QAccessible::ComboBox && !iface->text(QAccessible::Name).trimmed().isEmpty();
}

QString Describe(const QWidget* window, const QObject* o, const QString& what) {
    // Gives lines such as "QWidget: QComboBox 'kinds' has no name", which the first test matches
    // on.
    return QStringLiteral("%1: %2 '%3' %4")
        .arg(QString::fromLatin1(window->metaObject()->className()),
             QString::fromLatin1(o->metaObject()->className()), o->objectName(), what);
}

// Recurses into submenus. Each entry without text is reported under the owner passed in, which is
// the widget, menu bar or menu holding the list.
void CheckActions(const QWidget* window, const QObject* owner, const QList<QAction*>& actions, QStringList& out) {
    for (QAction* a : actions) {
        // Separators and hidden actions are never shown as entries, so they need no text.
        if (a->isSeparator() || !a->isVisible()) continue;
        // Ampersands are removed before the check, so a text made only of mnemonic markers such as
        // "&" counts as empty.
        if (a->text().trimmed().remove(QLatin1Char('&')).isEmpty())
            out << Describe(window, owner, QStringLiteral("has an action without text (%1)").arg(a->objectName()));
        // Entries of a submenu are reported against the submenu itself, not the owner of the
        // action that opens it.
        if (a->menu()) CheckActions(window, a->menu(), a->menu()->actions(), out);
    }
}

// Every offender in the window, described by window class, control class and
// object name.
QStringList Offenders(QWidget* window) {
    QStringList out;
    // findChildren searches recursively, so controls nested in group boxes, pages and splitters
    // are all visited.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Controls that can't be reached, and parts of compound controls, are skipped before any
        // check, including the action checks below.
        if (!Reachable(w, window) || InsidePartOfAnother(w, window)) continue;
        // Controls that show their own actions as a context menu have those entries checked as
        // well.
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu) CheckActions(window, w, w->actions(), out);
        // A menu bar is judged only by its entries; the continue skips the name and object-name
        // checks for the bar itself.
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            CheckActions(window, bar, bar->actions(), out);
            continue;
        }
        // Widgets with no accessible interface are skipped.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface) continue;
        bool named = true;
        // Only the roles listed below are checked. Any other role, such as a static label or a
        // plain container, leaves through default without even an object-name check.
        switch (iface->role()) {
            case QAccessible::EditableText:
            case QAccessible::ComboBox:
            case QAccessible::SpinBox:
            case QAccessible::Slider:
            case QAccessible::CheckBox:
            case QAccessible::RadioButton:
            case QAccessible::Table:
            case QAccessible::List:
            case QAccessible::Tree:
                // Fields and views may take their name from a tied label or group title.
                named = LabelledField(w, iface);
                break;
            case QAccessible::Button:
            case QAccessible::ButtonMenu:
            case QAccessible::ButtonDropDown:
                // A button must carry a name of its own, as the interface reports it; a buddy
                // label isn't consulted.
                named = !iface->text(QAccessible::Name).trimmed().isEmpty();
                break;
            // For a tab bar, each page tab needs a name; the bar itself needs neither a name nor
            // an object name, and each missing tab is reported by its position.
            case QAccessible::PageTabList:
                for (int i = 0; i < iface->childCount(); ++i)
                    if (iface->child(i)->role() == QAccessible::PageTab &&
                        iface->child(i)->text(QAccessible::Name).trimmed().isEmpty())
                        out << Describe(window, w, QStringLiteral("has tab %1 without a name").arg(i));
                continue;
            default:
                continue;
        }
        // Both checks run, so one control can be reported twice: once unnamed and once without an
        // object name.
        if (!named) out << Describe(window, w, QStringLiteral("has no name"));
        if (w->objectName().isEmpty())
            out << Describe(window, w, QStringLiteral("has no object name"));
    }
    // Context menus: every menu the window owns, whether shown now or not.
    for (QMenu* menu : window->findChildren<QMenu*>())
        if (!qobject_cast<QMenuBar*>(menu->parentWidget())) CheckActions(window, menu, menu->actions(), out);
    return out;
}

// What an opener leaves behind: the window and anything it keeps a
// reference to.
struct Opened {
    // Declared before keep, so the window is destroyed after it.
    std::unique_ptr<QWidget> window;
    // Shares ownership of what the window was given by reference, such as the SaleEntry or the
    // reminder rows below, so it isn't freed when the opener returns. It is null for windows that
    // need nothing kept.
    std::shared_ptr<void> keep;
};
using Opener = std::function<Opened(TestDatabase&)>;

// The arguments are captured by value, and each call builds W from the test database's context
// followed by them. Make<TFrmXGHY>(QStringLiteral("1001")) thus opens TFrmXGHY(t.ctx(), "1001")
// with nothing kept.
template <class W, class... Args>
Opener Make(Args... args) {
    return [=](TestDatabase& t) { return Opened{std::make_unique<W>(t.ctx(), args...), nullptr}; };
}

// The card and member 1001 that the openers below pass as hykh.
void AddMember(TestDatabase& t) {
    t.exec(QStringLiteral("insert into hyczk (hykh,kid,kzt,dqje,ljje,zhlj,zdsj) "
                          "values ('1001','1','可用',100,0,0,'2026-01-01 00:00:00')"));
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klx,klxmc,kmc) values ('1001','赵','0','折扣卡','普通会员')"));
}

// The sale-entry member for card 1001 at rate 1; only the card kind varies, "0" or "2" in the sale
// tests.
SaleEntryMember Member(const char* cardKind) {
    SaleEntryMember m;
    m.hykh = QStringLiteral("1001");
    m.hyxm = QStringLiteral("赵");
    m.cardKind = QString::fromLatin1(cardKind);
    m.rate = QStringLiteral("1");
    return m;
}

// Opens each window on a fresh database and lists the offenders of all.
void Audit(const std::vector<std::pair<const char*, Opener>>& windows) {
    // Gathers the offenders of every window, so one failure lists them all instead of stopping at
    // the first bad window.
    QStringList all;
    for (const auto& [what, open] : windows) {
        // A fresh database for each window, so no window sees rows another one wrote.
        TestDatabase t;
        AddMember(t);
        // Declared after t, so the window and what it keeps are destroyed before the database.
        Opened opened = open(t);
        for (const QString& offender : Offenders(opened.window.get()))
            all << QStringLiteral("[%1] ").arg(QString::fromUtf8(what)) + offender;
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// Checks the checker itself on a hand-built window, where exactly three of its controls and menus
// must be reported.
TEST(Accessibility, CatchesUnnamedControlsAndUntitledMenuEntries) {
    QWidget window;
    auto* unnamed = new QComboBox(&window);
    unnamed->setObjectName(QStringLiteral("kinds"));
    // The item becomes the combo's shown text, which LabelledField refuses as a name.
    unnamed->addItem(QStringLiteral("金卡"));  // its value is no name
    auto* named = new QComboBox(&window);
    named->setObjectName(QStringLiteral("levels"));
    named->setAccessibleName(QStringLiteral("级别"));
    auto* labelled = new QLineEdit(&window);
    labelled->setObjectName(QStringLiteral("card"));
    (new QLabel(QStringLiteral("卡号"), &window))->setBuddy(labelled);
    // A page not shown yet is still one the operator turns to.
    auto* pages = new QStackedWidget(&window);
    // The first page is the current one, so the second stays hidden under the stack.
    pages->addWidget(new QWidget(pages));
    auto* second = new QWidget(pages);
    pages->addWidget(second);
    (new QLineEdit(second))->setObjectName(QStringLiteral("note"));
    // The menu is never shown, so the widget pass skips it as unreachable and only the closing
    // pass over menus checks it.
    auto* menu = new QMenu(&window);
    // An entry with empty text is an offender; the separator after it is skipped.
    menu->addAction(QString());
    menu->addSeparator();
    const QStringList found = Offenders(&window);
    // The offenders come in order: 'kinds', then 'note' from the widget pass, then the empty entry
    // from the menu pass after it. 'levels' passes by its own name and 'card' by its buddy.
    ASSERT_EQ(found.size(), 3) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("'kinds' has no name")));
    EXPECT_TRUE(found[1].contains(QStringLiteral("'note' has no name")));
    EXPECT_TRUE(found[2].contains(QStringLiteral("action without text")));
}

// The login window, the first-start window and the main window opened once on each page.
TEST(Accessibility, LoginAndMainWindowWithEachPage) {
    std::vector<std::pair<const char*, Opener>> windows = {
        {"login", Make<TFormLogin>()},
        {"first start", [](TestDatabase&) { return Opened{std::make_unique<TFrmSCQD>(), nullptr}; }}};
    const std::pair<const char*, TForm1::Page> pages[] = {{"main: consumption", TForm1::Page::Consumption},
                                                          {"main: members", TForm1::Page::Members},
                                                          {"main: reminders", TForm1::Page::Reminders},
                                                          {"main: settings", TForm1::Page::Settings}};
    // Each opener captures its page by value, so it still holds the right page when Audit calls it
    // later.
    for (const auto& [what, page] : pages)
        windows.push_back({what, [page](TestDatabase& t) {
                               auto main = std::make_unique<TForm1>(t.ctx());
                               main->completeWindow();  // its menus and tool bar too
                               // The chosen page is the current one, so its controls are audited
                               // as shown.
                               main->showPage(page);
                               return Opened{std::move(main), nullptr};
                           }});
    Audit(windows);
}

TEST(Accessibility, MemberWindows) {
    // A summary with the same card and name as the member AddMember inserted.
    MemberSummary summary;
    summary.hykh = QStringLiteral("1001");
    summary.hyxm = QStringLiteral("赵");
    Audit({
        {"TFrmHYGL", Make<TFrmHYGL>(nullptr)},
        {"TFrmHYGL_XG", Make<TFrmHYGL_XG>(nullptr)},
        {"TFormTJHY", Make<TFormTJHY>()},
        {"TFrmXGHY", Make<TFrmXGHY>(QStringLiteral("1001"))},
        {"IntroducerPicker", Make<IntroducerPicker>()},
        {"TFrmHYKCZ", Make<TFrmHYKCZ>(QStringLiteral("1001"))},
        {"TFrmCKHHXX", Make<TFrmCKHHXX>(summary, nullptr)},
        {"TFrmHYKGS", Make<TFrmHYKGS>(CardLossAction::Report, QStringLiteral("1001"), QStringLiteral("赵"), nullptr)},
        {"TFrmHYXGMM", Make<TFrmHYXGMM>(QStringLiteral("1001"), QStringLiteral("赵"), nullptr)},
        {"Tfm_ShowPic", [](TestDatabase&) { return Opened{std::make_unique<Tfm_ShowPic>(QByteArray()), nullptr}; }},
        {"TFrmSFCT", Make<TFrmSFCT>(100.0, std::optional<double>(50.0))},
    });
}

TEST(Accessibility, SaleWindows) {
    Audit({
        {"TFrmHYXF", Make<TFrmHYXF>(nullptr)},
        {"TFrmADDHYXF", Make<TFrmADDHYXF>(Member("0"))},
        {"TFrmADDHYXF_CS", Make<TFrmADDHYXF_CS>(Member("2"))},
        {"TFrmXGHYXF", Make<TFrmXGHYXF>(Member("0"), RecordedSale{})},
        {"TFrmXZXFSP",
         [](TestDatabase& t) {
             // The window is given *entry by reference, so the entry goes into keep.
             auto entry = std::make_shared<SaleEntry>();
             return Opened{std::make_unique<TFrmXZXFSP>(t.ctx(), *entry, QStringLiteral("1001"), QStringLiteral("1")),
                           entry};
         }},
        {"TFrmYGTC",
         [](TestDatabase& t) {
             auto entry = std::make_shared<SaleEntry>();
             SaleLine line;
             line.spid = QStringLiteral("1");
             // A line is added first so that TFrmYGTC has a line id to open on.
             const int id = entry->addLine(line);
             return Opened{std::make_unique<TFrmYGTC>(t.ctx(), *entry, id, QStringLiteral("1001")), entry};
         }},
    });
}

TEST(Accessibility, PointsWindows) {
    // An exchange member for card 1001, the card AddMember inserted.
    ExchangeMember member{QStringLiteral("1001"), QStringLiteral("赵"), QStringLiteral("金卡"), QStringLiteral("0"), 0, 0};
    Audit({
        {"TFrmJFSZ", Make<TFrmJFSZ>(nullptr)},
        {"TFrmXFJF", Make<TFrmXFJF>(nullptr)},
        {"TFrmDHSPSZ", Make<TFrmDHSPSZ>(nullptr)},
        {"TFrmDHSP", Make<TFrmDHSP>(member)},
        {"TFrmXZDHSP", Make<TFrmXZDHSP>(QStringLiteral("1001"))},
    });
}

TEST(Accessibility, SettingsWindows) {
    Audit({
        {"TFrmXTSZ", Make<TFrmXTSZ>(nullptr)},
        {"TFrmHYKSZ", Make<TFrmHYKSZ>(nullptr)},
        {"TFrmSPSZ", Make<TFrmSPSZ>(nullptr)},
        {"TFrmJFSZ", Make<TFrmJFSZ>(nullptr)},
        {"TFrmQTSZ", Make<TFrmQTSZ>(nullptr)},
        {"TFrmYGSZ", Make<TFrmYGSZ>(nullptr)},
        {"TFrmGLYSZ", Make<TFrmGLYSZ>(nullptr)},
        {"TFrmJCKSZ", Make<TFrmJCKSZ>(nullptr)},
        {"TFrmZKKSZ", Make<TFrmZKKSZ>(nullptr)},
        {"TFrmPMCSZ_ADD", Make<TFrmPMCSZ_ADD>(nullptr)},
        {"TFrmSPJTH", Make<TFrmSPJTH>(QStringLiteral("1"), nullptr)},
        {"TFrmSPLBSZ", Make<TFrmSPLBSZ>(nullptr)},
        {"TFrmYGSZ_TJ", Make<TFrmYGSZ_TJ>(nullptr)},
    });
}

TEST(Accessibility, ReminderWindows) {
    Audit({
        {"TFrmSJTX", Make<TFrmSJTX>(nullptr)},
        {"TFrmMRTX", [](TestDatabase& t) {
             // The window gets the rows mrcx reads for today's date from the test database.
             return Opened{std::make_unique<TFrmMRTX>(t.ctx(), mrcx(t.db(), QDate::currentDate()).rows), nullptr};
         }},
        {"TFrmSendSMS", Make<TFrmSendSMS>()},
        {"TFrmTJTXNR", Make<TFrmTJTXNR>()},
        {"TFrmTXNRGL", Make<TFrmTXNRGL>()},
        {"TFrmXGTXNR",
         [](TestDatabase& t) {
             // Inserts one reminder for card 1001, so LoadReminders has a row to hand to the edit
             // window.
             t.exec(QStringLiteral("insert into tx (hykh,txlx,txlxmc,txfs,txfsmc,txsj,txsjmc,txnr,lxzt,ztmc,lrrq) "
                                   "values ('1001','1','其他提醒',1,'','2026-05-01','','回访','0','未联系','2026-05-01')"));
             // The rows are kept alongside the window, which is opened on their first row.
             auto rows = std::make_shared<SqlRows>(LoadReminders(t.db(), ReminderQuery::all()));
             EXPECT_FALSE(rows->isEmpty());
             return Opened{std::make_unique<TFrmXGTXNR>(t.ctx(), rows->first()), rows};
         }},
    });
}

TEST(Accessibility, ReportWindows) {
    Audit({
        {"TFrmTJBB", Make<TFrmTJBB>()},
        {"TFrmHYXFTJ", Make<TFrmHYXFTJ>()},
        {"TFrmHYCZTJ", Make<TFrmHYCZTJ>()},
        {"TFrmSPXFTJ", Make<TFrmSPXFTJ>()},
        {"TFrmKCSPTJ", Make<TFrmKCSPTJ>()},
        {"TFrmDHSPTJ", Make<TFrmDHSPTJ>()},
        {"TFrmHYQKTJ", Make<TFrmHYQKTJ>()},
        {"TFrmHYQKTJ_GJCX", Make<TFrmHYQKTJ_GJCX>()},
        {"TFrmYGTCTJ", Make<TFrmYGTCTJ>()},
        {"TFrmJBTJ", Make<TFrmJBTJ>()},
        {"TFrmZHTJ", Make<TFrmZHTJ>()},
        {"TFrmDYCT",
         [](TestDatabase& t) {
             // The report window lives only inside this opener and is destroyed when it returns.
             // Its query is run so that its first tab has a last run whose print value opens
             // TFrmDYCT.
             TFrmHYXFTJ report(t.ctx());
             // A failed query is recorded against the test without stopping the audit.
             EXPECT_TRUE(report.tab(0)->runQuery());
             return Opened{std::make_unique<TFrmDYCT>(t.ctx(), report.tab(0)->lastRun()->print), nullptr};
         }},
    });
}

// The log, backup and password windows, each opened with only the database context.
TEST(Accessibility, MaintenanceWindows) {
    Audit({
        {"TFrmCKRZ", Make<TFrmCKRZ>()},
        {"TFrmDataBackUp", Make<TFrmDataBackUp>()},
        {"TFrmXGMM", Make<TFrmXGMM>()},
    });
}
