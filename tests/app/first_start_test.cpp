#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>

#include "app/TFrmSCQD.h"
#include "app/first_start.h"
#include "core/data_module.h"
#include "jet_writer.h"
#include "support/jet_samples.h"
#include "db/schema.h"
#include "support/scripted_prompter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

QString memberFile(const QString& dir) {
    return QDir(dir).filePath(TDataModule5::databaseFileName());
}

// Chooses from a script, picks the given old file, and cancels the import
// at the given progress report (never when negative).
class ScriptedAsker final : public FirstStartAsker {
public:
    QList<FirstStartChoice> choices;
    QStringList files;
    int cancelAt = -1;
    QStringList folders;
    int reports = 0;
    int ended = 0;

    FirstStartChoice choose(const QString& folder) override {
        folders << folder;
        return choices.isEmpty() ? FirstStartChoice::Quit : choices.takeFirst();
    }
    QString oldFile() override { return files.isEmpty() ? QString() : files.takeFirst(); }
    bool progress(const ImportStep&) override { return reports++ != cancelAt; }
    void importEnded() override { ++ended; }
    void showSummary(const QString& summary) override { summaries << summary; }
    QStringList summaries;
};

// An old Member.dat with two members and a sale.
QString writeOldShop(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("old/Member.dat"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    jet::Writer writer(path);
    bool written = writer.addTable(QStringLiteral("hyxx"), {{QStringLiteral("id"), jet::Type::Long, 0, true},
                                                            {QStringLiteral("hykh"), jet::Type::Text, 20},
                                                            {QStringLiteral("hyxm"), jet::Type::Text, 20},
                                                            {QStringLiteral("knje"), jet::Type::Currency}});
    written = written && writer.addRow({1, QStringLiteral("A1"), QStringLiteral("张三"), 100.5}) &&
              writer.addRow({2, QStringLiteral("A2"), QStringLiteral("李四"), QVariant()}) &&
              writer.addTable(QStringLiteral("xfxx"), {{QStringLiteral("id"), jet::Type::Text, 20},
                                                      {QStringLiteral("hykh"), jet::Type::Text, 20},
                                                      {QStringLiteral("xfje"), jet::Type::Currency}}) &&
              writer.addRow({QStringLiteral("2012010110001"), QStringLiteral("A1"), 9.9}) && writer.finish();
    EXPECT_TRUE(written) << writer.error().toStdString();
    return path;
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
    ScriptedAsker asker;
    asker.choices = {FirstStartChoice::NewDatabase};

    ASSERT_TRUE(OfferNewDatabase(dir, prompter, asker));
    EXPECT_EQ(asker.folders, QStringList{QDir::toNativeSeparators(dir)});
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(othersAndGroup(dir), QFileDevice::Permissions());
    TDataModule5 db(dir);
    EXPECT_TRUE(db.open()) << db.lastError().toStdString();
}

TEST(FirstStart, QuittingCreatesNothing) {
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("xinglan"));
    ScriptedPrompter prompter;
    ScriptedAsker asker;
    asker.choices = {FirstStartChoice::Quit};

    EXPECT_FALSE(OfferNewDatabase(dir, prompter, asker));
    EXPECT_EQ(asker.folders.size(), 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir));
}

// The old program's file comes over into the new folder; a wrong file and a
// cancelled import leave no folder and offer the choice again; no file
// chosen in the dialog is the choice again too.
TEST(FirstStart, BringsOverTheOldProgramsFile) {
    QTemporaryDir root;
    const QString old = writeOldShop(root.path());
    const QString dir = root.filePath(QStringLiteral("xinglan"));
    ScriptedPrompter prompter;
    ScriptedAsker asker;
    asker.choices = {FirstStartChoice::ImportOld, FirstStartChoice::ImportOld, FirstStartChoice::ImportOld,
                     FirstStartChoice::ImportOld};
    asker.files = {QString(), JetSample(QStringLiteral("nwind.mdb")), old, old};
    asker.cancelAt = 0;

    ASSERT_TRUE(OfferNewDatabase(dir, prompter, asker));
    EXPECT_EQ(asker.folders.size(), 4);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("错误"));
    EXPECT_TRUE(prompter.shown()[0].text.contains(QStringLiteral("没有会员表 hyxx")));
    ASSERT_EQ(asker.summaries.size(), 1);
    EXPECT_TRUE(asker.summaries[0].contains(QStringLiteral("hyxx.knje"))) << asker.summaries[0].toStdString();
    EXPECT_EQ(asker.ended, 3);
    EXPECT_EQ(QFileInfo(dir).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    TDataModule5 db(dir);
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select hyxm from hyxx where hykh='A1'")).scalar().toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select count(*) from xfxx")).scalar().toInt(), 1);
}

// The window: its three buttons, and the progress bar whose 取消 stops the
// import.
TEST(FirstStart, WindowOffersTheChoiceAndCancelsTheImport) {
    for (const char* button : {"newButton", "importButton", "quitButton"}) {
        TFrmSCQD window;
        QTimer::singleShot(0, &window, [&window, button] {
            window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        const FirstStartChoice choice = window.choose(QStringLiteral("/home/shop/xinglan"));
        EXPECT_EQ(int(choice), button[0] == 'n' ? 0 : button[0] == 'i' ? 1 : 2) << button;
        EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("folderText"))->text().contains(QStringLiteral("/home/shop/xinglan")));
    }
    TFrmSCQD window;
    EXPECT_TRUE(window.progress({10, 3000000, QStringLiteral("xfxx"), false}));
    auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("importProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->labelText().contains(QStringLiteral("xfxx")));
    progress->cancel();
    EXPECT_FALSE(window.progress({20, 3000000, QStringLiteral("xfxx"), false}));
    window.importEnded();
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);

    // The summary in a field that scrolls, closed with 确定.
    QString shownText;
    QTimer::singleShot(0, &window, [&window, &shownText] {
        auto* shown = window.findChild<QDialog*>(QStringLiteral("importSummary"));
        ASSERT_NE(shown, nullptr);
        shownText = shown->findChild<QPlainTextEdit*>(QStringLiteral("summaryText"))->toPlainText();
        shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    window.showSummary(QStringLiteral("hyxx  2  2\n导入完成"));
    EXPECT_EQ(shownText, QStringLiteral("hyxx  2  2\n导入完成"));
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
        ScriptedAsker asker;
        EXPECT_TRUE(OfferNewDatabase(dir.path(), prompter, asker));
        EXPECT_TRUE(asker.folders.isEmpty());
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
    ScriptedAsker asker;

    EXPECT_TRUE(OfferNewDatabase(link, prompter, asker));
    EXPECT_TRUE(asker.folders.isEmpty());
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
    ScriptedAsker asker;
    asker.choices = {FirstStartChoice::NewDatabase};

    EXPECT_FALSE(OfferNewDatabase(dir, prompter, asker));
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
