#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <qpa/qplatformwindow.h>

#include <functional>
#include <optional>

#include "app/TFormLogin.h"
#include "app/application.h"

#include "app/TForm1.h"
#include "widgets/Tmain.h"
#include "core/login.h"
#include "core/permissions.h"
#include "core/printer_settings.h"
#include "sales/receipt_device.h"
#include "core/passwords.h"
#include "widgets/page_host.h"
#include "reminders/modal_closer.h"
#include "support/test_db.h"

namespace {

// Logs the given operators in, one per call, as the login dialog would.
void scriptLogins(TForm1& window, TestDatabase& t, QStringList names) {
    window.runLogin = [&t, names]() mutable {
        if (names.isEmpty()) return false;
        const LoginResult r = Login(t.db(), names.takeFirst(), QString(), QDateTime::currentDateTime());
        if (!r.outcome) return false;
        ApplyLogin(t.session(), r);
        return true;
    };
}

}  // namespace

TEST(MainWindow, LoginHostsTheConsumptionPageAndShowsTheOperator) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("星澜会员管理系统 V.6"));
    ASSERT_TRUE(window.startSession());
    ASSERT_NE(window.pageHost()->hostedPage(), nullptr);
    EXPECT_EQ(window.pageHost()->hostedPage()->objectName(), QStringLiteral("TFrmHYXF"));
    EXPECT_TRUE(window.pageHost()->hostedPage()->embedded());
    EXPECT_EQ(window.statusText(), QStringLiteral("操作员：admin"));
    EXPECT_TRUE(window.timerActive());
}

// An operator who logged in without a password is told so, and where to set
// one, until a password is set; with a password nothing is said.
// The login dialog is drawn before the menus, the tool bar and their icons are
// built; they are there, icons and all, while it still waits for the operator.
namespace {

// Which of the libraries left for their first use are in this process.
QStringList LibrariesLeftForFirstUse() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(no /proc/self/maps)")};
    const QByteArray mapped = maps.readAll();
    QStringList found;
    for (const char* name : {"/libQt6Charts.so", "/libQt6Network.so", "/libxlsxwriter.so", "/libmdb.so",
                             "/libxinglan-charts.so", "/libxinglan-network.so", "/libpq.so", "/libcups.so"})
        if (mapped.contains(name)) found << QString::fromLatin1(name);
    return found;
}

}  // namespace

// The launch builds and shows only what the login needs, and nothing it
// leaves for later is loaded while the operator logs in.
TEST(MainWindow, MenusAndToolBarAreBuiltBehindTheDrawnLoginDialog) {
    // (An earlier test of this process may have loaded some.)
    const QStringList loadedBefore = LibrariesLeftForFirstUse();
    TestDatabase t;
    TForm1 window(t.ctx());
    bool ended = false;
    window.terminate = [&ended] { ended = true; };
    const auto menus = [&window] { return window.findChild<QMenu*>(QStringLiteral("menuMaintenance")); };
    EXPECT_EQ(menus(), nullptr);
    EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("actMembers"))->icon().isNull());

    // Whether the menus were there when the login dialog was first drawn.
    struct PaintOrder : QObject {
        std::function<QMenu*()> menus;
        std::optional<bool> menusAtFirstPaint;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && qobject_cast<TFormLogin*>(watched) && !menusAtFirstPaint)
                menusAtFirstPaint = menus() != nullptr;
            return false;
        }
    } order;
    order.menus = menus;
    qApp->installEventFilter(&order);
    // The dialog is left as soon as the menus are there, or after 5 s without.
    bool menusWhileLoginUp = false;
    QStringList loadedAtLogin;
    QElapsedTimer waited;
    waited.start();
    QTimer leave;
    leave.setInterval(5);
    QObject::connect(&leave, &QTimer::timeout, [&] {
        auto* login = qobject_cast<TFormLogin*>(QApplication::activeModalWidget());
        if (!login || (!menus() && waited.elapsed() < 5000)) return;
        menusWhileLoginUp = menus() != nullptr;
        loadedAtLogin = LibrariesLeftForFirstUse();
        login->reject();
    });
    leave.start();
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    qApp->removeEventFilter(&order);

    ASSERT_TRUE(order.menusAtFirstPaint.has_value());
    EXPECT_FALSE(*order.menusAtFirstPaint);
    EXPECT_TRUE(menusWhileLoginUp);
    EXPECT_NE(window.findChild<QToolBar*>(QStringLiteral("mainToolBar")), nullptr);
    EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("actMembers"))->icon().isNull());
    EXPECT_EQ(loadedAtLogin, loadedBefore);
}

TEST(MainWindow, AnEmptyPasswordIsPointedOutAfterLogin) {
    for (const bool withPassword : {false, true}) {
        TestDatabase t;
        if (withPassword) {
            t.exec(QStringLiteral("update gly set mm=? where glymc='admin'"), {HashPassword(QStringLiteral("8888"))});
        }
        TForm1 window(t.ctx());
        window.runLogin = [&t, withPassword] {
            const LoginResult r = Login(t.db(), QStringLiteral("admin"),
                                        withPassword ? QStringLiteral("8888") : QString(), QDateTime::currentDateTime());
            if (!r.outcome) return false;
            ApplyLogin(t.session(), r);
            return true;
        };
        ASSERT_TRUE(window.startSession()) << withPassword;
        auto* status = window.findChild<QLabel*>(QStringLiteral("pageStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), withPassword ? QString()
                                               : QStringLiteral("当前操作员的密码为空，请在【系统维护】→修改密码中设置密码"));
    }
}

TEST(MainWindow, ConsumptionPageOpensTheAddMemberDialogThroughTheShell) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    auto* add = window.pageHost()->hostedPage()->findChild<QPushButton*>(QStringLiteral("addMemberButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    ModalWatcher watcher;
    add->click();
    EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("TFormTJHY")});
}

TEST(MainWindow, StartupTicksAnimateTheTitleExpireCardsAndStop) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into hyczk (hykh,kzt,jzzt,jzrq) values ('1','可用',1,'2000-01-01')"));
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    const char* titles[] = {"星澜会员管理系统  V.6", "星澜会员管理系统   V.6", "星澜会员管理系统    V.6",
                            "星澜会员管理系统   V.6", "星澜会员管理系统  V.6", "星澜会员管理系统 V.6"};
    for (const char* title : titles) {
        window.timerTick();
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(title));
    }
    for (int tick = 7; tick <= 9; ++tick) window.timerTick();
    EXPECT_EQ(t.scalar(QStringLiteral("select kzt from hyczk")).toString(), QStringLiteral("可用"));
    window.timerTick();  // tick 10
    EXPECT_EQ(t.scalar(QStringLiteral("select kzt from hyczk")).toString(), QStringLiteral("不可用"));
    for (int tick = 11; tick <= 12; ++tick) window.timerTick();
    EXPECT_TRUE(window.timerActive());
    window.timerTick();  // tick 13
    EXPECT_FALSE(window.timerActive());
}

namespace {

// A page that shows a page of its own inside itself.
struct NestingPage final : Tmain {
    explicit NestingPage(AppContext& ctx) : Tmain(ctx, nullptr) {}
    Tmain* nestedPage() const override { return inner; }
    void nest(Tmain* page) {
        inner = page;
        page->CreateInPanel(this);
    }
    QPointer<Tmain> inner;
};

}  // namespace

TEST(MainWindow, ReplacingAPageDestroysItAndItsNestedPages) {
    TestDatabase t;
    PageHost host;
    auto* outer = new NestingPage(t.ctx());
    host.host(outer);
    auto* nested = new Tmain(t.ctx(), nullptr);
    outer->nest(nested);
    EXPECT_EQ(host.currentPage(), nested);
    QPointer<Tmain> outerAlive(outer), nestedAlive(nested);

    auto* next = new NestingPage(t.ctx());
    host.host(next);
    EXPECT_TRUE(outerAlive.isNull());
    EXPECT_TRUE(nestedAlive.isNull());
    EXPECT_EQ(host.currentPage(), next);  // nothing nested in it yet
    auto* nextInner = new Tmain(t.ctx(), nullptr);
    next->nest(nextInner);
    EXPECT_EQ(host.currentPage(), nextInner);
    EXPECT_EQ(host.findChildren<Tmain*>().size(), 2);
}

TEST(MainWindow, EscLeavesTheHostedPagesInPlace) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    window.show();
    for (TForm1::Page page : {TForm1::Page::Members, TForm1::Page::Settings}) {
        window.showPage(page);
        Tmain* hosted = window.pageHost()->hostedPage();
        Tmain* current = window.pageHost()->currentPage();
        ASSERT_NE(hosted, current) << "both pages nest one";
        QTest::keyClick(current, Qt::Key_Escape);
        QTest::keyClick(hosted, Qt::Key_Escape);
        EXPECT_TRUE(hosted->isVisible()) << hosted->objectName().toStdString();
        EXPECT_TRUE(current->isVisible()) << current->objectName().toStdString();
        EXPECT_EQ(window.pageHost()->currentPage(), current);
    }
}

namespace {

// The title the windowing system shows, as the platform plugins build it.
struct ShownTitle : QPlatformWindow {
    static QString of(const QString& title) { return formatWindowTitle(title, QStringLiteral(" — ")); }
};

}  // namespace

TEST(Application, TitlesAreTheCaptionsAndTheProgramSpeaksChinese) {
    SetUpApplication(*qApp);
    TestDatabase t;
    TForm1 window(t.ctx());
    TFormLogin login(t.ctx());
    for (const QString& title : {window.windowTitle(), login.windowTitle(), QStringLiteral("提示")})
        EXPECT_EQ(ShownTitle::of(title), title);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("星澜会员管理系统 V.6"));

    // Calendars and Qt's own dialogs, whatever LANG says.
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QCalendarWidget().locale().monthName(1), QStringLiteral("一月"));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
}

TEST(MainWindow, CloseAsksAndLogsTheLogoutOnlyOnOk) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    const int loginLines = t.count(QStringLiteral("rz"));

    t.prompter().answer({false});
    QCloseEvent cancelled;
    QCoreApplication::sendEvent(&window, &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("是否关闭本系统？"));
    EXPECT_EQ(t.count(QStringLiteral("rz")), loginLines);

    t.prompter().answer({true});
    QCloseEvent confirmed;
    QCoreApplication::sendEvent(&window, &confirmed);
    EXPECT_TRUE(confirmed.isAccepted());
    EXPECT_EQ(t.count(QStringLiteral("rz"), QStringLiteral("rznr=?"), {QStringLiteral("操作员：admin退出系统")}), 1);
    EXPECT_TRUE(t.session().Permissions.isEmpty());
}

TEST(MainWindow, TwoHandOversLeaveTwoLoginLinesAndTheLastOperatorsFlags) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into gly (id,glymc,mm) values ('0002','小李',''),('0003','小王','')"));
    t.exec(QStringLiteral("insert into qx (glyid,zjxf) values ('0003','1')"));
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin"), QStringLiteral("小李"), QStringLiteral("小王")});
    ASSERT_TRUE(window.startSession());

    window.startHandOver();
    window.startHandOver();
    EXPECT_EQ(t.prompter().texts(), QStringList({QStringLiteral("是否要交班？"), QStringLiteral("是否要交班？")}));
    EXPECT_EQ(t.count(QStringLiteral("rz"), QStringLiteral("rznr like '%登录系统'")), 3);
    EXPECT_EQ(window.statusText(), QStringLiteral("操作员：小王"));
    EXPECT_TRUE(t.session().permitted(QStringLiteral("zjxf")));
    EXPECT_FALSE(t.session().permitted(QStringLiteral("zjhy")));

    // Leaving the hand-over login without logging in ends the program.
    bool ended = false;
    window.terminate = [&ended] { ended = true; };
    window.startHandOver();
    EXPECT_TRUE(ended);
}

TEST(MainWindow, LeavingTheMemberPageLeavesNoMemberWindowBehind) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    window.show();  // the settings page shows its first sub-page when it is shown
    window.showPage(TForm1::Page::Members);
    ASSERT_NE(window.pageHost()->currentPage(), nullptr);
    EXPECT_EQ(window.pageHost()->currentPage()->objectName(), QStringLiteral("TFrmHYGL_XG"));
    EXPECT_EQ(window.pageHost()->hostedPage()->objectName(), QStringLiteral("TFrmHYGL"));

    window.showPage(TForm1::Page::Settings);
    EXPECT_EQ(window.pageHost()->hostedPage()->objectName(), QStringLiteral("TFrmXTSZ"));
    for (Tmain* page : window.findChildren<Tmain*>()) {
        EXPECT_FALSE(page->objectName().startsWith(QStringLiteral("TFrmHYGL"))) << page->objectName();
    }
    EXPECT_EQ(window.pageHost()->currentPage()->objectName(), QStringLiteral("TFrmHYKSZ"));
}

TEST(MainWindow, BackupAndRestoreNeedTheirPermissionCompactionNone) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    auto trigger = [&window](const char* name) {
        QAction* action = window.findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(action && action->isEnabled()) << name;
        action->trigger();
    };

    QString opened;
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            modal->close();
        }
    });
    trigger("actRestore");
    EXPECT_EQ(opened, QStringLiteral("数据库恢复"));
    EXPECT_EQ(t.session().BackupMode, QStringLiteral("1"));

    t.session().Permissions[QStringLiteral("sjbfhf")] = QStringLiteral("0");
    trigger("actBackup");
    trigger("actRestore");
    EXPECT_EQ(t.prompter().texts(), QStringList(2, QStringLiteral("对不起，您没有该权限！")));
    trigger("actCompact");
    EXPECT_TRUE(t.prompter().lastText().startsWith(QStringLiteral("数据整理完毕!")));
}

TEST(MainWindow, ShiftReportOpensWithTheOperatorInItsCaption) {
    TestDatabase t;
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    QAction* action = window.findChild<QAction*>(QStringLiteral("actShiftReport"));
    ASSERT_TRUE(action && action->isEnabled());
    QString opened;
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName() + QLatin1Char(' ') + modal->windowTitle();
            modal->close();
        }
    });
    action->trigger();
    EXPECT_EQ(opened, QStringLiteral("TFrmJBTJ 交班统计(当前操作员admin)"));
}

// 钱箱 sends the drawer pulse alone to the receipt printer, for an operator
// who holds the key.
TEST(MainWindow, CashDrawerButtonNeedsItsPermission) {
    TestDatabase t;
    PrinterSettings printer;
    printer.device = t.dir() + QStringLiteral("/receipt.bin");
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), printer));
    TForm1 window(t.ctx());
    scriptLogins(window, t, {QStringLiteral("admin")});
    ASSERT_TRUE(window.startSession());
    QAction* drawer = window.findChild<QAction*>(QStringLiteral("actCashDrawer"));
    ASSERT_TRUE(drawer);
    const auto printed = [&printer] {
        QFile file(printer.device);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    drawer->trigger();
    EXPECT_EQ(printed(), CashDrawerPulse());
    EXPECT_TRUE(t.prompter().shown().isEmpty());

    t.session().Permissions[CashDrawerPermission()] = QStringLiteral("0");
    drawer->trigger();
    EXPECT_EQ(t.prompter().texts(), QStringList{QStringLiteral("对不起，您没有该权限！")});
    EXPECT_EQ(printed(), CashDrawerPulse());

    t.session().Permissions[CashDrawerPermission()] = QStringLiteral("1");
    printer.device = QStringLiteral("/dev/no_such_receipt_printer");
    ASSERT_TRUE(SavePrinterSettings(t.db().appDir(), printer));
    drawer->trigger();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("打印出错，请确认是否正确安装打印机！"));
}
