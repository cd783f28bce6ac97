/*
 * The shop's main window. The constructor builds the status bar, the page host, the 500 ms timer
 * and every action, but the icons, menus and tool bar are left to completeWindow, which runs once
 * the login dialog is painted or once a session starts. On the first show the login runs through
 * the runLogin seam; a session then hosts the consumption page, starts the timer, the integrity
 * check and the backup schedule. Pages are made anew by createPage on each showPage, replacing the
 * previous one. Closing asks first, writes the logout line and waits for any closing backup.
 */
#include "app/TForm1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "app/TFormLogin.h"
#include "app/application.h"
#include "widgets/Tmain.h"
#include "core/app_context.h"
#include "members/card_expiry.h"
#include "core/data_module.h"
#include "core/integrity_check.h"
#include "core/login.h"
#include "core/permissions.h"
#include "widgets/page_host.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/session.h"
#include "maintenance/TFrmCKRZ.h"
#include "maintenance/TFrmDataBackUp.h"
#include "maintenance/TFrmXGMM.h"
#include "maintenance/auto_backup.h"
#include "members/TFormTJHY.h"
#include "members/TFrmHYGL.h"
#include "points/TFrmDHSP.h"
#include "reminders/TFrmMRTX.h"
#include "reminders/TFrmSJTX.h"
#include "reminders/reminder_evaluation.h"
#include "reports/TFrmHYQKTJ.h"
#include "reports/TFrmJBTJ.h"
#include "reports/TFrmTJBB.h"
#include "sales/TFrmHYXF.h"
#include "sales/receipt_print.h"
#include "settings/TFrmPMCSZ_ADD.h"
#include "settings/TFrmXTSZ.h"
#include "core/shop_settings.h"

namespace {

// The version label moves right and back during the first six ticks.
const int kTitleBlanks[] = {2, 3, 4, 3, 2, 1};

// Calls `then` on the turn of the event loop after the widget's first paint,
// when the whole window is on the screen; not once `context` is gone.
class FirstPaintWatch final : public QObject {
public:
    // Parented to the watched widget, so it is deleted with it. m_context is the single shot's
    // context, so the queued call is dropped if that object is destroyed before the call runs.
    FirstPaintWatch(QWidget* widget, QObject* context, std::function<void()> then)
        : QObject(widget), m_context(context), m_then(std::move(then)) {
        widget->installEventFilter(this);
    }

protected:
    // Only the first paint counts: the filter removes itself so later paints queue nothing.
    // Returning false lets the paint go ahead, and the zero-delay shot runs only after it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, m_context, m_then);
        }
        return false;
    }

private:
    QObject* m_context;
    std::function<void()> m_then;
};

}  // namespace

// runLogin and terminate are set last as defaults; a test may replace either before the window is
// shown.
TForm1::TForm1(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(baseTitle());
    resize(1024, 700);

    m_pageHost = new PageHost(this);
    setCentralWidget(m_pageHost);

    m_operatorLabel = new QLabel(this);
    m_operatorLabel->setObjectName(QStringLiteral("operatorStatus"));
    statusBar()->addWidget(m_operatorLabel, 1);
    m_pageStatus = new QLabel(this);
    m_pageStatus->setObjectName(QStringLiteral("pageStatus"));
    statusBar()->addWidget(m_pageStatus, 3);

    m_backupLabel = new QLabel(this);
    m_backupLabel->setObjectName(QStringLiteral("backupStatus"));
    statusBar()->addPermanentWidget(m_backupLabel);

    // A backup nobody makes is noticed only when it is needed: the status bar
    // says in red when the automatic ones stopped.
    m_autoBackup = new AutoBackupSchedule(ctx.db, ThisTillName(), this);
    // The text also goes into the tool tip, so a label cut short by the status bar can still be
    // read. The style sheet is cleared when warn is false, so the red goes away once backups
    // resume.
    connect(m_autoBackup, &AutoBackupSchedule::healthChanged, this, [this](const BackupHealth& health) {
        m_backupLabel->setText(health.text);
        m_backupLabel->setToolTip(health.text);
        m_backupLabel->setStyleSheet(health.warn ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    });

    // A damaged file can open and show lists for a long time before a read
    // trips over the damage; the check reads it all, beside the operator's work.
    m_integrity = new IntegrityCheck(this);
    // An empty problem means the whole file was read without trouble, and nothing is shown.
    connect(m_integrity, &IntegrityCheck::finished, this, [this](const QString& problem) {
        if (!problem.isEmpty())
            m_ctx.prompter.information(IntegrityCheck::failureMessage(problem), QStringLiteral("错误"));
    });
    // Not started here: startSession resets m_ticks and starts it, so the start-up sequence counts
    // from the login.
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TForm1::timerTick);

    buildActions();

    runLogin = [this] { return defaultRunLogin(); };
    terminate = [] { QApplication::exit(0); };
}

TForm1::~TForm1() = default;

void TForm1::buildActions() {
    // The icons come with the menus and the tool bar (completeWindow).
    auto make = [this](const QString& text, const char* name, QStyle::StandardPixmap icon) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        m_actionIcons.push_back({action, icon});
        return action;
    };
    m_actConsumption = make(QStringLiteral("会员消费"), "actConsumption", QStyle::SP_DialogApplyButton);
    m_actMembers = make(QStringLiteral("会员管理"), "actMembers", QStyle::SP_FileDialogDetailedView);
    m_actReminders = make(QStringLiteral("提醒预约"), "actReminders", QStyle::SP_MessageBoxInformation);
    m_actReports = make(QStringLiteral("统计报表"), "actReports", QStyle::SP_FileDialogContentsView);
    m_actSettings = make(QStringLiteral("系统设置"), "actSettings", QStyle::SP_FileDialogListView);
    m_actShiftReport = make(QStringLiteral("交班统计"), "actShiftReport", QStyle::SP_FileIcon);
    m_actHandOver = make(QStringLiteral("开始交班"), "actHandOver", QStyle::SP_BrowserReload);
    m_actCashDrawer = make(QStringLiteral("钱箱"), "actCashDrawer", QStyle::SP_DialogOpenButton);
    m_actExit = make(QStringLiteral("退出系统"), "actExit", QStyle::SP_DialogCloseButton);
    m_actLog = make(QStringLiteral("查看日志"), "actLog", QStyle::SP_FileDialogInfoView);
    m_actPassword = make(QStringLiteral("修改密码"), "actPassword", QStyle::SP_DialogResetButton);
    m_actBackup = make(QStringLiteral("数据备份"), "actBackup", QStyle::SP_DriveHDIcon);
    m_actRestore = make(QStringLiteral("数据恢复"), "actRestore", QStyle::SP_DialogOpenButton);
    m_actCompact = make(QStringLiteral("数据整理"), "actCompact", QStyle::SP_DialogSaveButton);
    m_actDailyReminder = make(QStringLiteral("每日提醒"), "actDailyReminder", QStyle::SP_MessageBoxInformation);
    m_actAbout = make(QStringLiteral("关于..."), "actAbout", QStyle::SP_MessageBoxQuestion);

    // These four replace the hosted page. The reports, shift report, password and log entries
    // below open modal dialogs that live on the stack until exec returns.
    connect(m_actConsumption, &QAction::triggered, this, [this] { showPage(Page::Consumption); });
    connect(m_actMembers, &QAction::triggered, this, [this] { showPage(Page::Members); });
    connect(m_actReminders, &QAction::triggered, this, [this] { showPage(Page::Reminders); });
    connect(m_actSettings, &QAction::triggered, this, [this] { showPage(Page::Settings); });
    connect(m_actReports, &QAction::triggered, this, [this] {
        TFrmTJBB hub(m_ctx, this);
        hub.exec();
    });
    connect(m_actShiftReport, &QAction::triggered, this, [this] {
        TFrmJBTJ report(m_ctx, this);
        report.setWindowTitle(QStringLiteral("交班统计(当前操作员") + m_ctx.session.CurrentOperator + QStringLiteral(")"));
        report.exec();
    });
    connect(m_actHandOver, &QAction::triggered, this, &TForm1::startHandOver);
    connect(m_actCashDrawer, &QAction::triggered, this, [this] {
        // The drawer opens only when CheckPermission passes.
        if (CheckPermission(m_ctx, CashDrawerPermission())) OpenCashDrawer(m_ctx);
    });
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);
    connect(m_actAbout, &QAction::triggered, this, &TForm1::showAbout);
    connect(m_actDailyReminder, &QAction::triggered, this, &TForm1::showDailyReminders);
    connect(m_actBackup, &QAction::triggered, this, [this] { openBackupWindow(QStringLiteral("0")); });
    connect(m_actRestore, &QAction::triggered, this, [this] { openBackupWindow(QStringLiteral("1")); });
    connect(m_actCompact, &QAction::triggered, this, [this] { TFrmDataBackUp::CompactDatabase(m_ctx); });
    connect(m_actPassword, &QAction::triggered, this, [this] {
        TFrmXGMM(m_ctx, this).exec();
        // Reads the session again after the dialog closes, so a password change shows at once in
        // the empty-password notice.
        updateStatus();
    });
    connect(m_actLog, &QAction::triggered, this, [this] { TFrmCKRZ(m_ctx, this).exec(); });

    // pageAvailable returns true for every page, so these three are always enabled.
    m_actMembers->setEnabled(pageAvailable(Page::Members));
    m_actReminders->setEnabled(pageAvailable(Page::Reminders));
    m_actSettings->setEnabled(pageAvailable(Page::Settings));
}

// Called from the FirstPaintWatch in defaultRunLogin and from startSession; whichever runs second
// returns here at once.
void TForm1::completeWindow() {
    if (m_completed) return;
    m_completed = true;
    SetProgramIcon();
    // The recorded icons are applied only here; clearing the list frees them once set.
    for (const auto& [action, icon] : m_actionIcons) action->setIcon(style()->standardIcon(icon));
    m_actionIcons.clear();
    buildMenus();
    buildToolBar();
}

void TForm1::buildMenus() {
    QMenu* maintenance = menuBar()->addMenu(QStringLiteral("【系统维护】"));
    maintenance->setObjectName(QStringLiteral("menuMaintenance"));
    QMenu* shift = maintenance->addMenu(QStringLiteral("交班管理"));
    shift->addAction(m_actShiftReport);
    shift->addAction(m_actHandOver);
    maintenance->addAction(m_actSettings);
    maintenance->addSeparator();
    maintenance->addAction(m_actLog);
    maintenance->addAction(m_actPassword);
    maintenance->addSeparator();
    maintenance->addAction(m_actBackup);
    maintenance->addAction(m_actRestore);
    maintenance->addAction(m_actCompact);
    // Choosing the menu title itself also shows the settings page.
    connect(maintenance, &QMenu::aboutToShow, this, [this] {
        if (pageAvailable(Page::Settings)) showPage(Page::Settings);
    });

    QMenu* daily = menuBar()->addMenu(QStringLiteral("【日常操作】"));
    daily->setObjectName(QStringLiteral("menuDaily"));
    daily->addAction(m_actConsumption);
    daily->addAction(m_actMembers);
    // A second entry for the reminders page. It copies m_actReminders' enabled state once, at
    // build time; later changes to that action are not copied here.
    QAction* events = daily->addAction(QStringLiteral("事件提醒"));
    events->setObjectName(QStringLiteral("actEvents"));
    events->setEnabled(m_actReminders->isEnabled());
    connect(events, &QAction::triggered, m_actReminders, &QAction::trigger);
    daily->addAction(m_actReports);

    QMenu* help = menuBar()->addMenu(QStringLiteral("【软件帮助】"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(m_actDailyReminder);
    help->addAction(m_actAbout);
}

void TForm1::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    bar->addAction(m_actConsumption);
    bar->addAction(m_actMembers);
    bar->addAction(m_actReminders);
    bar->addAction(m_actReports);
    bar->addAction(m_actSettings);

    auto* shiftButton = new QToolButton(bar);
    shiftButton->setObjectName(QStringLiteral("shiftButton"));
    shiftButton->setText(QStringLiteral("交班管理"));
    shiftButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    shiftButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // InstantPopup opens the menu on any click. The button carries the same two actions as the
    // 交班管理 submenu of the maintenance menu.
    shiftButton->setPopupMode(QToolButton::InstantPopup);
    auto* shiftMenu = new QMenu(shiftButton);
    shiftMenu->addAction(m_actShiftReport);
    shiftMenu->addAction(m_actHandOver);
    shiftButton->setMenu(shiftMenu);
    bar->addWidget(shiftButton);
    bar->addAction(m_actCashDrawer);
    bar->addAction(m_actExit);
}

// Ignores the page and is true for each of the four.
bool TForm1::pageAvailable(Page) const { return true; }

// Each call returns a new page parented to m_pageHost. The final nullptr is reached only for a
// value outside the four enumerators.
Tmain* TForm1::createPage(Page page) {
    switch (page) {
        case Page::Consumption: {
            // The page opens these windows of other folders through the shell.
            ConsumptionPageOpeners openers;
            openers.addMember = [this](QWidget* parent) {
                TFormTJHY dialog(m_ctx, parent);
                dialog.exec();
            };
            openers.addGoods = [this](QWidget* parent) {
                TFrmPMCSZ_ADD dialog(m_ctx, parent);
                dialog.exec();
            };
            openers.memberStatistics = [this](QWidget* parent) {
                TFrmHYQKTJ window(m_ctx, parent);
                window.exec();
            };
            // Passes the member's fields taken from the page, together with the session's
            // CurrentMemberPoints.
            openers.exchange = [this](const ConsumptionMember& m, QWidget* parent) {
                TFrmDHSP dialog(m_ctx, {m.hykh, m.hyxm, m.kmc, m.hyje, m.saleCount, m_ctx.session.CurrentMemberPoints},
                                parent);
                dialog.exec();
            };
            auto* page = new TFrmHYXF(m_ctx, m_pageHost, std::move(openers));
            // m_pageStatus is also written by updateStatus with the empty-password notice, so
            // whichever writes last is what shows.
            connect(page, &TFrmHYXF::statusMessage, m_pageStatus, &QLabel::setText);
            return page;
        }
        case Page::Members:
            return new TFrmHYGL(m_ctx, m_pageHost);
        case Page::Settings:
            return new TFrmXTSZ(m_ctx, m_pageHost);
        case Page::Reminders:
            return new TFrmSJTX(m_ctx, m_pageHost);
    }
    return nullptr;
}

// The old page is cleared before the new one is hosted.
void TForm1::showPage(Page page) {
    if (!pageAvailable(page)) return;
    m_pageHost->clear();
    m_pageHost->host(createPage(page));
}

// The dialog lives on the stack, and the watch, being its child, goes with it on return. At a
// hand-over m_completed is already true, so no watch is made.
bool TForm1::defaultRunLogin() {
    TFormLogin login(m_ctx, this);
    if (!m_completed) {
        // Behind the login dialog, once it is painted: the operator can read
        // it and choose a name meanwhile.
        new FirstPaintWatch(&login, this, [this] { completeWindow(); });
    }
    login.exec();
    return login.LoggedIn();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows, such as a restore after minimising, do not log in again.
    if (!m_firstShow) return;
    m_firstShow = false;
    // Let the window appear first; the login dialog then sits on top of it.
    QTimer::singleShot(0, this, [this] {
        // When the dialog is left without a login, terminate ends the program; by default it calls
        // QApplication::exit(0).
        if (!startSession()) terminate();
    });
}

// completeWindow comes before showPage, so menus and icons are there even if the first paint's
// shot has not run yet. m_ticks is reset so the title animation starts at its first step.
bool TForm1::startSession() {
    if (!runLogin()) return false;
    completeWindow();
    showPage(Page::Consumption);
    m_ticks = 0;
    m_timer->start();
    m_integrity->start(m_ctx.db);
    m_autoBackup->atLogin();
    updateStatus();
    return true;
}

void TForm1::startHandOver() {
    if (!m_ctx.prompter.question(QStringLiteral("是否要交班？"), QStringLiteral("提示"))) return;
    // Only the dialog's own result counts: leaving it ends the program instead of going back to
    // the old session.
    if (!runLogin()) {
        // The previous operator is not restored: no one is logged in.
        terminate();
        return;
    }
    // A till that runs through the night has its first login of a day here.
    m_autoBackup->atLogin();
    updateStatus();
}

// Shows the operator now in the session, which a login or hand-over has just set.
void TForm1::updateStatus() {
    m_operatorLabel->setText(statusText());
    // An empty password left by accident would let anyone at the till in.
    m_pageStatus->setText(m_ctx.session.EmptyPassword
                              ? QStringLiteral("当前操作员的密码为空，请在【系统维护】→修改密码中设置密码")
                              : QString());
}

QString TForm1::statusText() const { return QStringLiteral("操作员：") + m_ctx.session.CurrentOperator; }

bool TForm1::timerActive() const { return m_timer->isActive(); }

// Ticks come every 0.5 s. Ticks 1 to 6 (3 s) set the title with kTitleBlanks[m_ticks - 1] spaces:
// tick 1 gives two, tick 6 gives one, as in baseTitle. Tick 8 (4 s) may open the daily window,
// whose exec runs a nested event loop in which this timer keeps ticking, so tick 10 (5 s) can
// expire cards while it is open. Ticks 7, 9, 11 and 12 do nothing. Tick 13 stops the timer.
void TForm1::timerTick() {
    ++m_ticks;
    if (m_ticks >= 1 && m_ticks <= 6) {
        setWindowTitle(QStringLiteral("星澜会员管理系统") + QString(kTitleBlanks[m_ticks - 1], QLatin1Char(' ')) +
                       QStringLiteral("V.6"));
    } else if (m_ticks == 8) {
        if (LoadReminderSettings(m_ctx.db).dailyWindow) showDailyReminders();
    } else if (m_ticks == 10) {
        ExpireCards(m_ctx.db, QDate::currentDate());
    } else if (m_ticks > 12) {
        m_timer->stop();
    }
}

// Used both by the start-up timer and by the menu. A failed query is reported as a database error,
// and when nothing is due no window appears.
void TForm1::showDailyReminders() {
    const DueReminders due = mrcx(m_ctx.db, QDate::currentDate());
    if (!due.ok) {
        ReportOutcome(m_ctx, Outcome::dbError(due.rows.error()));
        return;
    }
    if (!due.any()) return;
    TFrmMRTX window(m_ctx, due.rows, this);
    window.exec();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // m_closing makes a later close event, such as one after terminate, skip the question, so the
    // logout line is written once. Before the closing backup, permissions are cleared, the timer
    // stopped and the page removed.
    if (!m_closing) {
        if (!m_ctx.prompter.question(QStringLiteral("是否关闭本系统？"), QStringLiteral("提示"))) {
            event->ignore();
            return;
        }
        m_closing = true;
        WriteLog(m_ctx.db, LogoutLogText(m_ctx.session.CurrentOperator), QDateTime::currentDateTime());
        m_ctx.session.Permissions.clear();
        m_timer->stop();
        m_pageHost->clear();
        finishClosingBackup();
    }
    event->accept();
}

void TForm1::finishClosingBackup() {
    // False from atClosing means no closing backup was started, so the program ends at once.
    if (!m_autoBackup->atClosing()) return;
    // The copy finishes before the program ends, so no half-made copy is left;
    // the operator sees why the window stays a moment longer.
    QProgressDialog notice(QStringLiteral("正在自动备份数据，请稍候……"), QString(), 0, 0, this);
    notice.setObjectName(QStringLiteral("closingBackupNotice"));
    notice.setWindowTitle(QStringLiteral("自动备份"));
    notice.setAccessibleName(QStringLiteral("正在自动备份数据"));
    notice.setCancelButton(nullptr);
    notice.setWindowModality(Qt::ApplicationModal);
    notice.setMinimumDuration(0);
    notice.show();
    QEventLoop wait;
    // finished may arrive while another copy is still running; the loop quits only when none is.
    connect(m_autoBackup, &AutoBackupSchedule::finished, &wait, [this, &wait] {
        if (!m_autoBackup->running()) wait.quit();
    });
    // Checked before exec, so a backup that ended before the connection was made does not leave
    // the loop waiting forever. Excluding user input keeps clicks from reaching the closing window
    // meanwhile.
    if (m_autoBackup->running()) wait.exec(QEventLoop::ExcludeUserInputEvents);
}

// Both modes need the sjbfhf permission. The mode is put in the session, where TFrmDataBackUp
// reads which one to run.
void TForm1::openBackupWindow(const QString& mode) {
    if (!CheckPermission(m_ctx, QStringLiteral("sjbfhf"))) return;
    m_ctx.session.BackupMode = mode;
    TFrmDataBackUp window(m_ctx, this);
    window.exec();
    // The restored file is open now, but the pages still show the old one's
    // rows; or a restore left the program without its database.
    if (window.mustEnd()) terminate();
}

void TForm1::showAbout() {
    QDialog about(this);
    about.setObjectName(QStringLiteral("aboutBox"));
    about.setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QVBoxLayout(&about);
    auto* name = new QLabel(QStringLiteral("星澜会员管理系统"), &about);
    QFont font = name->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name);
    // XINGLAN_VERSION is a string macro supplied at build time.
    layout->addWidget(new QLabel(QStringLiteral("版本：V.6 (%1)").arg(QLatin1String(XINGLAN_VERSION)), &about));
    layout->addWidget(new QLabel(QStringLiteral("技术支持：请与您的软件供应商联系。"), &about));
    auto* close = new QPushButton(QStringLiteral("退出(&X)"), &about);
    close->setObjectName(QStringLiteral("aboutExit"));
    connect(close, &QPushButton::clicked, &about, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    about.exec();
}
