/*
 * Covers gift exchange end to end: choosing lines, saving a selection for a member, changing the
 * pieces of a saved record, deleting it, and the goods edits that meet the stock those actions
 * move. The Shop fixture seeds two members and two gifts and offers readers for points, card
 * points, stock and a whole-state snapshot. Refusals are proven by comparing that snapshot before
 * and after the call. A save debits hyxx.hyjf and, for the discount-card member, hyzkk.jf; it also
 * lowers dhsp.sl and writes one dhspjl record per line. Change and delete move points and stock by
 * the difference, and failures injected with refuse show that each action is undone as a whole.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "points/exchange_goods.h"
#include "points/gift_exchange.h"
#include "support/test_db.h"

namespace {

// A discount-card member (123) and a stored-value member (200), each with
// 100 points; gifts A (30 points, 5 in stock) and B (50 points, 1 in stock).
struct Shop {
    // Each Shop owns a fresh TestDatabase, so every test and every loop iteration starts from the
    // same seed.
    TestDatabase t;
    Shop() {
        t.exec(
            QStringLiteral("insert into hyxx (hykh,hyxm,klx,kmc,hyjf,hyje,knje) values"
                           " ('123','张三','0','金卡',100,900,0), ('200','李四','1','金卡',100,900,150)"));
        t.exec(QStringLiteral("insert into hyzkk (hykh,kid,kzt,jf,ljje) values ('123','02','可用',100,900)"));
        t.exec(
            QStringLiteral("insert into hyczk (hykh,kid,kzt,dqje,ljje) values ('200','02','可用',150,900)"));
        t.exec(
            QStringLiteral("insert into dhsp (id,spmc,dhjf,sl) values ('A','雨伞',30,5), ('B','水杯',50,1)"));
    }
    ExchangeLine choose(const QList<ExchangeLine>& chosen, const char* spid, qint64 pieces,
                        Outcome* outcome) {
        // Expects exactly one gift for the id before building a line from that row.
        const SqlRows gift = SearchExchangeGoods(t.db(), QString::fromLatin1(spid), false);
        EXPECT_EQ(gift.size(), 1);
        ExchangeLine line;
        *outcome = ChooseExchangeLine(t.db(), chosen, gift.first(), pieces, &line);
        return line;
    }
    ExchangeLine choose(const QList<ExchangeLine>& chosen, const char* spid, qint64 pieces) {
        // Overload for choices that must succeed; it prints the outcome text if one does not.
        Outcome outcome = Outcome::ok();
        const ExchangeLine line = choose(chosen, spid, pieces, &outcome);
        EXPECT_TRUE(outcome) << outcome.displayText().toStdString();
        return line;
    }
    Outcome save(const char* hykh, const QList<ExchangeLine>& lines, double* points = nullptr) {
        double ignored = 0;
        // Fixed operator and date let the records be compared verbatim. When the caller passes no
        // points pointer, the remaining points go into a local that is then dropped.
        return SaveExchange(t.db(), QString::fromLatin1(hykh), lines, QStringLiteral("收银员"),
                            QDate(2026, 12, 12), points ? points : &ignored);
    }
    double number(const QString& sql) { return t.scalar(sql).toDouble(); }
    double hyjf(const char* hykh) {
        return number(QStringLiteral("select hyjf from hyxx where hykh='%1'").arg(QLatin1String(hykh)));
    }
    double cardPoints() { return number(QStringLiteral("select jf from hyzkk where hykh='123'")); }
    double stock(const char* id) {
        return number(QStringLiteral("select sl from dhsp where id='%1'").arg(QLatin1String(id)));
    }
    // The newest dhspjl id. The tests call this right after saving a single record.
    qint64 onlyRecord() { return t.scalar(QStringLiteral("select max(id) as id from dhspjl")).toLongLong(); }
    // What every refusal must leave alone.
    QString state() {
        // total() gives 0 instead of null on an empty dhspjl, so snapshots of an empty table still
        // compare equal.
        return t.joined(QStringLiteral("select hykh,hyjf from hyxx order by hykh")) + QLatin1Char('|') +
               t.joined(QStringLiteral("select jf from hyzkk order by hykh")) + QLatin1Char('|') +
               t.joined(QStringLiteral("select id,sl from dhsp order by id")) + QLatin1Char('|') +
               t.joined(QStringLiteral("select count(*) as n, total(sl) as sl, total(dhjf) as jf from dhspjl"));
    }
};

}  // namespace

TEST(GiftExchange, SaveChecksThePointsOfTheWholeSelection) {
    Shop s;
    QList<ExchangeLine> lines;
    lines << s.choose(lines, "A", 1);
    lines << s.choose(lines, "A", 1);
    // A, A and B cost 30+30+50 = 110, more than the 100 points, so the whole save is refused.
    lines << s.choose(lines, "B", 1);
    const QString before = s.state();
    const Outcome refused = s.save("123", lines);
    EXPECT_EQ(refused.message(), QStringLiteral("兑换商品超出现有积分，不能兑换！"));
    EXPECT_EQ(s.state(), before);

    // Without B the selection costs 60. The member is left with 100-60 = 40 in both hyxx and
    // hyzkk, A's stock goes from 5 to 3, and B stays at 1.
    lines.removeLast();
    double points = 0;
    ASSERT_TRUE(s.save("123", lines, &points));
    EXPECT_EQ(points, 40.0);
    EXPECT_EQ(s.hyjf("123"), 40.0);
    EXPECT_EQ(s.cardPoints(), 40.0);
    EXPECT_EQ(s.stock("A"), 3.0);
    EXPECT_EQ(s.stock("B"), 1.0);
    // The same gift chosen twice stays two records, each with its operator.
    EXPECT_EQ(s.t.joined(QStringLiteral("select hykh,spbh,dhrq,sl,dhjf,gly from dhspjl order by id"), QStringLiteral(",")),
              QStringLiteral("123,A,2026-12-12,1,30,收银员|123,A,2026-12-12,1,30,收银员"));
    // MemberExchanges carries the gift name spmc alongside each record.
    const SqlRows shown = MemberExchanges(s.t.db(), QStringLiteral("123"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.first().text("spmc"), QStringLiteral("雨伞"));
}

TEST(GiftExchange, TheStockCoversEveryPieceOfTheSelection) {
    Shop s;
    // Choosing counts the pieces already chosen of the same gift.
    QList<ExchangeLine> lines;
    // B has 1 in stock, so a second B fails because it counts the piece already chosen. A single
    // choice of 6 A exceeds A's stock of 5.
    lines << s.choose(lines, "B", 1);
    Outcome outcome = Outcome::ok();
    s.choose(lines, "B", 1, &outcome);
    EXPECT_EQ(outcome.message(), QStringLiteral("兑换数量大于库存数量，不能兑换！"));
    s.choose(lines, "A", 6, &outcome);
    EXPECT_EQ(outcome.message(), QStringLiteral("兑换数量大于库存数量，不能兑换！"));

    // Saving checks again against the stock as stored then: lines chosen in
    // two dialogs, or stock taken at another till meanwhile.
    s.t.exec(QStringLiteral("update hyxx set hyjf=1000"));
    // These lines bypass choose. Two B lines of 1 each need 2 against B's stock of 1, and two A
    // lines of 3 need 6 against A's stock of 5.
    const QList<QList<ExchangeLine>> refusedSelections = {
        {lines.first(), lines.first()},
        {{"A", "雨伞", 3, 90}, {"A", "雨伞", 3, 90}},
    };
    const QString before = s.state();
    for (const QList<ExchangeLine>& selection : refusedSelections) {
        EXPECT_EQ(s.save("123", selection).message(), QStringLiteral("兑换数量大于库存数量，不能兑换！"));
        EXPECT_EQ(s.state(), before);
    }
    // Z is not in dhsp, member 999 does not exist, and 0 pieces is outside the range 1 to
    // 100000000. All three are refused with nothing changed.
    EXPECT_EQ(s.save("123", {{"Z", "旧礼品", 1, 10}}).message(),
              QStringLiteral("不存在该商品，请添加兑换商品！"));
    EXPECT_EQ(s.save("999", {lines.first()}).message(), QStringLiteral("没有找到该会员，不能兑换！"));
    EXPECT_EQ(s.save("123", {{"A", "雨伞", 0, 0}}).message(),
              QStringLiteral("兑换数目必须是1到100000000之间的数字！"));
    EXPECT_EQ(s.state(), before);
}

TEST(GiftExchange, ChangingThePiecesMovesPointsAndStockByTheDifference) {
    Shop s;
    // The record of 2 A for 60 points leaves 40 points and A's stock at 3.
    ASSERT_TRUE(s.save("123", {{"A", "雨伞", 2, 60}}));
    const qint64 record = s.onlyRecord();
    const struct {
        qint64 pieces;
        double points, stock, recordPoints;
    } steps[] = {
        {3, 10, 2, 90},  // one more piece takes 30 points and one from stock
        {1, 70, 4, 30},  // two fewer give back 60 points and two pieces
        {1, 70, 4, 30},  // unchanged: nothing moves
    };
    for (const auto& step : steps) {
        // Starts at -1 so a call that never writes points would show up.
        double points = -1;
        ASSERT_TRUE(ChangeExchangePieces(s.t.db(), record, step.pieces, &points)) << step.pieces;
        EXPECT_EQ(points, step.points);
        EXPECT_EQ(s.hyjf("123"), step.points);
        EXPECT_EQ(s.cardPoints(), step.points);
        EXPECT_EQ(s.stock("A"), step.stock);
        EXPECT_EQ(s.number(QStringLiteral("select sl from dhspjl")), double(step.pieces));
        EXPECT_EQ(s.number(QStringLiteral("select dhjf from dhspjl")), step.recordPoints);
    }
}

TEST(GiftExchange, ChangeRefusalsLeaveEverythingAsItWas) {
    // A record of 2 pieces for 60 points leaves the member 40.
    const struct {
        const char* setup;
        qint64 pieces;
        const char* message;
    } cases[] = {
        {"", 4, "修改后的积分大于所有积分,不能兑换！"},  // 2 more pieces need 60 points
        {"update dhsp set sl=0 where id='A'", 3, "修改后的兑换商品数目大于现有库存数目,不能兑换！"},
        {"delete from dhsp where id='A'", 3, "不存在该商品，请添加兑换商品！"},
        {"delete from dhsp where id='A'", 1, "不存在该商品，请添加兑换商品！"},
        {"delete from dhspjl", 3, "没有找到要修改的记录，修改没有保存！"},
        {"", 0, "修改数量必须是1到100000000之间的数字！"},
    };
    for (const auto& c : cases) {
        Shop s;
        ASSERT_TRUE(s.save("123", {{"A", "雨伞", 2, 60}}));
        const qint64 record = s.onlyRecord();
        // An empty setup string means no extra statement runs.
        if (*c.setup) s.t.exec(QString::fromLatin1(c.setup));
        const QString before = s.state();
        double points = 0;
        EXPECT_EQ(ChangeExchangePieces(s.t.db(), record, c.pieces, &points).message(),
                  QString::fromUtf8(c.message))
            << c.setup;
        EXPECT_EQ(s.state(), before) << c.setup;
    }
}

TEST(GiftExchange, DeletingReturnsPointsAndPieces) {
    Shop s;
    ASSERT_TRUE(s.save("123", {{"A", "雨伞", 2, 60}}));
    double points = 0;
    ASSERT_TRUE(DeleteExchange(s.t.db(), s.onlyRecord(), &points));
    // Deleting gives back the 60 points (40 to 100) and the 2 pieces (3 to 5), and removes the
    // record. Deleting record 1 again finds nothing.
    EXPECT_EQ(points, 100.0);
    EXPECT_EQ(s.cardPoints(), 100.0);
    EXPECT_EQ(s.stock("A"), 5.0);
    EXPECT_EQ(s.t.count(QStringLiteral("dhspjl")), 0);
    EXPECT_EQ(DeleteExchange(s.t.db(), 1, &points).message(), QStringLiteral("没有找到要删除的记录！"));
}

TEST(GiftExchange, AStoredValueMemberChangesOnlyItsPoints) {
    Shop s;
    // Snapshot of the money columns and both card tables, none of which any step below may change.
    const auto others = [&s] {
        return s.t.joined(QStringLiteral("select hyje,knje from hyxx order by hykh")) + QLatin1Char('|') +
               s.t.joined(QStringLiteral("select dqje,ljje from hyczk order by hykh")) + QLatin1Char('|') +
               s.t.joined(QStringLiteral("select hykh,jf from hyzkk order by hykh"));
    };
    const QString before = others();
    // 3 A cost 90, leaving 10. Changing to 2 returns 30 (giving 40), and deleting returns the
    // other 60 (giving 100). A null points pointer is accepted.
    ASSERT_TRUE(s.save("200", {{"A", "雨伞", 3, 90}}));
    EXPECT_EQ(s.hyjf("200"), 10.0);
    ASSERT_TRUE(ChangeExchangePieces(s.t.db(), s.onlyRecord(), 2, nullptr));
    EXPECT_EQ(s.hyjf("200"), 40.0);
    ASSERT_TRUE(DeleteExchange(s.t.db(), s.onlyRecord(), nullptr));
    EXPECT_EQ(s.hyjf("200"), 100.0);
    EXPECT_EQ(s.hyjf("123"), 100.0);
    EXPECT_EQ(others(), before);
}

// A statement that fails half-way through an action undoes the ones before it.
TEST(GiftExchange, EachActionIsAllOrNothing) {
    const struct {
        // refuse makes the named statement on dhspjl fail with the given text. For inserts, the
        // condition limits the failure to the B line, so the A line of the two-line save has
        // already been inserted and must be undone.
        const char* failure;  // the statement on dhspjl that fails, on the second record only for inserts
        std::function<Outcome(Shop&, qint64)> action;
    } cases[] = {
        {"insert",
         [](Shop& s, qint64) {
             return s.save("123", {{"A", "雨伞", 1, 30}, {"B", "水杯", 1, 40}});
         }},
        {"update", [](Shop& s, qint64 r) { return ChangeExchangePieces(s.t.db(), r, 2, nullptr); }},
        {"delete", [](Shop& s, qint64 r) { return DeleteExchange(s.t.db(), r, nullptr); }},
    };
    for (const auto& c : cases) {
        Shop s;
        // This record exists before refuse is set up, so the update and delete cases have a
        // target.
        ASSERT_TRUE(s.save("123", {{"A", "雨伞", 1, 30}}));
        const QString event = QLatin1String(c.failure);
        s.t.refuse(event, QStringLiteral("dhspjl"), QStringLiteral("磁盘已满"),
                   event == QLatin1String("insert") ? QStringLiteral("new.spbh='B'") : QString());
        const QString before = s.state();
        const Outcome failed = c.action(s, s.onlyRecord());
        // A failure while writing is reported as DbError, with text starting with the
        // database-failure prefix.
        EXPECT_EQ(failed.kind(), Outcome::Kind::DbError) << c.failure;
        EXPECT_TRUE(failed.displayText().startsWith(QStringLiteral("数据库操作失败："))) << c.failure;
        EXPECT_EQ(s.state(), before) << c.failure;
    }
}

// The exchange goods dialog shows the stock; exchanges move it meanwhile.
TEST(GiftExchange, ChangingAGiftKeepsTheStockMovedByExchanges) {
    Shop s;
    // Exchanging 2 moves A's stock from 5 to 3 while the goods dialog still shows 5.
    ASSERT_TRUE(s.save("123", {{"A", "雨伞", 2, 60}}));  // the dialog had shown 5
    // The form leaves stock at the shown 5, so the stock moved by the exchange is kept (3). Only
    // the points change, to 35.
    ASSERT_TRUE(ModifyExchangeGoods(s.t.db(), QStringLiteral("A"), {"A", "折叠雨伞", "5", "35"},
                                    QStringLiteral("5")));
    EXPECT_EQ(s.stock("A"), 3.0);
    EXPECT_EQ(s.number(QStringLiteral("select dhjf from dhsp where id='A'")), 35.0);

    // The form changes stock to 8 while the shown 5 no longer matches the stored 3, so the edit is
    // refused.
    EXPECT_EQ(
        ModifyExchangeGoods(s.t.db(), QStringLiteral("A"), {"A", "雨伞", "8", "35"}, QStringLiteral("5"))
            .message(),
        QStringLiteral("库存数量已被其他操作修改，请重新打开后再修改！"));
    ASSERT_TRUE(
        ModifyExchangeGoods(s.t.db(), QStringLiteral("A"), {"A", "雨伞", "8", "35"}, QStringLiteral("3")));
    EXPECT_EQ(s.stock("A"), 8.0);
}

TEST(GiftExchange, GiftFiguresMustBeSaneAmounts) {
    Shop s;
    const struct {
        ExchangeGoods goods;
        const char* message;
    } cases[] = {
        {{"C", "台灯", "-1", "10"}, "库存数量必须是0到100000000之间的数字！"},
        {{"C", "台灯", "1", "1e300"}, "兑换积分必须是0到100000000之间的数字！"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddExchangeGoods(s.t.db(), c.goods).message(), QString::fromUtf8(c.message));
        EXPECT_EQ(ModifyExchangeGoods(s.t.db(), QStringLiteral("A"), c.goods, QStringLiteral("5")).message(),
                  QString::fromUtf8(c.message));
    }
    // No row was added, and A keeps its stock of 5.
    EXPECT_EQ(s.t.count(QStringLiteral("dhsp")), 2);
    EXPECT_EQ(s.stock("A"), 5.0);
}
