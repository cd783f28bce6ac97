#pragma once

#include <QMainWindow>
#include <QStyle>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QTimer;
class QToolButton;
class PageHost;
class Tmain;
struct AppContext;

// The main window: menus, tool bar, the page host and the status bar. It
// logs the operator in when first shown, runs the start-up sequence on a
// 500 ms timer, hands the shift over and writes the logout line on closing.
class AutoBackupSchedule;
class IntegrityCheck;

class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    enum class Page { Consumption, Members, Reminders, Settings };

    explicit TForm1(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm1() override;

    PageHost* pageHost() const { return m_pageHost; }

    // Hosts a page in place of the current one.
    void showPage(Page page);
    // Logs in (first showing): hosts the consumption page and starts the timer.
    // Returns false when the login dialog was left without a login.
    bool startSession();
    // 开始交班.
    void startHandOver();
    // 每日提醒: evaluates the reminders and shows the daily window when some are due.
    void showDailyReminders();
    // One tick of the start-up timer.
    void timerTick();
    int tickCount() const { return m_ticks; }
    bool timerActive() const;
    QString statusText() const;
    // The check of the whole file that starts after the login.
    IntegrityCheck* integrityCheck() const { return m_integrity; }
    // The backups made at the first login of a day and at closing.
    AutoBackupSchedule* autoBackup() const { return m_autoBackup; }
    // What the status bar says about them (red when they stopped).
    QLabel* backupStatus() const { return m_backupLabel; }

    // Seams for tests: how the login dialog runs (true when someone logged
    // in), and what ends the program.
    std::function<bool()> runLogin;
    std::function<void()> terminate;

    static QString baseTitle() { return QStringLiteral("星澜会员管理系统 V.6"); }

    // The menus, the tool bar and the icons, the actions' and the program's
    // (the actions themselves exist from the start). The login dialog needs
    // none of them, and the first icon reads the icon theme and loads every
    // image reader, so they are built behind the login dialog once it is
    // painted, or when a session starts, whichever comes first. Later calls
    // do nothing.
    void completeWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void updateStatus();
    void showAbout();
    // 数据备份 ("0") and 数据恢复 ("1").
    void openBackupWindow(const QString& mode);
    bool pageAvailable(Page page) const;
    Tmain* createPage(Page page);
    bool defaultRunLogin();
    // Lets the backup at closing finish, with a notice, before the program ends.
    void finishClosingBackup();

    AppContext& m_ctx;
    PageHost* m_pageHost;
    QLabel* m_operatorLabel;
    QLabel* m_pageStatus;  // what the pages report (a sale stored), or a notice after login
    QTimer* m_timer;
    IntegrityCheck* m_integrity;
    AutoBackupSchedule* m_autoBackup;
    QLabel* m_backupLabel;
    int m_ticks = 0;
    bool m_firstShow = true;
    bool m_completed = false;
    std::vector<std::pair<QAction*, QStyle::StandardPixmap>> m_actionIcons;
    bool m_closing = false;

    QAction* m_actConsumption;
    QAction* m_actMembers;
    QAction* m_actReminders;
    QAction* m_actReports;
    QAction* m_actSettings;
    QAction* m_actShiftReport;
    QAction* m_actHandOver;
    QAction* m_actCashDrawer;
    QAction* m_actExit;
    QAction* m_actLog;
    QAction* m_actPassword;
    QAction* m_actBackup;
    QAction* m_actRestore;
    QAction* m_actCompact;
    QAction* m_actDailyReminder;
    QAction* m_actAbout;
};
