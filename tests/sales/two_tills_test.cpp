#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include "sale_fixture.h"

namespace {

const QString kCard = QStringLiteral("8001");
constexpr int kSalesPerTill = 500;

}  // namespace

class TwoTills : public SaleFixture {
protected:
    // On a disk each of the thousand commits waits for its flushes (the file
    // runs with synchronous=FULL), which is all this test would measure; a
    // file in memory takes the same locks. Set before the fixture's database
    // is made.
    static void SetUpTestSuite() {
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) qputenv("TMPDIR", "/dev/shm");
    }
};

// Two processes sell the same goods to the same stored-value member at the
// same time through the real plan and settlement. Every sale is kept with its
// own number and every figure adds up exactly: nothing is lost to a race or
// refused for a conflict the engine should have waited out.
TEST_F(TwoTills, SellingToOneMemberAtOnceLosesNothing) {
    addGoods(QStringLiteral("1001"), QStringLiteral("可乐"), 8.5, 5000);
    addGoods(QStringLiteral("1002"), QStringLiteral("洗发水"), 25.5, 5000);
    addStoredMember(kCard, 100000);
    const double perSale = 8.5 + 2 * 25.5;

    const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
    QProcess tills[2];
    for (int i = 0; i < 2; ++i) {
        QStringList args{t.dir(), names[i], QString::number(kSalesPerTill), kCard, QStringLiteral("2024-03-01")};
        if (t.onServer()) args << t.db().serverUrl();
        tills[i].start(QStringLiteral(XINGLAN_TILL_HELPER), args);
        ASSERT_TRUE(tills[i].waitForStarted()) << tills[i].errorString();
    }
    for (QProcess& till : tills) {
        till.write("go\n");
        till.waitForBytesWritten();  // a QProcess writes from the event loop, which no one runs here
        till.closeWriteChannel();
    }
    QSet<QString> ids;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tills[i].waitForFinished(120000)) << "till " << names[i];
        EXPECT_EQ(tills[i].exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tills[i].exitCode(), 0) << QString::fromUtf8(tills[i].readAllStandardError());
        const QStringList sold = QString::fromUtf8(tills[i].readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(sold.size(), kSalesPerTill) << "till " << names[i];
        for (const QString& id : sold) ids.insert(id);
    }

    // The day's numbers run on without a gap or a number taken twice.
    QSet<QString> expected;
    for (int n = 1; n <= 2 * kSalesPerTill; ++n) expected.insert(QStringLiteral("20240301%1").arg(10000 + n));
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(row(QStringLiteral("select count(*) as n, count(distinct id) as ids from xfxx")),
              QStringLiteral("1000/1000"));
    EXPECT_EQ(row(QStringLiteral("select czy, count(*) as n from xfxx group by czy order by czy")),
              QStringLiteral("A/500 B/500"));
    EXPECT_EQ(t.count(QStringLiteral("xfsp")), 2000);
    // The tills really sold at the same time: their sales alternate in the
    // day's numbering rather than one till's run following the other's.
    const SqlRows order = t.db().OpenSQL(QStringLiteral("select czy from xfxx order by id"));
    int turns = 0;
    for (int r = 1; r < order.size(); ++r) turns += order.values(r) != order.values(r - 1);
    EXPECT_GT(turns, 10);
    EXPECT_EQ(row(QStringLiteral("select id, sl from sp order by id")), QStringLiteral("1001/4000 1002/3000"));
    // The card paid every sale; its balance and the member's totals follow.
    const double spent = 2 * kSalesPerTill * perSale;
    EXPECT_EQ(number(QStringLiteral("select total(czk) as n from xfxx")), spent);
    EXPECT_EQ(row(QStringLiteral("select knje, hyje from hyxx where hykh=?"), {kCard}),
              QStringLiteral("%1/%2").arg(FormatNumber(100000 - spent), FormatNumber(spent)));
    EXPECT_EQ(number(QStringLiteral("select dqje from hyczk where hykh=?"), {kCard}), 100000 - spent);
    // Each sale earned the same points, and the member holds all of them.
    EXPECT_EQ(row(QStringLiteral("select count(distinct sdjf) as kinds, total(sdjf) as points from xfxx")),
              QStringLiteral("1/%1").arg(FormatNumber(number(QStringLiteral("select max(sdjf) as n from xfxx")) *
                                                     2 * kSalesPerTill)));
    EXPECT_EQ(number(QStringLiteral("select hyjf from hyxx where hykh=?"), {kCard}),
              number(QStringLiteral("select total(sdjf) as n from xfxx")));
    EXPECT_GT(number(QStringLiteral("select hyjf from hyxx where hykh=?"), {kCard}), 0);
}
