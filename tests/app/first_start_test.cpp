#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>

#include "app/first_start.h"
#include "core/data_module.h"
#include "db/schema.h"
#include "support/scripted_prompter.h"

namespace {

QString memberFile(const QString& dir) {
    return QDir(dir).filePath(TDataModule5::databaseFileName());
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
    EXPECT_EQ(QFileInfo(dir).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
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

// A start from the menu shows no terminal: the box itself names the file it
// looked for and why it could not be used.
TEST(DatabaseFailure, TheBoxNamesTheFileAndTheReason) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* text;  // empty: "无法链接到数据库"
        const char* reason;
        QMessageBox::Icon icon;
    } cases[] = {
        {"missing", [](const QString&) {}, "", "找不到数据库文件", QMessageBox::Information},
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         "", "file is not a database", QMessageBox::Information},
        {"newer program",
         [](const QString& path) {
             ASSERT_TRUE(CreateDatabase(path));
             TDataModule5 db(QFileInfo(path).path());
             ASSERT_TRUE(db.open());
             ASSERT_TRUE(db.RunSQL(QStringLiteral("pragma user_version=%1").arg(kSchemaVersion + 1)));
         },
         "数据库文件来自更新版本的程序", "", QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        c.make(memberFile(dir.path()));
        TDataModule5 db(dir.path());
        const Outcome ready = db.open() ? UpgradeSchema(db) : Outcome::dbError(db.lastError());
        ASSERT_FALSE(ready) << c.name;
        const std::unique_ptr<QMessageBox> box = DatabaseFailureBox(db, ready);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("错误")) << c.name;
        EXPECT_EQ(box->icon(), c.icon) << c.name;
        if (*c.text == '\0')
            EXPECT_EQ(box->text(), QStringLiteral("无法链接到数据库")) << c.name;
        else
            EXPECT_TRUE(box->text().startsWith(QString::fromUtf8(c.text))) << c.name << box->text().toStdString();
        EXPECT_TRUE(box->detailedText().contains(QDir::toNativeSeparators(memberFile(dir.path()))))
            << c.name << box->detailedText().toStdString();
        EXPECT_TRUE(box->detailedText().contains(QString::fromUtf8(c.reason))) << c.name << box->detailedText().toStdString();
    }
}
