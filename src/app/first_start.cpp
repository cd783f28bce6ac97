#include "app/first_start.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "core/data_location.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "db/schema.h"

namespace {

// The folder holds members' phone and identity numbers: the owner's only.
Outcome importOld(const QString& dir, const QString& oldFile, FirstStartAsker& asker, bool* cancelled) {
    QString summary;
    const auto progress = [&asker, cancelled](const ImportStep& step) {
        *cancelled = !asker.progress(step);
        return !*cancelled;
    };
    const Outcome imported = ImportAccessToFile(oldFile, dir, progress, &summary);
    asker.importEnded();
    if (imported) asker.showSummary(summary);
    return imported;
}

}  // namespace

bool OfferNewDatabase(const QString& dataDir, Prompter& prompter, FirstStartAsker& asker) {
    const QString dir = QDir::cleanPath(QDir(dataDir).absolutePath());
    // A link whose target is gone (a share not mounted) is a folder set up
    // before, not a first start.
    const QFileInfo folder(dir);
    if (folder.exists() || folder.isSymLink()) return true;
    const QString native = QDir::toNativeSeparators(dir);
    for (;;) {
        const FirstStartChoice choice = asker.choose(native);
        if (choice == FirstStartChoice::Quit) return false;
        QString oldFile;
        if (choice == FirstStartChoice::ImportOld) {
            oldFile = asker.oldFile();
            if (oldFile.isEmpty()) continue;
        }
        bool cancelled = false;
        Outcome made = Outcome::invalid(QStringLiteral("无法创建文件夹：%1").arg(native));
        if (MakeDataFolder(dir)) {
            made = oldFile.isEmpty() ? CreateDatabase(QDir(dir).filePath(TDataModule5::databaseFileName()))
                                     : importOld(dir, oldFile, asker, &cancelled);
        }
        if (made) return true;
        // Leave no empty folder behind, or the next start would take it for
        // a shop whose database went missing.
        QDir().rmdir(dir);
        if (cancelled) continue;
        prompter.information(made.displayText(), QStringLiteral("错误"));
        // A new database that cannot be made here will not be made on a
        // second try either; an old file may be the wrong one.
        if (oldFile.isEmpty()) return false;
    }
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
