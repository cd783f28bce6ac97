#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/data_module.h"
#include "db/jet_file.h"
#include "db/jet_import.h"
#include "support/jet_samples.h"
#include "support/test_db.h"

namespace {

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Jet files that hold no members are refused with the reason, and nothing is
// written: no data folder, no database; the old file is left as it was.
TEST(JetImport, RefusesJetFilesThatHoldNoMembers) {
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        const QString old = JetSample(QString::fromUtf8(name));
        const QByteArray before = fileHash(old);
        QTemporaryDir dir;
        const QString dataDir = QDir(dir.path()).filePath(QStringLiteral("data"));
        QString summary;
        const Outcome imported = ImportAccessToFile(old, dataDir, {}, &summary);
        EXPECT_FALSE(imported) << name;
        EXPECT_TRUE(imported.message().contains(QStringLiteral("没有会员表 hyxx"))) << imported.message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir)) << name;
        EXPECT_EQ(fileHash(old), before);
    }
}

}  // namespace
