#include "app/application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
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

#include "app/TForm1.h"
#include "app/first_start.h"
#include "core/app_context.h"
#include "core/data_location.h"
#include "core/data_module.h"
#include "widgets/message_prompter.h"
#include "core/session.h"
#include "db/schema.h"

namespace {

void setIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("xinglan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(XINGLAN_VERSION));
}

struct Options {
    QString dataDir;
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
    const QCommandLineOption initDb(QStringLiteral("init-db"),
                                    QStringLiteral("在数据文件夹中创建新的 Member.dat 后退出。"));
    parser.addOption(dataDir);
    parser.addOption(initDb);
    parser.process(app);
    return {parser.value(dataDir), parser.isSet(initDb)};
}

QString dataDirFor(const Options& options) {
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return ResolveDataDir(options.dataDir, qEnvironmentVariable("XINGLAN_DATA_DIR"),
                          QCoreApplication::applicationDirPath(), userDir);
}

int initDatabase(const QString& dir) {
    const QString path = dir + TDataModule5::databaseFileName();
    const Outcome made = CreateDatabase(path);
    QTextStream out(made ? stdout : stderr);
    if (!made) {
        out << made.displayText() << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已创建数据库：") << QDir::toNativeSeparators(path) << Qt::endl;
    return 0;
}

bool wantsConsoleOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : {"--init-db", "--help", "-h", "--version", "-v", "--help-all"}) {
            if (std::strcmp(argv[i], flag) == 0) return true;
        }
    }
    return false;
}

}  // namespace

void SetUpApplication(QApplication& app) {
    setIdentity();
    // The menu entry and icon an installed copy brings; a build tree has none.
    QGuiApplication::setDesktopFileName(QStringLiteral("xinglan"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("xinglan")));
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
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

int RunApplication(int argc, char** argv) {
    if (wantsConsoleOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        setIdentity();
        const Options options = parseOptions(app);
        return initDatabase(dataDirFor(options));
    }

    QApplication app(argc, argv);
    SetUpApplication(app);
    const Options options = parseOptions(app);
    const QString dir = dataDirFor(options);
    MessagePrompter prompter;
    if (!OfferNewDatabase(dir, prompter)) return 1;

    TDataModule5 db(dir);
    Outcome ready = db.open() ? UpgradeSchema(db) : Outcome::dbError(db.lastError());
    if (!ready) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QDir::toNativeSeparators(db.databasePath())),
                     qPrintable(ready.message().isEmpty() ? db.lastError() : ready.message()));
        // A refusal with its own reason (a file of a newer program) says it;
        // everything else is the program's usual words.
        const QString text = ready.kind() == Outcome::Kind::Invalid ? ready.message()
                                                                    : QStringLiteral("无法链接到数据库");
        QMessageBox::information(nullptr, QStringLiteral("错误"), text, QMessageBox::Ok);
        return 1;
    }

    Session session;
    session.AppDir = db.appDir();
    AppContext ctx{db, session, prompter};

    TForm1 window(ctx);
    // Fill the screen even where no window manager honours "maximised".
    if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
