#include "app/first_start.h"

#include <QDir>
#include <QFileInfo>

#include "core/data_location.h"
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
    const bool made = MakeDataFolder(dir);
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
