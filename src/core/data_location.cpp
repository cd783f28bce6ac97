#include "core/data_location.h"

#include <QDir>
#include <QFileInfo>

#include "core/data_module.h"

QString ResolveDataDir(const QString& commandLineDir, const QString& environmentDir, const QString& programDir,
                       const QString& userDataDir) {
    QString dir;
    if (!commandLineDir.isEmpty()) {
        dir = commandLineDir;
    } else if (!environmentDir.isEmpty()) {
        dir = environmentDir;
    } else if (QFileInfo::exists(QDir(programDir).filePath(TDataModule5::databaseFileName()))) {
        dir = programDir;
    } else {
        dir = userDataDir;
    }
    return QDir::cleanPath(QDir(dir).absolutePath()) + QLatin1Char('/');
}
