#include "app/first_start.h"

#include <QDir>
#include <QFileInfo>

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
