#include "app/upgrade_window.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "core/data_module.h"

namespace {

// A second connection to the database db has open.
std::unique_ptr<TDataModule5> sameDatabase(const TDataModule5& db) {
    if (!db.isServer()) return std::make_unique<TDataModule5>(db.appDir(), QFileInfo(db.databasePath()).fileName());
    auto server = std::make_unique<TDataModule5>(db.appDir());
    server->setServer(db.serverUrl());
    return server;
}

}  // namespace

Outcome UpgradeShowingProgress(TDataModule5& db, const UpgradeProgress& shown) {
    QWidget window(nullptr, Qt::SplashScreen);
    window.setObjectName(QStringLiteral("upgradingNotice"));
    window.setWindowTitle(QStringLiteral("正在升级数据库"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 20, 24, 20);
    auto* notice = new QLabel(QStringLiteral("正在升级数据库，请稍候……"), &window);
    auto* step = new QLabel(&window);
    step->setObjectName(QStringLiteral("upgradeStep"));
    auto* bar = new QProgressBar(&window);
    bar->setObjectName(QStringLiteral("upgradeProgress"));
    bar->setAccessibleName(QStringLiteral("升级进度"));
    bar->setRange(0, 0);
    bar->setMinimumWidth(320);
    layout->addWidget(notice);
    layout->addWidget(step);
    layout->addWidget(bar);
    window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();

    QPointer<QProgressBar> shownBar(bar);
    QPointer<QLabel> shownStep(step);
    Outcome outcome = Outcome::ok();
    QThread* thread = QThread::create([&] {
        // A connection belongs to the thread that makes it.
        const std::unique_ptr<TDataModule5> worker = sameDatabase(db);
        if (!worker->open()) {
            outcome = Outcome::dbError(worker->lastError());
            return;
        }
        outcome = UpgradeSchema(*worker, [&](int done, int steps, const QString& what) {
            QMetaObject::invokeMethod(
                bar,
                [=] {
                    if (!shownBar) return;
                    shownBar->setRange(0, steps);
                    shownBar->setValue(done);
                    if (shownStep && !what.isEmpty())
                        shownStep->setText(QStringLiteral("第 %1 步，共 %2 步：%3").arg(done + 1).arg(steps).arg(what));
                    if (shown) shown(done, steps, what);
                },
                Qt::QueuedConnection);
        });
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    return outcome;
}
