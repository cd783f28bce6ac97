#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/database_setting.h"

namespace {

// Writes xinglan.ini as a shop would, by hand.
void writeIni(const QTemporaryDir& dir, const QByteArray& text) {
    QFile file(QDir(dir.path()).filePath(DatabaseSettingsFileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

TEST(DatabaseSetting, OptionWinsOverTheIniWhichWinsOverTheFile) {
    const struct {
        const char* name;
        QString option;
        QByteArray ini;  // empty: no xinglan.ini
        QString url;     // empty: Member.dat
    } cases[] = {
        {"neither", {}, {}, {}},
        {"ini without a url", {}, "[database]\n", {}},
        {"ini", {}, "[database]\nurl=postgresql://till@server:5432/shop?sslmode=require\n",
         "postgresql://till@server:5432/shop?sslmode=require"},
        {"option over ini", "postgresql://till@other/shop", "[database]\nurl=postgresql://till@server/shop\n",
         "postgresql://till@other/shop"},
        {"option alone", "host=server dbname=shop user=till", {}, "host=server dbname=shop user=till"},
        {"key=value form in the ini", {}, "[database]\nurl=host=server dbname=shop sslmode=verify-full\n",
         "host=server dbname=shop sslmode=verify-full"},
        {"several hosts", {}, "[database]\nurl=postgresql://till@a:5432,b:5432/shop\n",
         "postgresql://till@a:5432,b:5432/shop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (!c.ini.isEmpty()) writeIni(dir, c.ini);
        QString url = QStringLiteral("left over");
        const Outcome chosen = ChooseServer(c.option, dir.path(), &url);
        EXPECT_TRUE(chosen) << chosen.message().toStdString();
        EXPECT_EQ(url, c.url);
    }
}

// A password in the ini lies in plain text beside the data: refused, and the
// message says where passwords go instead. The option still overrides a bad
// ini: the till can be started while the file is being put right.
TEST(DatabaseSetting, PasswordInTheIniIsRefused) {
    const QByteArray inis[] = {
        "[database]\nurl=postgresql://till:secret@server/shop\n",
        "[database]\nurl=host=server dbname=shop password=secret\n",
        "[database]\nurl=postgresql://till@server/shop\npassword=secret\n",
    };
    for (const QByteArray& ini : inis) {
        SCOPED_TRACE(ini.toStdString());
        QTemporaryDir dir;
        writeIni(dir, ini);
        QString url = QStringLiteral("left over");
        const Outcome chosen = ChooseServer({}, dir.path(), &url);
        ASSERT_FALSE(chosen);
        EXPECT_TRUE(url.isEmpty());
        EXPECT_TRUE(chosen.message().contains(QStringLiteral("xinglan.ini")));
        EXPECT_TRUE(chosen.message().contains(QStringLiteral(".pgpass")));
        EXPECT_FALSE(chosen.message().contains(QStringLiteral("secret")));
        EXPECT_TRUE(ChooseServer(QStringLiteral("postgresql://till@other/shop"), dir.path(), &url));
        EXPECT_EQ(url, QStringLiteral("postgresql://till@other/shop"));
    }
}
