/*
 * Builds a small shop once with GenerateDatabase in a temporary folder and checks it through
 * TDataModule5 the way the program reads it. The checks cover table sizes and the schema version,
 * the card row each member's klx calls for, card figures matching the member, sale rows and day
 * sums agreeing with the counts the generator reports, the sale id numbering and birthday
 * reminders. The GeneratedShop tests share the folder and GeneratorCounts and only read, each
 * opening its own connection in SetUp. A separate test checks that equal options give equal data
 * and that an existing Member.dat is replaced only on request.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/data_module.h"
#include "bench/generator.h"
#include "db/schema.h"

namespace {

// A fixed seed and last day make the shop repeatable, so the date bounds below can be exact: two
// years ending 2011-12-28 begin on 2009-12-29.
GeneratorOptions smallShop() {
    GeneratorOptions options;
    options.members = 200;
    options.sales = 3000;
    options.years = 2;
    options.seed = 7;
    options.lastDay = QDate(2011, 12, 28);
    return options;
}

// A generated shop, opened through the data module as the program opens it.
class GeneratedShop : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every test sees the same database and the same
    // s_counts. The false argument asks not to replace an existing database, and a new temporary
    // folder holds none.
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        const Outcome made = GenerateDatabase(s_dir->path(), smallShop(), false, &s_counts);
        ASSERT_TRUE(made) << made.displayText();
    }
    // Deleting the QTemporaryDir removes the folder and the generated database with it.
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(m_db.open()) << m_db.lastError(); }

    // Runs a query that yields one value and returns it as an integer. SQL comparisons come back
    // as 1 or 0, so the tests also use this for true/false checks. A failed query is reported with
    // its text but does not stop the test.
    qint64 number(const QString& sql) {
        const SqlRows rows = m_db.OpenSQL(sql);
        EXPECT_TRUE(rows.ok()) << rows.error() << sql;
        return rows.scalar().toLongLong();
    }

    static QTemporaryDir* s_dir;
    static GeneratorCounts s_counts;
    // Built from s_dir, so it relies on SetUpTestSuite having run before any fixture object is
    // made.
    TDataModule5 m_db{s_dir->path()};
};

QTemporaryDir* GeneratedShop::s_dir = nullptr;
GeneratorCounts GeneratedShop::s_counts;

TEST_F(GeneratedShop, HasTheRequestedSizeAndTheCurrentSchema) {
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyxx")), 200);
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfxx")), 3000);
    EXPECT_EQ(number(QStringLiteral("pragma user_version")), kSchemaVersion);
    EXPECT_EQ(s_counts.members, 200);
    EXPECT_EQ(s_counts.sales, 3000);
    EXPECT_EQ(s_counts.saleLines, number(QStringLiteral("select count(*) from xfsp")));
    // Each member gets exactly one card kind, so the three counts add up to the member count.
    EXPECT_EQ(s_counts.discountCards + s_counts.storedValueCards + s_counts.countCards, 200);
    // Every kind of card, every kind of row the shop writes.
    EXPECT_GT(s_counts.discountCards, 0);
    EXPECT_GT(s_counts.storedValueCards, 0);
    EXPECT_GT(s_counts.countCards, 0);
    // Each listed table must hold at least one row; the table's name is printed on failure.
    for (const char* table : {"hyjf", "ygtc", "tx", "dhspjl", "sp", "lb", "czk", "zkk", "ygxx", "rz"}) {
        EXPECT_GT(number(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    }
    // The whole period is covered, up to the last day.
    EXPECT_EQ(number(QStringLiteral("select min(substr(xfrq,1,10)) = '2009-12-29' from xfxx")), 1);
    EXPECT_EQ(number(QStringLiteral("select max(substr(xfrq,1,10)) = '2011-12-28' from xfxx")), 1);
}

TEST_F(GeneratedShop, EveryMemberHasExactlyTheCardRowOfItsKind) {
    // klx '0' must have one hyzkk row and no hyczk row, while '1' and '2' have one hyczk row and
    // no hyzkk row. klxmc must be the name that goes with klx. A member breaking any of these is
    // counted once.
    EXPECT_EQ(
        number(QStringLiteral(
            "select count(*) from hyxx h where klx not in ('0','1','2')"
            " or klxmc <> case klx when '0' then '折扣卡' when '1' then '储值卡' else '计次卡' end"
            " or (select count(*) from hyzkk z where z.hykh=h.hykh) <> case klx when '0' then 1 else 0 end"
            " or (select count(*) from hyczk c where c.hykh=h.hykh) <> case klx when '0' then 0 else 1 end")),
        0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyzkk where hykh not in (select hykh from hyxx)")),
              0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyczk where hykh not in (select hykh from hyxx)")),
              0);
    // Count minus distinct count is the number of repeated card numbers.
    EXPECT_EQ(number(QStringLiteral("select count(*) - count(distinct hykh) from hyxx")), 0);
}

TEST_F(GeneratedShop, CardFiguresMirrorTheMember) {
    // Balance (or uses) and, for discount cards, points and total.
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyxx h join hyczk c on c.hykh=h.hykh"
                                    " where h.knje is null or h.knje <> c.dqje")),
              0);
    // Discount-card members keep knje NULL, and their hyjf and hyje equal the card's jf and ljje.
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyxx h join hyzkk z on z.hykh=h.hykh"
                                    " where h.knje is not null or h.hyjf <> z.jf or h.hyje <> z.ljje")),
              0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyxx where knje < 0 or hyjf < 0")), 0);
    // Levels and schemes refer to rows that exist.
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyxx where kmc not in (select kmc from zkk)")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyzkk where kid not in (select id from zkk)")), 0);
    // Count cards hold a count scheme, stored-value cards a money scheme.
    EXPECT_EQ(number(QStringLiteral(
                  "select count(*) from hyczk c join hyxx h on h.hykh=c.hykh"
                  " left join czk k on k.id=c.kid where k.id is null or (h.klx='2') <> (k.yhzlid=3)")),
              0);
}

TEST_F(GeneratedShop, SaleRowsBelongToSalesAndMembers) {
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfsp where xfid not in (select id from xfxx)")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from ygtc where xsid not in (select id from xfxx)")), 0);
    // Every sale has at least one line, so no sale is empty.
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfxx where id not in (select xfid from xfsp)")), 0);
    EXPECT_EQ(
        number(QStringLiteral("select count(*) from xfsp s join xfxx x on x.id=s.xfid where s.hykh<>x.hykh")),
        0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfxx where hykh not in (select hykh from hyxx)")),
              0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfsp where spid not in (select id from sp)")), 0);
    // Points rows exist only for cards that have a hyczk row.
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyjf where hykh not in (select hykh from hyczk)")),
              0);
    // A sale by a discount or stored-value card is paid in full; a count-card
    // sale counts uses and takes no money.
    EXPECT_EQ(
        number(QStringLiteral("select count(*) from xfxx x join hyxx h on h.hykh=x.hykh where h.klx<>'2'"
                              " and abs(xj+czk+xyk+djq-xfje) > 0.005")),
        0);
    // The paid columns of a count-card sale must sum to exactly 0, with sdjf NULL. The check above
    // allows half a cent because the sums are floating point.
    EXPECT_EQ(number(QStringLiteral("select count(*) from xfxx x join hyxx h on h.hykh=x.hykh where h.klx='2'"
                                    " and (xj+czk+xyk+djq <> 0 or sdjf is not null)")),
              0);
}

// The sales are loaded with the day sums' triggers set aside: the sums are
// made once at the end and the triggers are back for later writes.
TEST_F(GeneratedShop, DaySumsHoldEverySaleLine) {
    // The hs column summed over xfrhz must equal the sale lines the generator wrote, so no line is
    // lost or counted twice when the sums are built at the end.
    EXPECT_EQ(number(QStringLiteral("select sum(hs) from xfrhz")), s_counts.saleLines);
    // total() gives 0.0 rather than NULL on an empty table. The money sums are compared within a
    // cent because they are floating sums.
    EXPECT_EQ(number(QStringLiteral("select abs((select total(hjje) from xfrhz) - (select total(hjje) from xfsp)) < 0.01")), 1);
    // Members' sales and lines: every sale and line of the shop has its member.
    EXPECT_EQ(number(QStringLiteral("select sum(hs) from hyxfrhz")), s_counts.sales);
    EXPECT_EQ(number(QStringLiteral("select sum(hs) from hyxfmxrhz")), s_counts.saleLines);
    EXPECT_EQ(number(QStringLiteral("select abs((select total(xfje) from hyxfrhz) - (select total(xfje) from xfxx)) < 0.01")), 1);
    // Takings by payment kind: every sale and recharge.
    EXPECT_EQ(number(QStringLiteral("select sum(hs) from xfskrhz")), s_counts.sales);
    // jfskrhz is checked against the generator's payment count, not its sale count.
    EXPECT_EQ(number(QStringLiteral("select sum(hs) from jfskrhz")), s_counts.payments);
    // Goods sums: 2 tables × 3; members' sales: 2 × 3; members' lines: 3 × 3;
    // takings of sales and of recharges: 1 × 3 each.
    EXPECT_EQ(number(QStringLiteral("select count(*) from sqlite_master where type='trigger' and name like '%rhz%'")), 27);
}

TEST_F(GeneratedShop, SaleIdsFollowTheDaysNumbering) {
    // No sale id is repeated.
    EXPECT_EQ(number(QStringLiteral("select count(*) - count(distinct id) from xfxx")), 0);
    // yyyymmdd of the sale's own day, then 10001, 10002, … without gaps.
    const SqlRows sales = m_db.OpenSQL(QStringLiteral("select id, xfrq from xfxx order by id"));
    ASSERT_TRUE(sales.ok());
    // Eight digits for the day, then five digits not starting with 0.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{8}[1-9][0-9]{4}$"));
    QString day;
    int expected = 0;
    // Ids begin with their day, so ordering by id keeps each day's sales together and the counter
    // restarts at 10001 when the day changes. Two sales on 2010-03-05 must be 2010030510001 and
    // 2010030510002.
    for (const SqlRow row : sales) {
        const QString id = row.text(QStringLiteral("id"));
        ASSERT_TRUE(shape.match(id).hasMatch()) << id;
        // xfrq begins with yyyy-MM-dd; dropping the dashes gives the id's first eight characters.
        const QString saleDay = row.text(QStringLiteral("xfrq")).left(10).remove(QLatin1Char('-'));
        ASSERT_EQ(id.left(8), saleDay) << id;
        expected = saleDay == day ? expected + 1 : 10001;
        day = saleDay;
        ASSERT_EQ(id.mid(8).toInt(), expected) << id;
    }
}

TEST_F(GeneratedShop, EveryMemberHasABirthdayReminder) {
    // Only tx rows with txfs 5 are counted, and each member must have exactly one.
    EXPECT_EQ(number(QStringLiteral("select count(*) from hyxx h where (select count(*) from tx"
                                    " where tx.hykh=h.hykh and txfs=5) <> 1")),
              0);
    // txsj must be the month and day of csrq as MMdd, or '0000' when csrq is NULL. A csrq of
    // 1985-07-14 gives '0714'.
    EXPECT_EQ(
        number(QStringLiteral("select count(*) from tx t join hyxx h on h.hykh=t.hykh where t.txfs=5 and"
                              " t.txsj <> case when h.csrq is null then '0000'"
                              " else substr(h.csrq,6,2)||substr(h.csrq,9,2) end")),
        0);
}

TEST(Generator, SameSeedSameShopAndExistingFileKept) {
    QTemporaryDir first, second;
    GeneratorOptions options = smallShop();
    options.members = 50;
    options.sales = 400;
    ASSERT_TRUE(GenerateDatabase(first.path(), options, false));
    ASSERT_TRUE(GenerateDatabase(second.path(), options, false));
    // The coalesce keeps discount-card members in the digest. With knje NULL the whole
    // concatenation would be NULL, and group_concat would skip it.
    const auto digest = [](const QString& dir) {
        TDataModule5 db(dir);
        EXPECT_TRUE(db.open());
        QStringList parts;
        for (const char* sql :
             {"select group_concat(hykh||hyxm||klx||coalesce(knje,'')||hyjf, ',') from hyxx",
              "select group_concat(id||hykh||xfrq||xfje, ',') from xfxx",
              "select group_concat(xfid||spid||hjje, ',') from xfsp"}) {
            parts << db.OpenSQL(QString::fromLatin1(sql)).scalar().toString();
        }
        return parts.join(QLatin1Char('|'));
    };
    EXPECT_EQ(digest(first.path()), digest(second.path()));

    // An existing database is left alone unless replacing it is asked for.
    const QString path = QDir(first.path()).filePath(QStringLiteral("Member.dat"));
    // The size is kept to show that the refused call leaves the file untouched.
    const qint64 size = QFileInfo(path).size();
    options.members = 20;
    options.sales = 10;
    EXPECT_FALSE(GenerateDatabase(first.path(), options, false));
    EXPECT_EQ(QFileInfo(path).size(), size);
    // With replacing asked for, the 20-member shop takes the old one's place, and no .part file is
    // left behind.
    EXPECT_TRUE(GenerateDatabase(first.path(), options, true));
    TDataModule5 db(first.path());
    ASSERT_TRUE(db.open());
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select count(*) from hyxx")).scalar().toInt(), 20);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

}  // namespace
