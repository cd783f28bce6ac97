#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/first_start.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "support/scripted_prompter.h"

namespace {

QString memberFile(const QString& dir) {
    return QDir(dir).filePath(TDataModule5::databaseFileName());
}

QFileDevice::Permissions othersAndGroup(const QString& path) {
    return QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

}  // namespace

TEST(FirstStart, NewDataFolderAsksThenHoldsAnOpenableDatabase) {
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("share/xinglan"));
    ScriptedPrompter prompter;
    prompter.answer({true});

    ASSERT_TRUE(OfferNewDatabase(dir, prompter));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].isQuestion);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(prompter.shown()[0].text.contains(QDir::toNativeSeparators(dir)));
    EXPECT_EQ(othersAndGroup(dir), QFileDevice::Permissions());
    TDataModule5 db(dir);
    EXPECT_TRUE(db.open()) << db.lastError().toStdString();
}

TEST(FirstStart, DeclinedQuestionCreatesNothing) {
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("xinglan"));
    ScriptedPrompter prompter;
    prompter.answer({false});

    EXPECT_FALSE(OfferNewDatabase(dir, prompter));
    EXPECT_EQ(prompter.shown().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir));
}

// A folder that is there may be a share whose Member.dat is only missing for
// now: no question, and no empty database put in the shop's place.
TEST(FirstStart, ExistingFolderIsLeftToTheOpen) {
    for (const bool withDatabase : {false, true}) {
        SCOPED_TRACE(withDatabase ? "with Member.dat" : "without Member.dat");
        QTemporaryDir dir;
        if (withDatabase) {
            QFile file(memberFile(dir.path()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("shop data");
        }
        ScriptedPrompter prompter;
        EXPECT_TRUE(OfferNewDatabase(dir.path(), prompter));
        EXPECT_TRUE(prompter.shown().isEmpty());
        EXPECT_EQ(QFileInfo::exists(memberFile(dir.path())), withDatabase);
        if (withDatabase) {
            QFile file(memberFile(dir.path()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("shop data"));
        }
    }
}

TEST(FirstStart, LinkToAnUnmountedShareIsNoFirstStart) {
    QTemporaryDir root;
    const QString link = root.filePath(QStringLiteral("xinglan"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("share/xinglan")), link));
    ScriptedPrompter prompter;

    EXPECT_TRUE(OfferNewDatabase(link, prompter));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("share"))));
}

TEST(FirstStart, FolderThatCannotBeMadeIsReportedAndLeavesNothing) {
    QTemporaryDir root;
    // A plain file where the folder's parent should be.
    QFile blocker(root.filePath(QStringLiteral("home")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString dir = root.filePath(QStringLiteral("home/xinglan"));
    ScriptedPrompter prompter;
    prompter.answer({true});

    EXPECT_FALSE(OfferNewDatabase(dir, prompter));
    EXPECT_EQ(prompter.lastCaption(), QStringLiteral("错误"));
    EXPECT_TRUE(prompter.lastText().contains(QDir::toNativeSeparators(dir)))
        << prompter.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir));
}

// --init-db (and so run.sh) makes the folder as the first start does: its
// owner's only. A folder the shop made itself keeps the rights it was given.
TEST(FirstStart, InitDbMakesTheFolderTheOwnersOnlyAndLeavesAnExistingOne) {
    QTemporaryDir root;
    const QString made = root.filePath(QStringLiteral("share/xinglan"));
    ASSERT_TRUE(CreateDatabase(memberFile(made)));
    EXPECT_EQ(othersAndGroup(made), QFileDevice::Permissions());

    const QString shared = root.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    ASSERT_TRUE(CreateDatabase(memberFile(shared)));
    EXPECT_EQ(othersAndGroup(shared), QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}
