#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/card_expiry.h"
#include "app/data_location.h"
#include "app/data_module.h"
#include "support/test_db.h"

TEST(DataModule, BoundValuesKeepApostrophesAndColons) {
    TestDatabase t;
    const QString name = QStringLiteral("O'Brien :hykh 12:30:00 '); drop table hyxx; --");
    ASSERT_TRUE(t.db().RunSQL(QStringLiteral("insert into hyxx (hykh,hyxm,bzxx) values (?,?,?)"),
                              {QStringLiteral("A'1"), name, QStringLiteral("at 12:30:00")}));
    const SqlRows rows =
        t.db().OpenSQL(QStringLiteral("select hyxm,bzxx from hyxx where hykh=?"), {QStringLiteral("A'1")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text(QStringLiteral("HYXM")), name);  // names match in any letter case
    EXPECT_EQ(rows.first().text(QStringLiteral("bzxx")), QStringLiteral("at 12:30:00"));
}

TEST(DataModule, FailuresAreReportedAndChangeNothing) {
    TestDatabase t;
    const int before = t.count(QStringLiteral("rz"));
    EXPECT_FALSE(t.db().RunSQL(QStringLiteral("insert into rz (nosuchcolumn) values (?)"), {1}));
    EXPECT_FALSE(t.db().lastError().isEmpty());
    EXPECT_EQ(t.count(QStringLiteral("rz")), before);

    const SqlRows rows = t.db().OpenSQL(QStringLiteral("select * from nosuchtable"));
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(rows.error().isEmpty());
}

TEST(DataModule, TransactionRollsBackUnlessCommitted) {
    TestDatabase t;
    {
        Transaction tx(t.db());
        t.exec(QStringLiteral("insert into rz (rznr) values ('a')"));
        EXPECT_FALSE(t.db().RunSQL(QStringLiteral("insert into rz (bad) values ('b')")));
        // leaving without commit: the first insert is undone as well
    }
    EXPECT_EQ(t.count(QStringLiteral("rz")), 0);
    {
        Transaction outer(t.db());
        t.exec(QStringLiteral("insert into rz (rznr) values ('kept')"));
        {
            Transaction inner(t.db());
            t.exec(QStringLiteral("insert into rz (rznr) values ('dropped')"));
        }
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_EQ(t.count(QStringLiteral("rz")), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("select rznr from rz")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(t.db().transactionDepth(), 0);
}

TEST(DataModule, OpenRefusesWhatIsNoMemberDatabase) {
    QTemporaryDir dir;
    TDataModule5 missing(dir.path());
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(QFile::exists(missing.databasePath())) << "a missing file must not be created";

    QFile junk(dir.filePath(QStringLiteral("Member.dat")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    TDataModule5 notDb(dir.path());
    EXPECT_FALSE(notDb.open());
    EXPECT_FALSE(notDb.lastError().isEmpty());

    QTemporaryDir emptyDir;
    {
        TDataModule5 maker(emptyDir.path());
        ASSERT_TRUE(maker.openNew());
        ASSERT_TRUE(maker.RunSQL(QStringLiteral("create table other (x)")));
    }
    TDataModule5 noTables(emptyDir.path());
    EXPECT_FALSE(noTables.open());
}

TEST(DataModule, OnlineProbeCanBeReplacedAndNeverThrows) {
    TestDatabase t;
    t.db().setOnlineProbe([] { return false; });
    EXPECT_FALSE(t.db().IsOnline());
    t.db().setOnlineProbe([]() -> bool { throw std::runtime_error("probe failed"); });
    EXPECT_FALSE(t.db().IsOnline());
}

TEST(DataLocation, CommandLineThenEnvironmentThenPortableThenUserFolder) {
    QTemporaryDir program, user;
    const QString cli = program.filePath(QStringLiteral("cli"));
    EXPECT_EQ(ResolveDataDir(cli, QStringLiteral("/env"), program.path(), user.path()), cli + QLatin1Char('/'));
    EXPECT_EQ(ResolveDataDir({}, QStringLiteral("/env"), program.path(), user.path()), QStringLiteral("/env/"));
    EXPECT_EQ(ResolveDataDir({}, {}, program.path(), user.path()), user.path() + QLatin1Char('/'));
    QFile portable(QDir(program.path()).filePath(QStringLiteral("Member.dat")));
    ASSERT_TRUE(portable.open(QIODevice::WriteOnly));
    portable.close();
    EXPECT_EQ(ResolveDataDir({}, {}, program.path(), user.path()), program.path() + QLatin1Char('/'));
}

TEST(CardExpiry, OnlyUsableCardsWithAPastExpiryDate) {
    TestDatabase t;
    const struct {
        const char* hykh;
        const char* kzt;
        int jzzt;
        const char* jzrq;
        const char* expected;
    } cases[] = {
        {"past", "可用", 1, "2026-12-11", "不可用"},    {"today", "可用", 1, "2026-12-12", "可用"},
        {"future", "可用", 1, "2027-01-01", "可用"},    {"noexpiry", "可用", 0, "2020-01-01", "可用"},
        {"already", "不可用", 1, "2020-01-01", "不可用"}, {"empty", "可用", 1, "", "可用"},
    };
    for (const auto& c : cases) {
        for (const char* table : {"hyczk", "hyzkk"}) {
            t.exec(QStringLiteral("insert into %1 (hykh,kzt,jzzt,jzrq) values (?,?,?,?)").arg(QLatin1String(table)),
                   {QString::fromUtf8(c.hykh), QString::fromUtf8(c.kzt), c.jzzt, QString::fromUtf8(c.jzrq)});
        }
    }
    ASSERT_TRUE(ExpireCards(t.db(), QDate(2026, 12, 12)));
    for (const auto& c : cases) {
        for (const char* table : {"hyczk", "hyzkk"}) {
            EXPECT_EQ(t.scalar(QStringLiteral("select kzt from %1 where hykh=?").arg(QLatin1String(table)),
                               {QString::fromUtf8(c.hykh)})
                          .toString(),
                      QString::fromUtf8(c.expected))
                << table << " " << c.hykh;
        }
    }
}
