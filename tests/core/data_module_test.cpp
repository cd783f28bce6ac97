/*
 * Tests the database layer: RunSQL and OpenSQL with bound '?' values, how failures are reported,
 * how values map to SQLite storage classes, kept prepared statements, nested Transaction objects,
 * and the checks TDataModule5 makes when it opens a file. Most tests build their own TestDatabase,
 * so no state passes from one test to the next. Tests that look at SQLite's own behaviour or files
 * skip when onServer() is true. The last two tests cover the order ResolveDataDir follows to pick
 * a data folder, and ExpireCards, which sets kzt on the card rows whose expiry test passes for a
 * given day.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "members/card_expiry.h"
#include "core/data_location.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "support/test_db.h"

TEST(DataModule, BoundValuesKeepApostrophesAndColons) {
    TestDatabase t;
    // The name mixes apostrophes, a colon-prefixed word, the colons of a time and SQL text. Bound
    // as a value, it must come back unchanged, so none of it is read as a named parameter or as
    // SQL.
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
    // A column that does not exist makes RunSQL return false, and lastError carries the engine's
    // message, which names the column. The row count taken before shows that nothing was added.
    EXPECT_FALSE(t.db().RunSQL(QStringLiteral("insert into rz (nosuchcolumn) values (?)"), {1}));
    EXPECT_TRUE(t.db().lastError().contains(QStringLiteral("nosuchcolumn"))) << t.db().lastError();
    EXPECT_EQ(t.count(QStringLiteral("rz")), before);

    const SqlRows rows = t.db().OpenSQL(QStringLiteral("select * from nosuchtable"));
    EXPECT_FALSE(rows.ok());
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(rows.error().contains(QStringLiteral("nosuchtable"))) << rows.error();

    // Too few or too many values never run a statement with a value left over from an earlier call.
    const QString insert = QStringLiteral("insert into rz (rznr,sj) values (?,?)");
    ASSERT_TRUE(t.db().RunSQL(insert, {QStringLiteral("first"), QStringLiteral("admin")}));
    // One value for two placeholders must fail rather than reuse 'admin' from the statement's
    // previous binding. That is why the count grows only by the first insert.
    EXPECT_FALSE(t.db().RunSQL(insert, {QStringLiteral("second")}));
    // Three values for two placeholders are refused in the same way.
    EXPECT_FALSE(t.db().RunSQL(insert, {QStringLiteral("third"), QStringLiteral("admin"), 3}));
    // A placeholder with no value at all also makes OpenSQL fail.
    EXPECT_FALSE(t.db().OpenSQL(QStringLiteral("select * from rz where rznr=?")).ok());
    EXPECT_EQ(t.count(QStringLiteral("rz")), before + 1);
    // Two statements in one string are refused whole: the unchanged count shows that not even the
    // first delete ran.
    EXPECT_FALSE(t.db().RunSQL(QStringLiteral("delete from rz; delete from hyxx")));
    EXPECT_EQ(t.count(QStringLiteral("rz")), before + 1);
}

// What each kind of value is stored as, and what it reads back as.
TEST(DataModule, ValuesAreStoredAndReadByStorageClass) {
    if (onServer()) GTEST_SKIP() << "SQLite's storage classes: typeof() of an untyped column";
    TestDatabase t;
    t.exec(QStringLiteral("create table v (n integer primary key, x)"));
    // Each case pairs a bound value with the typeof() it must be stored as and the QVariant it
    // must read back as. A null readBack means SQL NULL. An empty QString stays text, while a null
    // QString or an invalid QDate becomes NULL. A QDateTime is stored as 'yyyy-MM-dd hh:mm:ss'
    // text, and bools are stored as 0 or 1.
    const struct {
        QVariant value;
        const char* storedAs;
        QVariant readBack;
    } cases[] = {
        {QStringLiteral("王小明 O'Brien"), "text", QStringLiteral("王小明 O'Brien")},
        {QString(QLatin1String("")), "text", QString(QLatin1String(""))},
        {QString(), "null", QVariant()},
        {QVariant(), "null", QVariant()},
        {QDate(2026, 12, 12), "text", QStringLiteral("2026-12-12")},
        {QDate(), "null", QVariant()},
        {QDateTime(QDate(2026, 12, 12), QTime(8, 5, 9)), "text", QStringLiteral("2026-12-12 08:05:09")},
        {true, "integer", qlonglong(1)},
        {false, "integer", qlonglong(0)},
        {42, "integer", qlonglong(42)},
        {qlonglong(1) << 40, "integer", qlonglong(1) << 40},
        {2.5, "real", 2.5},
        {QByteArray("\0\x01\xff", 3), "blob", QByteArray("\0\x01\xff", 3)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(t.db().RunSQL(QStringLiteral("insert into v (x) values (?)"), {c.value}));
        const SqlRows rows =
            t.db().OpenSQL(QStringLiteral("select typeof(x), x from v where n=?"), {t.db().lastInsertId()});
        ASSERT_EQ(rows.size(), 1) << c.storedAs;
        const QVariant read = rows.first().value(1);
        EXPECT_EQ(rows.first().text(QStringLiteral("typeof(x)")), QLatin1String(c.storedAs))
            << c.value.toString();
        if (c.readBack.isNull()) {
            EXPECT_TRUE(read.isNull()) << c.value.toString();
            EXPECT_EQ(rows.first().text(QStringLiteral("x")), QString());
        } else {
            // Type ids are compared as well as values, so the storage class decides the C++ type
            // read back: integer as qlonglong, real as double, text as QString and blob as
            // QByteArray.
            EXPECT_EQ(read.typeId(), c.readBack.typeId()) << c.value.toString();
            EXPECT_EQ(read, c.readBack);
        }
    }
}

// Long results share the texts that repeat down a column; every row still
// reads its own value, whether values repeat, alternate or never repeat.
TEST(DataModule, LongResultsReadEveryValue) {
    TestDatabase t;
    // The columns cover each repeat pattern. few takes 11 distinct values, many differs in every
    // row, day changes every 40 rows, and mixed is NULL on every third row and otherwise cycles
    // through 0 to 4.
    t.exec(QStringLiteral("create table l (n integer primary key, few text, many text, day text, mixed text)"));
    Transaction tx(t.db());
    for (int i = 0; i < 300; ++i) {
        // For example, for i = 85: few is 级别8 (85 % 11), many is 卡00000085 (zero-padded to eight
        // digits), day is 2026-01-03 (85 / 40 = 2 days on), and mixed is "0" (85 % 3 is 1, 85 % 5
        // is 0).
        t.exec(
            QStringLiteral("insert into l (n, few, many, day, mixed) values (?,?,?,?,?)"),
            {i, QStringLiteral("级别%1").arg(i % 11), QStringLiteral("卡%1").arg(i, 8, 10, QLatin1Char('0')),
             QDate(2026, 1, 1).addDays(i / 40), i % 3 == 0 ? QVariant() : QVariant(QString::number(i % 5))});
    }
    ASSERT_TRUE(tx.commit());
    const SqlRows rows = t.db().OpenSQL(QStringLiteral("select * from l order by n"));
    ASSERT_EQ(rows.size(), 300);
    for (int i = 0; i < 300; ++i) {
        // Rows come back in n order, so row(i) must carry exactly the values inserted for n = i.
        const SqlRow row = rows.row(i);
        ASSERT_EQ(row.text(QStringLiteral("few")), QStringLiteral("级别%1").arg(i % 11)) << i;
        ASSERT_EQ(row.text(QStringLiteral("many")), QStringLiteral("卡%1").arg(i, 8, 10, QLatin1Char('0')))
            << i;
        ASSERT_EQ(row.text(QStringLiteral("day")), DateText(QDate(2026, 1, 1).addDays(i / 40))) << i;
        // Null rows must stay null rather than pick up the text of a neighbouring row.
        ASSERT_EQ(row.isNull(QStringLiteral("mixed")), i % 3 == 0) << i;
        if (i % 3) {
            ASSERT_EQ(row.text(QStringLiteral("mixed")), QString::number(i % 5)) << i;
        }
    }
}

TEST(DataModule, ChangedRowsAndInsertIdsAreTheEngines) {
    TestDatabase t;
    for (const char* card : {"a", "b", "c"})
        t.exec(QStringLiteral("insert into tx (hykh) values (?)"), {QString::fromUtf8(card)});
    // After three inserts, lastInsertId must equal the largest id, which is that of the third row.
    EXPECT_EQ(t.db().lastInsertId(), t.scalar(QStringLiteral("select max(id) as n from tx")).toLongLong());
    ASSERT_TRUE(
        t.db().RunSQL(QStringLiteral("update tx set txlx=? where hykh<>?"), {QStringLiteral("x"), "b"}));
    EXPECT_EQ(t.db().rowsAffected(), 2);
    ASSERT_TRUE(t.db().RunSQL(QStringLiteral("delete from tx where hykh=?"), {QStringLiteral("none")}));
    // A delete that matches nothing still succeeds, and rowsAffected gives 0 rather than the
    // previous count.
    EXPECT_EQ(t.db().rowsAffected(), 0);
}

// Statements are kept prepared between calls: a kept "select *" follows a
// column added later, no statement is left running (VACUUM refuses to run
// beside one), and close() really closes the file.
TEST(DataModule, KeptStatementsFollowTheSchemaAndEndWithTheConnection) {
    TestDatabase t;
    t.exec(QStringLiteral("create table k (a integer)"));
    t.exec(QStringLiteral("insert into k (a) values (1), (2)"));
    const QString all = QStringLiteral("select * from k");
    // The same query text is run before and after alter table. The second run must list column b
    // with its default, so the kept statement follows the new schema.
    EXPECT_EQ(t.db().OpenSQL(all).columns(), QStringList{QStringLiteral("a")});
    t.exec(QStringLiteral("alter table k add column b text default 'new'"));
    const SqlRows after = t.db().OpenSQL(all);
    EXPECT_EQ(after.columns(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(after.first().text(QStringLiteral("B")), QStringLiteral("new"));

    EXPECT_FALSE(t.db().RunSQL(QStringLiteral("insert into k (a) values (?)"), {}));  // left unrun
    // VACUUM fails while any statement on the connection is still running. Its success shows that
    // neither the earlier select nor the unrun insert was left active.
    EXPECT_TRUE(t.db().RunSQL(QStringLiteral("vacuum"))) << t.db().lastError();

    // After close(), queries fail rather than reconnect on their own. On SQLite, the absent -wal
    // file shows that the last connection to the file really ended.
    t.db().close();
    EXPECT_FALSE(t.db().isOpen());
    EXPECT_FALSE(t.db().OpenSQL(all).ok());
    // The last connection to a WAL database removes the log as it closes.
    if (!t.onServer()) {
        EXPECT_FALSE(QFile::exists(t.path() + QStringLiteral("-wal")));
    }
    // open() on the same object connects again, and both rows are still there.
    ASSERT_TRUE(t.db().open()) << t.db().lastError();
    EXPECT_EQ(t.db().OpenSQL(all).size(), 2);
}

TEST(DataModule, TransactionRollsBackUnlessCommitted) {
    TestDatabase t;
    {
        Transaction tx(t.db());
        t.exec(QStringLiteral("insert into rz (rznr) values ('a')"));
        // The failing statement returns false but leaves tx open, so the rollback at scope end
        // also covers the earlier insert.
        EXPECT_FALSE(t.db().RunSQL(QStringLiteral("insert into rz (bad) values ('b')")));
        // leaving without commit: the first insert is undone as well
    }
    EXPECT_EQ(t.count(QStringLiteral("rz")), 0);
    {
        // The inner Transaction, destroyed without commit, undoes only its own insert. The outer
        // commit keeps 'kept', and the depth is back to 0 once both objects are gone.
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
    if (onServer()) GTEST_SKIP() << "missing and foreign SQLite files";
    QTemporaryDir dir;
    TDataModule5 missing(dir.path());
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(QFile::exists(missing.databasePath())) << "a missing file must not be created";

    // A Member.dat made of 4096 bytes of 'x' is not an SQLite file, so open() fails and sets
    // lastError.
    QFile junk(dir.filePath(QStringLiteral("Member.dat")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    TDataModule5 notDb(dir.path());
    EXPECT_FALSE(notDb.open());
    EXPECT_FALSE(notDb.lastError().isEmpty());

    QTemporaryDir emptyDir;
    {
        // openNew creates a fresh SQLite file. One that holds only an unrelated table is still
        // refused by open(), so a valid SQLite file alone is not enough.
        TDataModule5 maker(emptyDir.path());
        ASSERT_TRUE(maker.openNew());
        ASSERT_TRUE(maker.RunSQL(QStringLiteral("create table other (x)")));
    }
    TDataModule5 noTables(emptyDir.path());
    EXPECT_FALSE(noTables.open());
}

TEST(DataModule, OnlineProbeCanBeReplacedAndNeverThrows) {
    TestDatabase t;
    // setOnlineProbe replaces the check IsOnline uses. A probe that throws makes IsOnline return
    // false instead of letting the exception reach the caller.
    t.db().setOnlineProbe([] { return false; });
    EXPECT_FALSE(t.db().IsOnline());
    t.db().setOnlineProbe([]() -> bool { throw std::runtime_error("probe failed"); });
    EXPECT_FALSE(t.db().IsOnline());
}

TEST(DataLocation, CommandLineThenEnvironmentThenPortableThenUserFolder) {
    QTemporaryDir program, user;
    const QString cli = program.filePath(QStringLiteral("cli"));
    // Order of preference: the command-line folder beats the environment value, which beats a
    // Member.dat beside the program, which beats the user folder. Every result ends in a slash,
    // and "/env" is used even though it does not exist.
    EXPECT_EQ(ResolveDataDir(cli, QStringLiteral("/env"), program.path(), user.path()),
              cli + QLatin1Char('/'));
    EXPECT_EQ(ResolveDataDir({}, QStringLiteral("/env"), program.path(), user.path()),
              QStringLiteral("/env/"));
    // With no Member.dat in the program folder, the user folder is chosen. Creating an empty one
    // afterwards makes the program folder win.
    EXPECT_EQ(ResolveDataDir({}, {}, program.path(), user.path()), user.path() + QLatin1Char('/'));
    QFile portable(QDir(program.path()).filePath(QStringLiteral("Member.dat")));
    ASSERT_TRUE(portable.open(QIODevice::WriteOnly));
    portable.close();
    EXPECT_EQ(ResolveDataDir({}, {}, program.path(), user.path()), program.path() + QLatin1Char('/'));
}

TEST(CardExpiry, OnlyUsableCardsWithAPastExpiryDate) {
    TestDatabase t;
    // Both card tables get the same six rows, and ExpireCards runs with 2026-12-12 as the day.
    // Only a card that is usable, has jzzt 1 and has a jzrq before that day changes its kzt. A
    // card due that same day, one with jzzt 0, one already unusable, and one with an empty jzrq
    // all keep theirs.
    const struct {
        const char* hykh;
        const char* kzt;
        int jzzt;
        const char* jzrq;
        const char* expected;
    } cases[] = {
        {"past", "可用", 1, "2026-12-11", "不可用"},      {"today", "可用", 1, "2026-12-12", "可用"},
        {"future", "可用", 1, "2027-01-01", "可用"},      {"noexpiry", "可用", 0, "2020-01-01", "可用"},
        {"already", "不可用", 1, "2020-01-01", "不可用"}, {"empty", "可用", 1, "", "可用"},
    };
    for (const auto& c : cases) {
        for (const char* table : {"hyczk", "hyzkk"}) {
            t.exec(QStringLiteral("insert into %1 (hykh,kzt,jzzt,jzrq) values (?,?,?,?)")
                       .arg(QLatin1String(table)),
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
