#include "core/data_location.h"

#include <QDir>
#include <QFile>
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

bool MakeDataFolder(const QString& dir) {
    const QFileInfo folder(QDir::cleanPath(QDir(dir).absolutePath()));
    if (folder.isDir()) return true;
    // Made with its rights at once, so it is never readable by others even
    // for a moment.
    return QDir().mkpath(folder.absolutePath()) &&
           QDir().mkdir(folder.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
