#include "app/first_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "core/data_module.h"
#include "core/prompter.h"
#include "db/schema.h"

bool OfferNewDatabase(const QString& dataDir, Prompter& prompter) {
    const QString dir = QDir::cleanPath(QDir(dataDir).absolutePath());
    // A link whose target is gone (a share not mounted) is a folder set up
    // before, not a first start.
    const QFileInfo folder(dir);
    if (folder.exists() || folder.isSymLink()) return true;
    const QString native = QDir::toNativeSeparators(dir);
    if (!prompter.question(
            QStringLiteral("数据文件夹 %1 还不存在。\n要在这里新建一个数据库吗？").arg(native))) {
        return false;
    }
    // The folder holds members' phone and identity numbers: the owner's only.
    const bool made =
        QDir().mkpath(dir) &&
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const Outcome created = made ? CreateDatabase(QDir(dir).filePath(TDataModule5::databaseFileName()))
                                 : Outcome::invalid(QStringLiteral("无法创建文件夹：%1").arg(native));
    if (!created) {
        // Leave no empty folder behind, or the next start would take it for
        // a shop whose database went missing.
        QDir().rmdir(dir);
        prompter.information(created.displayText(), QStringLiteral("错误"));
        return false;
    }
    return true;
}

std::unique_ptr<QMessageBox> DatabaseFailureBox(const TDataModule5& db, const Outcome& failure,
                                                const QString& serverAddress) {
    const QString reason = failure.message().isEmpty() ? db.lastError() : failure.message();
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("错误"),
                                             QStringLiteral("无法链接到数据库"), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("databaseFailureBox"));
    if (db.isServer()) {
        box->setText(QStringLiteral("无法链接到数据库服务器 %1\n%2").arg(serverAddress, reason));
        return box;
    }
    const QString file = QStringLiteral("数据库文件：") + QDir::toNativeSeparators(db.databasePath());
    if (failure.kind() == Outcome::Kind::Invalid) {
        // Written by a newer program: nothing this one may do with it.
        box->setIcon(QMessageBox::Critical);
        box->setText(failure.message());
        box->setDetailedText(file);
        return box;
    }
    box->setDetailedText(file + QStringLiteral("\n原因：") + reason);
    return box;
}
