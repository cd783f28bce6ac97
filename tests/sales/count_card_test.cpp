/*
 * Exercises recording of count-card uses and the correction and reprint of stored sales, against
 * the SaleFixture test database. CountCard sets up one goods and a count-card member with five
 * uses. It records uses through RecordCountCardUse and reads the card's remaining uses from
 * hyxx.knje and hyczk.dqje together, which must move as one. Its tests check the rows written to
 * xfxx, xfsp and xfrhz, refusals that write nothing, deletion giving uses back, a recheck at
 * recording time against a second connection, and rollback when a line insert fails.
 * SaleCorrection settles a two-line discount sale in SetUp and checks that CorrectSale changes
 * only the note and date, its refusals, and the reprint on the POS byte receipt and the PDF grid
 * receipt.
 */
#include <QPdfWriter>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "core/printer_settings.h"
#include "sale_fixture.h"
#include "sales/count_card_sale.h"
#include "sales/receipt_print.h"
#include "sales/sale_correction.h"

namespace {

// Card number of the count-card member that every CountCard test starts with; use() and uses()
// default to it.
const QString kCard = QStringLiteral("7001");

}  // namespace

class CountCard : public SaleFixture {
protected:
    void SetUp() override {
        SaleFixture::SetUp();
        // The checks below show price 30 and stock 10, since the other sale leaves 9; the last
        // argument is the goods' own rate, which the count-card line takes as its dzl.
        addGoods(QStringLiteral("9001"), QStringLiteral("洗剪吹"), 30, 10, 1);
        // Five uses on the card, so uses() reads 5/5 before any use.
        addCountMember(kCard, 5);
    }

    // Writes the member row with klx '2' and the card row, both holding the same count in knje and
    // dqje. state goes to hyczk.kzt; the 7002 case shows '不可用' there refused.
    void addCountMember(const QString& card, double uses, const QString& state = QStringLiteral("可用")) {
        t.exec(
            QStringLiteral(
                "insert into hyxx (hykh,hyxm,klx,klxmc,kmc,knje) values (?,'王五','2','计次卡','十次卡',?)"),
            {card, uses});
        t.exec(QStringLiteral("insert into hyczk (hykh,kid,dqje,kzt) values (?,'C1',?,?)"),
               {card, uses, state});
    }

    // Records as operator admin at the fixture time at(1); the note carries surrounding spaces,
    // which the stored bz shows trimmed to '周末'.
    CountCardResult use(qint64 uses, const QString& card = kCard,
                        const QString& spid = QStringLiteral("9001")) {
        return RecordCountCardUse(t.db(), CountCardUse{card, spid, uses, QStringLiteral(" 周末 ")},
                                  QStringLiteral("admin"), at(1));
    }

    // Joins knje and dqje as 'knje/dqje' so each check sees both counts at once; five uses less
    // two reads '3/3'.
    QString uses(const QString& card = kCard) {
        return row(
            QStringLiteral("select a.knje,b.dqje from hyxx a join hyczk b on b.hykh=a.hykh where a.hykh=?"),
            {card});
    }
};

TEST_F(CountCard, UsesComeOffTheCardAndTheSaleIsPricedAtTheGoodsOwnRate) {
    addDiscountMember(QStringLiteral("8001"));
    SaleEntry entry;
    addLine(entry, QStringLiteral("9001"), 1);
    // A discount sale of one 9001 comes first, so the use below takes the day's second number and
    // shares the stock and daily totals with it.
    ASSERT_TRUE(settle(entry, QStringLiteral("8001"), QStringLiteral("30")).outcome);

    const CountCardResult r = use(2);
    ASSERT_TRUE(r.outcome) << r.outcome.displayText();
    EXPECT_EQ(r.saleId, QStringLiteral("2024030110002"));  // the day's numbers run on across card kinds
    // xfje holds the 2 uses taken, the payment columns xj, czk, xyk and djq hold 0, and fdid is
    // the recording moment to the millisecond.
    EXPECT_EQ(row(QStringLiteral(
                      "select hykh,xfje,dzhje,sdjf,xj,czk,xyk,djq,je,xfrq,czy,fdid,bz from xfxx where id=?"),
                  {r.saleId}),
              QStringLiteral("7001/2/-/-/0/0/0/0/-/2024-03-01 10:20:30/admin/20240301102030456/周末"));
    // Priced at the goods' own rate: dj 30 × sl 2 × dzl 1 gives hjje 60, and zhje is the unit
    // price after the rate, 30.
    EXPECT_EQ(row(QStringLiteral("select hykh,spid,dj,sl,hjje,dzl,zhje from xfsp where xfid=?"), {r.saleId}),
              QStringLiteral("7001/9001/30/2/60/1/30"));
    EXPECT_EQ(uses(), QStringLiteral("3/3"));
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='9001'")),
              9);  // only the other sale took stock
    // The use adds to the earlier sale's day totals: sl 1 + 2 = 3 and hjje 30 + 60 = 90.
    EXPECT_EQ(row(QStringLiteral("select rq,sl,hjje from xfrhz where spid='9001'")),
              QStringLiteral("2024-03-01 00:00:00+/3/90"));  // in the day's goods totals with the other sale
    EXPECT_EQ(r.line.sl, 2);
    EXPECT_EQ(r.line.zhje, 30);

    // No member rate enters the line: a goods without a lowest rate prices at 0.
    addGoods(QStringLiteral("9002"), QStringLiteral("护理"), 50, 0, 0.8);
    // 50 × 1 use × 0.8 gives both hjje and zhje 40.
    ASSERT_TRUE(use(1, kCard, QStringLiteral("9002")).outcome);
    EXPECT_EQ(row(QStringLiteral("select dj,sl,hjje,dzl,zhje from xfsp where spid='9002'")),
              QStringLiteral("50/1/40/0.8/40"));
}

TEST_F(CountCard, RefusalsWriteNothing) {
    // A second count card with three uses whose card state is 不可用, for the refused-state case.
    addCountMember(QStringLiteral("7002"), 3, QStringLiteral("不可用"));
    addDiscountMember(QStringLiteral("8001"));
    // Each case goes through CheckCountCardUse alone and through recording, and both must give the
    // same message.
    const struct {
        const char* card;
        const char* spid;
        qint64 uses;
        const char* message;
    } cases[] = {
        {"7001", "", 1, "请选择商品！"},
        {"7001", "9001", 0, "消费次数必须是大于0的整数！"},
        {"7001", "9001", 6, "消费次数超出剩余次数！"},
        {"7777", "9001", 1, "没有找到会员卡号为7777的会员！"},
        {"8001", "9001", 1, "该会员不是计次卡会员，请使用增加会员消费！"},
        {"7002", "9001", 1, "该卡会员不可用，不能消费！"},
        {"7001", "9999", 1, "没有找到编号为9999的商品，请重新选择！"},
    };
    for (const auto& c : cases) {
        const CountCardUse u{QString::fromLatin1(c.card), QString::fromLatin1(c.spid), c.uses, {}};
        EXPECT_EQ(CheckCountCardUse(t.db(), u).message(), QString::fromUtf8(c.message)) << c.message;
        EXPECT_EQ(use(c.uses, u.cardNo, u.spid).outcome.message(), QString::fromUtf8(c.message)) << c.message;
    }
    // Together with the 5/5 below: the refused recordings left no sale, no line and the card's
    // five uses untouched.
    EXPECT_EQ(t.count(QStringLiteral("xfxx")) + t.count(QStringLiteral("xfsp")), 0);
    EXPECT_EQ(uses(), QStringLiteral("5/5"));

    // Every use left may go, down to 0.
    ASSERT_TRUE(use(5).outcome);
    // Taking exactly the five left is allowed where six was refused, so both counts may reach 0.
    EXPECT_EQ(uses(), QStringLiteral("0/0"));
}

// Deleting a use gives back the uses it took, its line and its commissions,
// whether or not it was recorded with what it did.
TEST_F(CountCard, DeletingAUseGivesBackItsUses) {
    const CountCardResult r = use(2);
    ASSERT_TRUE(r.outcome);
    // A commission booked on the use's sale, which deleting the sale must remove with it.
    t.exec(QStringLiteral("insert into ygtc (yg,xsid,spid,tcje) values (1,?,'9001',5)"), {r.saleId});
    // A sale row alone, with no xfsp line, taking 1 use; deleting it must still give that use back
    // from its xfje.
    t.exec(QStringLiteral("insert into xfxx (id,hykh,xfje) values ('2023010110001',?,1)"), {kCard});
    EXPECT_EQ(uses(), QStringLiteral("3/3"));
    ASSERT_TRUE(DeleteSale(t.db(), r.saleId));
    ASSERT_TRUE(DeleteSale(t.db(), QStringLiteral("2023010110001")));
    // 3 left + 2 from the first sale + 1 from the bare row gives 6, more than the card started
    // with.
    EXPECT_EQ(uses(), QStringLiteral("6/6"));
    // Sales, lines, commissions and xfbd rows are all gone after both deletions.
    EXPECT_EQ(t.count(QStringLiteral("xfxx")) + t.count(QStringLiteral("xfsp")) + t.count(QStringLiteral("ygtc")) +
                  t.count(QStringLiteral("xfbd")),
              0);
    EXPECT_EQ(number(QStringLiteral("select sl from sp where id='9001'")), 10);  // a use never took stock
}

TEST_F(CountCard, TheLastUseIsCheckedAgainAtRecording) {
    // Five uses, every one left, pass the check while the card still holds 5.
    const CountCardUse u{kCard, QStringLiteral("9001"), 5, {}};
    ASSERT_TRUE(CheckCountCardUse(t.db(), u));
    // Spent at another till after the window checked, before it recorded.
    const std::unique_ptr<TDataModule5> otherTill = t.connectAgain();
    ASSERT_TRUE(RecordCountCardUse(*otherTill, CountCardUse{kCard, QStringLiteral("9001"), 1, {}},
                                   QStringLiteral("b"), at(1))
                    .outcome);
    otherTill->close();
    // Recording the five checked earlier must read the card again: 5 against 4 left is refused,
    // the card keeps 4 and only the other till's sale exists.
    EXPECT_EQ(RecordCountCardUse(t.db(), u, QStringLiteral("a"), at(1)).outcome.message(),
              QStringLiteral("消费次数超出剩余次数！"));
    EXPECT_EQ(uses(), QStringLiteral("4/4"));
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 1);
}

TEST_F(CountCard, FailureHalfwayLeavesNoTrace) {
    // Every insert into xfsp fails with 'line refused', so the use fails when its line is written.
    t.refuse(QStringLiteral("insert"), QStringLiteral("xfsp"), QStringLiteral("line refused"));
    const CountCardResult r = use(2);
    // A database failure is reported as DbError with the 数据库操作失败 prefix, apart from the refusal
    // messages.
    EXPECT_EQ(r.outcome.kind(), Outcome::Kind::DbError);
    EXPECT_TRUE(r.outcome.displayText().startsWith(QStringLiteral("数据库操作失败：")))
        << r.outcome.displayText();
    // No sale row, uses untouched and no transaction left open: the whole use was rolled back.
    EXPECT_EQ(t.count(QStringLiteral("xfxx")), 0);
    EXPECT_EQ(uses(), QStringLiteral("5/5"));
    EXPECT_EQ(t.db().transactionDepth(), 0);
}

// A sale of a discount member with two lines, stored at 10:20:30 on 1 March.
class SaleCorrection : public SaleFixture {
protected:
    void SetUp() override {
        SaleFixture::SetUp();
        // At rate 0.9, 2 × 8.5 × 0.9 = 15.3 and 1 × 25.5 × 0.9 = 22.95, together the 38.25
        // settled.
        addGoods(QStringLiteral("1001"), QStringLiteral("可乐"), 8.5, 100);
        addGoods(QStringLiteral("1002"), QStringLiteral("洗发水"), 25.5, 100);
        addDiscountMember(QStringLiteral("8001"), 100);
        SaleEntry entry;
        addLine(entry, QStringLiteral("1001"), 2, QStringLiteral("0.9"));
        addLine(entry, QStringLiteral("1002"), 1, QStringLiteral("0.9"));
        const SaleResult r = settle(entry, QStringLiteral("8001"), QStringLiteral("38.25"));
        ASSERT_TRUE(r.outcome);
        // Kept for correct() and sale(), which work on this sale only.
        id = r.saleId;
    }

    QString sale() { return row(QStringLiteral("select * from xfxx where id=?"), {id}); }
    // Today is fixed at 5 March 2024, so any later date is refused.
    Outcome correct(const QString& note, const QDate& date) {
        return CorrectSale(t.db(), id, note, date, QDate(2024, 3, 5));
    }

    QString id;
};

TEST_F(SaleCorrection, NoteAndDateChangeTheTimeOfDayStays) {
    const QString lines = row(QStringLiteral("select * from xfsp order by spid"));
    const QString member = row(QStringLiteral("select hyjf,hyje from hyxx"));
    const QString before = sale();

    // The note is trimmed when stored; the expected row differs from before only where the old
    // note 'it's paid' stood.
    ASSERT_TRUE(correct(QStringLiteral(" 退了一瓶 "), QDate(2024, 3, 1)));
    QString expected = before;
    expected.replace(QStringLiteral("/it's paid/"), QStringLiteral("/退了一瓶/"));
    EXPECT_EQ(sale(), expected);  // amount, payment, points and the stored moment as they were

    // A new date keeps the stored 10:20:30.
    ASSERT_TRUE(correct(QStringLiteral("退了一瓶"), QDate(2024, 2, 28)));
    EXPECT_EQ(text(QStringLiteral("select xfrq from xfxx")), QStringLiteral("2024-02-28 10:20:30"));
    ASSERT_TRUE(correct(QStringLiteral("退了一瓶"), QDate(2024, 3, 5)));  // today is allowed
    EXPECT_EQ(text(QStringLiteral("select xfrq from xfxx")), QStringLiteral("2024-03-05 10:20:30"));
    // Lines and the member's points and amount stay as they were through all three corrections.
    EXPECT_EQ(row(QStringLiteral("select * from xfsp order by spid")), lines);
    EXPECT_EQ(row(QStringLiteral("select hyjf,hyje from hyxx")), member);
    // The goods totals of a day follow the sale to its new day.
    EXPECT_EQ(row(QStringLiteral("select rq,spid,sl,hjje from xfrhz order by spid")),
              QStringLiteral("2024-03-05 00:00:00+/1001/2/15.3 2024-03-05 00:00:00+/1002/1/22.95"));
}

TEST_F(SaleCorrection, RefusalsChangeNothing) {
    addGoods(QStringLiteral("9001"), QStringLiteral("洗剪吹"), 30, 10, 1);
    // A count-card member (klx '2') with five uses, so that a count-card sale exists to be
    // refused.
    t.exec(QStringLiteral("insert into hyxx (hykh,klx,knje) values ('7001','2',5)"));
    t.exec(QStringLiteral("insert into hyczk (hykh,dqje) values ('7001',5)"));
    const QString countSale =
        RecordCountCardUse(t.db(), CountCardUse{QStringLiteral("7001"), QStringLiteral("9001"), 1, {}},
                           QStringLiteral("admin"), at(1))
            .saleId;
    const QString before = sale();
    // 6 March is after the fixed today of 5 March.
    EXPECT_EQ(correct({}, QDate(2024, 3, 6)).message(), QStringLiteral("消费日期不能晚于今天！"));
    EXPECT_EQ(correct({}, QDate()).message(),
              QStringLiteral("消费日期不是有效的日期，请按 2011-11-10 的格式输入！"));
    EXPECT_EQ(CorrectSale(t.db(), QStringLiteral("1"), {}, QDate(2024, 3, 1), QDate(2024, 3, 5)).message(),
              QStringLiteral("没有找到流水单号为1的消费！"));
    EXPECT_EQ(CorrectSale(t.db(), countSale, {}, QDate(2024, 3, 1), QDate(2024, 3, 5)).message(),
              QStringLiteral("计次卡不能修改消费！"));
    // With the member's card state set to 不可用, correcting the discount sale is refused.
    t.exec(QStringLiteral("update hyzkk set kzt='不可用'"));
    EXPECT_EQ(correct({}, QDate(2024, 3, 1)).message(), QStringLiteral("该卡会员不可用，不能修改消费！"));
    // After all five refusals the discount sale row is unchanged.
    EXPECT_EQ(sale(), before);
}

TEST_F(SaleCorrection, ReprintHoldsBothLinesOnEitherPrinter) {
    // The corrected date becomes the reprint's 出单时间 below.
    ASSERT_TRUE(correct(QStringLiteral("补打"), QDate(2024, 2, 28)));
    // The operator is changed after correcting, so the receipt is seen to take czy from the stored
    // row.
    t.exec(QStringLiteral("update xfxx set czy='小张'"));
    Outcome read = Outcome::ok();
    // read receives the reason when the sale cannot be loaded and is shown if stored is empty.
    const std::optional<RecordedSale> stored = LoadRecordedSale(t.db(), id, &read);
    ASSERT_TRUE(stored) << read.displayText();
    const ReceiptData receipt = ReprintReceipt(*stored);
    PrinterSettings settings;
    settings.title1 = QStringLiteral("星澜超市");

    // GB18030 bytes with CRLF line ends; each goods line holds id, price, unit after rate,
    // quantity and total, such as 1001 8.5 7.65 2 15.3.
    const QString pos = QStringDecoder("GB18030").decode(PosReceiptBytes(receipt, settings));
    for (const QString& expected :
         {QStringLiteral("流水单号：%1\r\n").arg(id), QStringLiteral("会员姓名：张三会员积分：103\r\n"),
          QStringLiteral("可乐\r\n1001 8.5 7.65 2 15.3\r\n洗发水\r\n1002 25.5 22.95 1 22.95\r\n"),
          QStringLiteral("消费2项，合计：38.25元\r\n*"), QStringLiteral("操作员：小张\r\n"),
          QStringLiteral("出单时间：2024-02-28 10:20:30\r\n")})
        EXPECT_TRUE(pos.contains(expected)) << expected << "\n" << pos;
    // A reprint carries no discount or amount-received lines.
    EXPECT_FALSE(pos.contains(QStringLiteral("优惠金额")));
    EXPECT_FALSE(pos.contains(QStringLiteral("实收金额")));

    // The grid receipt goes to a PDF in a temporary directory and is read back as text with
    // pdftotext.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("reprint.pdf"));
    {
        // Scoped so the writer is destroyed and the file finished before pdftotext reads it.
        QPdfWriter writer(pdf);
        RenderGridReceipt(writer, receipt, settings);
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 30 seconds for pdftotext.
    ASSERT_TRUE(text.waitForFinished(30000));
    // Spaces are dropped because layout spacing varies, so the strings below are written without
    // them, as in 2024-02-2810:20:30.
    const QString grid = QString::fromUtf8(text.readAllStandardOutput()).remove(QLatin1Char(' '));
    for (const QString& expected :
         {QStringLiteral("出单时间：2024-02-2810:20:30,操作员：小张"),
          QStringLiteral("流水单号：%1,会员卡号：8001,会员姓名：张三,会员积分：103").arg(id),
          QStringLiteral("消费备注：消费2项，合计：38.25元"), QStringLiteral("可乐"),
          QStringLiteral("洗发水"), QStringLiteral("22.95")})
        EXPECT_TRUE(grid.contains(expected)) << expected << "\n" << grid;
    EXPECT_FALSE(grid.contains(QStringLiteral("优惠金额")));
}
