#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Backup files as the tests look at them.

inline bool ownerOnly(const QString& path) {
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    return QFileInfo::exists(path) && (QFile::permissions(path) & others) == 0;
}

inline QStringList filesIn(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
}

// A text file named like a backup in folder; its path.
inline QString notADatabase(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("notes.dat"));
    QFile notes(path);
    if (notes.open(QIODevice::WriteOnly)) notes.write(QByteArray("这不是数据库\n").repeated(500));
    return path;
}
