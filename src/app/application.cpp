/*
 * Starts the program either as a console command or as the windowed till. Both paths parse the
 * command line, resolve the data folder and choose the server in the same way. The console path
 * copies, creates or imports a database, prints the result and returns 0 or 1 without any window.
 * The windowed path sets up language and translations, offers a first start when there is no
 * server and the folder is missing, opens the database and upgrades it if needed, then shows the
 * main window and runs the event loop.
 */
#include "app/application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "app/TForm1.h"
#include "app/TFrmSCQD.h"
#include "app/database_setting.h"
#include "app/first_start.h"
#include "app/upgrade_window.h"
#include "core/app_context.h"
#include "core/data_location.h"
#include "core/data_module.h"
#include "widgets/message_prompter.h"
#include "core/session.h"
#include "db/jet_import.h"
#include "db/schema.h"
#include "db/server_copy.h"

namespace {

void setIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("xinglan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(XINGLAN_VERSION));
}

// Values as given on the command line; an option that is absent leaves its string empty.
struct Options {
    QString dataDir;
    QString database;  // a server's url; empty: xinglan.ini, else Member.dat
    QString copyTo;
    QString importAccess;  // the old program's Member.dat
    bool initDb = false;
};

// Parses the command line; exits for --help and --version.
Options parseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("星澜会员管理系统 V.6"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("存放 Member.dat 与 printer.ini 的文件夹。"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("使用 PostgreSQL 服务器上的数据库，例如 postgresql://user@host:5432/shop"
                       "（也可写在数据文件夹的 xinglan.ini 中：[database] url=…）。"),
        QStringLiteral("URL"));
    const QCommandLineOption initDb(QStringLiteral("init-db"),
                                    QStringLiteral("在数据文件夹中创建新的 Member.dat（或在 --database 指定的"
                                                   "空数据库中建立数据表）后退出。"));
    const QCommandLineOption copyTo(QStringLiteral("copy-to"),
                                    QStringLiteral("把数据文件夹中的 Member.dat 复制到 PostgreSQL 服务器上的空数据库"
                                                   "后退出。"),
                                    QStringLiteral("URL"));
    const QCommandLineOption importAccess(
        QStringLiteral("import-access"),
        QStringLiteral("把旧程序的 Member.dat（Access 数据库）导入数据文件夹中新建的数据库（或 --database 指定的"
                       "空数据库）后退出。"),
        QStringLiteral("OLD.dat"));
    parser.addOption(dataDir);
    parser.addOption(database);
    parser.addOption(initDb);
    parser.addOption(copyTo);
    parser.addOption(importAccess);
    parser.process(app);
    // The braces fill Options in field order, so this list must follow the order of the struct's
    // members.
    return {parser.value(dataDir), parser.value(database), parser.value(copyTo), parser.value(importAccess),
            parser.isSet(initDb)};
}

// Hands every candidate to ResolveDataDir: the option, the XINGLAN_DATA_DIR environment variable,
// the executable's folder and the user's writable application-data folder.
QString dataDirFor(const Options& options) {
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return ResolveDataDir(options.dataDir, qEnvironmentVariable("XINGLAN_DATA_DIR"),
                          QCoreApplication::applicationDirPath(), userDir);
}

// Prints what a console command did, a failure after the name of the
// database it concerns (when given); the exit code.
int report(const Outcome& done, const QString& doneText, const QString& database = {}) {
    // Outcome tests true on success. A failure for database "D" prints "D：" followed by the
    // reason; without a database only the reason is printed.
    QTextStream out(done ? stdout : stderr);
    if (done) {
        out << doneText << Qt::endl;
    } else {
        out << (database.isEmpty() ? QString() : database + QStringLiteral("：")) << done.displayText() << Qt::endl;
    }
    return done ? 0 : 1;
}

int initDatabase(const QString& dir, const QString& serverUrl) {
    if (!serverUrl.isEmpty()) {
        // The display form of the url is used both in the success line and as the prefix of a
        // failure.
        const QString server = ServerUrlForDisplay(serverUrl);
        return report(InitServerDatabase(serverUrl), QStringLiteral("已创建数据库：") + server, server);
    }
    const QString path = dir + TDataModule5::databaseFileName();
    return report(CreateDatabase(path), QStringLiteral("已创建数据库：") + QDir::toNativeSeparators(path));
}

int copyToServer(const QString& dir, const QString& url) {
    QTextStream out(stdout);
    // Each progress line of the copy is written to standard output as it arrives; a failure goes
    // to standard error.
    const Outcome copied = CopyToServer(dir, url, [&out](const QString& line) { out << line << Qt::endl; });
    if (copied) return 0;
    QTextStream(stderr) << QStringLiteral("复制到 %1 失败：%2").arg(ServerUrlForDisplay(url), copied.displayText())
                        << Qt::endl;
    return 1;
}

// The summary goes to standard output; the tables as they are done to
// standard error, so the summary stays clean for whoever keeps it.
int importAccess(const QString& oldFile, const QString& dir, const QString& url) {
    QTextStream progress(stderr);
    QElapsedTimer clock;
    clock.start();
    // Writes a line only when a table is finished, showing the elapsed seconds with one decimal in
    // a field six wide. It always returns true, so a console import is never cancelled.
    const ImportProgress shown = [&progress, &clock](const ImportStep& step) {
        if (step.tableDone) {
            progress << QStringLiteral("%1 秒  %2：%3 / %4 行")
                            .arg(clock.elapsed() / 1000.0, 6, 'f', 1)
                            .arg(step.table)
                            .arg(step.done)
                            .arg(step.total)
                     << Qt::endl;
        }
        return true;
    };
    QString summary;
    // An empty url imports into a new database in the data folder, otherwise into the server.
    const Outcome imported = url.isEmpty() ? ImportAccessToFile(oldFile, dir, shown, &summary)
                                           : ImportAccessToServer(oldFile, url, shown, &summary);
    if (imported) {
        QTextStream(stdout) << summary << Qt::endl;
        return 0;
    }
    QTextStream(stderr) << QStringLiteral("导入 %1 失败：%2").arg(QDir::toNativeSeparators(oldFile), imported.displayText())
                        << Qt::endl;
    return 1;
}

// The first start's window, built when a first start asks its question.
class FirstStartWindow final : public FirstStartAsker {
public:
    // Every call goes through window(), so a start whose folder already exists never builds the
    // dialog and never reads the icon theme.
    FirstStartChoice choose(const QString& folder) override { return window().choose(folder); }
    QString oldFile() override { return window().oldFile(); }
    bool progress(const ImportStep& step) override { return window().progress(step); }
    void importEnded() override { window().importEnded(); }
    void showSummary(const QString& summary) override { window().showSummary(summary); }

private:
    TFrmSCQD& window() {
        if (!m_window) {
            SetProgramIcon();
            m_window = std::make_unique<TFrmSCQD>();
        }
        return *m_window;
    }
    std::unique_ptr<TFrmSCQD> m_window;
};

// Checks the raw arguments before any application object exists, because the answer decides
// between QCoreApplication and QApplication. A flag matches alone or followed by '=':
// "--copy-to=…" and "--copy-to" match, but "--copy-tox" does not.
bool wantsConsoleOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : {"--init-db", "--copy-to", "--import-access", "--help", "-h", "--version", "-v", "--help-all"}) {
            const std::size_t length = std::strlen(flag);
            if (std::strncmp(argv[i], flag, length) == 0 && (argv[i][length] == '\0' || argv[i][length] == '='))
                return true;
        }
    }
    return false;
}

}  // namespace

void SetUpApplication(QApplication& app) {
    setIdentity();
    // The menu entry an installed copy brings; a build tree has none.
    QGuiApplication::setDesktopFileName(QStringLiteral("xinglan"));
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // The translator is parented to app, so it lives as long as the application; it is deleted
    // here if loading fails.
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        qWarning("qtbase_zh_CN.qm not found in %s: standard dialogs stay untranslated",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        delete translator;
    }
}

void SetProgramIcon() { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("xinglan"))); }

int RunApplication(int argc, char** argv) {
    if (wantsConsoleOnly(argc, argv)) {
        // A console command needs no display, so no QApplication is made.
        QCoreApplication app(argc, argv);
        setIdentity();
        const Options options = parseOptions(app);
        const QString dir = dataDirFor(options);
        // The file of the data folder is the source, whatever xinglan.ini says.
        if (!options.copyTo.isEmpty()) return copyToServer(dir, options.copyTo);
        QString url;
        // A failure of ChooseServer is printed with an empty success text and gives exit code 1.
        const Outcome chosen = ChooseServer(options.database, dir, &url);
        if (!chosen) return report(chosen, {});
        // Help and version have already exited inside parseOptions, so an empty importAccess here
        // means --init-db.
        return options.importAccess.isEmpty() ? initDatabase(dir, url) : importAccess(options.importAccess, dir, url);
    }

    // The font configuration (some dozens of files, read once per process)
    // is read beside the toolkit's own start; the first text waits for it.
    std::thread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    fontConfiguration.join();
    SetUpApplication(app);
    const Options options = parseOptions(app);
    const QString dir = dataDirFor(options);
    MessagePrompter prompter;
    QString url;
    // The failure goes to standard error and into a message box. The icon is set first because
    // that box is the first window.
    if (const Outcome chosen = ChooseServer(options.database, dir, &url); !chosen) {
        std::fprintf(stderr, "%s\n", qPrintable(chosen.message()));
        SetProgramIcon();
        QMessageBox::information(nullptr, QStringLiteral("错误"), chosen.message(), QMessageBox::Ok);
        return 1;
    }
    // A till on a server keeps only its printer settings in the data folder.
    if (url.isEmpty()) {
        // OfferNewDatabase returns true at once when the folder exists. It returns false when the
        // operator quits or a new database cannot be made.
        FirstStartWindow firstStart;
        if (!OfferNewDatabase(dir, prompter, firstStart)) return 1;
    } else if (!MakeDataFolder(dir)) {
        return 1;
    }

    TDataModule5 db(dir);
    if (!url.isEmpty()) db.setServer(url);
    const bool opened = db.open();
    // When the database cannot be opened, its last error becomes the outcome. Otherwise a due
    // upgrade runs with a progress window, and in every other case UpgradeSchema runs without one.
    Outcome ready = !opened                  ? Outcome::dbError(db.lastError())
                    : SchemaUpgradeDue(db) ? UpgradeShowingProgress(db)
                                           : UpgradeSchema(db);
    if (!ready) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QDir::toNativeSeparators(db.databasePath())),
                     qPrintable(ready.message().isEmpty() ? db.lastError() : ready.message()));
        SetProgramIcon();
        DatabaseFailureBox(db, ready, ServerUrlForDisplay(url))->exec();
        return 1;
    }

    Session session;
    session.AppDir = db.appDir();
    // Locals are destroyed in reverse order of declaration, so window goes before ctx, session and
    // db, which all outlive it.
    AppContext ctx{db, session, prompter};

    TForm1 window(ctx);
    // Fill the screen even where no window manager honours "maximised".
    if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
