/*
 * Tests the special-goods points feature: prefix search over goods, copying goods into the special
 * list with whole-number points, changing and deleting those copies, and the TFrmJFSZ page driving
 * the same steps through its grids and fields. Each test builds its own TestDatabase and seeds the
 * same four goods with addGoods, so results can be checked by id. The last test checks that the
 * rates dialog opened from the page leaves typed but unsaved fields alone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "points/TFrmJFSZ.h"
#include "points/special_goods.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// Each row of the table is id, name, category, price, short code. The insert lists its columns as
// id,spmc,jm,lbid,dj, so the binding takes g[4] before g[2] and g[3]. The "5%" goods, with an
// empty code, lets the search test tell a literal percent sign from a match-anything search.
void addGoods(TestDatabase& t) {
    // Short codes as the shop keeps them, not always the name's initials.
    const char* goods[][5] = {{"1001", "可乐", "01", "3.5", "KL"},
                              {"1002", "可口饼干", "01", "8", "KKBG"},
                              {"2001", "洗车", "02", "30", "XCFW"},
                              {"5%", "百分", "02", "1", ""}};
    for (const auto& g : goods)
        t.exec(QStringLiteral("insert into sp (id,spmc,jm,lbid,dj) values (?,?,?,?,?)"),
               {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[4]), QString::fromUtf8(g[2]),
                QString::fromUtf8(g[3])});
}

// Collects one text column from every row, keeping the rows' order, so whole result lists can be
// compared at once.
QStringList ids(const SqlRows& rows, const char* column = "id") {
    QStringList out;
    for (const SqlRow r : rows) out << r.text(QLatin1String(column));
    return out;
}

}  // namespace

// In these calls true goes with name text and false with number text. "可" finds both names that
// start with it. "口" finds nothing, although it sits inside 可口饼干, so only the start of the text
// counts. "10" finds 1001 and 1002 but not 2001.
TEST(SpecialGoods, SearchMatchesNameOrNumberFromTheStart) {
    TestDatabase t;
    addGoods(t);
    EXPECT_EQ(ids(SearchGoods(t.db(), QStringLiteral("可"), true)), (QStringList{"1001", "1002"}));
    EXPECT_EQ(ids(SearchGoods(t.db(), QStringLiteral("口"), true)), QStringList{});
    EXPECT_EQ(ids(SearchGoods(t.db(), QStringLiteral("10"), false)), (QStringList{"1001", "1002"}));
    // "5%" finds only its own goods, and a bare "%" finds nothing, so the percent sign is matched
    // as a character.
    EXPECT_EQ(ids(SearchGoods(t.db(), QStringLiteral("5%"), false)), QStringList{"5%"});
    EXPECT_EQ(ids(SearchGoods(t.db(), QStringLiteral("%"), false)), QStringList{});
    // Empty search text returns all four goods rather than none.
    EXPECT_EQ(SearchGoods(t.db(), QString(), false).size(), 4);
}

TEST(SpecialGoods, AddCopiesTheGoodsWithWholePoints) {
    TestDatabase t;
    addGoods(t);
    // The same goods may be added more than once, and 0 points is accepted; both rows are checked
    // below.
    ASSERT_TRUE(AddSpecialGoods(t.db(), QStringLiteral("2001"), QStringLiteral("3")));
    ASSERT_TRUE(AddSpecialGoods(t.db(), QStringLiteral("2001"), QStringLiteral("0")));  // no points at all
    const SqlRows rows = LoadSpecialGoods(t.db());
    ASSERT_EQ(rows.size(), 2);
    // The first loaded row is the 3-point copy, so rows come back in the order they were added.
    const SqlRow r = rows.first();
    EXPECT_EQ(r.text("spid"), QStringLiteral("2001"));
    EXPECT_EQ(r.text("spmc"), QStringLiteral("洗车"));
    EXPECT_EQ(r.text("jm"), QStringLiteral("XCFW"));  // the goods' own code
    EXPECT_EQ(r.text("lbid"), QStringLiteral("02"));
    // Price, category, name and code are all taken from the sp row for 2001, not typed in.
    EXPECT_EQ(r.number("dj"), 30.0);
    EXPECT_EQ(r.number("jf"), 3.0);

    // A fraction, a negative, empty text and a non-number are each refused with the same message,
    // both when adding and when changing the points of an existing row.
    for (const char* bad : {"1.5", "-2", "", "x"}) {
        EXPECT_EQ(AddSpecialGoods(t.db(), QStringLiteral("2001"), QString::fromUtf8(bad)).message(),
                  QStringLiteral("所得积分必须是不小于0的整数"))
            << bad;
        EXPECT_EQ(SetSpecialGoodsPoints(t.db(), r.value("rid"), QString::fromUtf8(bad)).message(),
                  QStringLiteral("所得积分必须是不小于0的整数"))
            << bad;
    }
    // No refused add left a row behind, and no refused change touched the stored 3 points.
    EXPECT_EQ(t.count(QStringLiteral("tssp")), 2);
    EXPECT_EQ(LoadSpecialGoods(t.db()).first().number("jf"), 3.0);

    // The same goods twice: changing or deleting one leaves the other.
    ASSERT_TRUE(SetSpecialGoodsPoints(t.db(), r.value("rid"), QStringLiteral("7")));
    // Both rows share spid 2001, so the second one is deleted by its own rid; the check below
    // shows the first keeps the 7 points set just before.
    ASSERT_TRUE(DeleteSpecialGoods(t.db(), rows.row(1).value("rid")));
    const SqlRows left = LoadSpecialGoods(t.db());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().number("jf"), 7.0);
}

TEST(SpecialGoods, PageAddsModifiesAndDeletes) {
    TestDatabase t;
    addGoods(t);
    // The page is built straight on the test context with no parent; its child widgets are then
    // found by object name.
    TFrmJFSZ page(t.ctx(), nullptr);
    auto* all = page.findChild<DataGrid*>(QStringLiteral("gridAllGoods"));
    auto* special = page.findChild<DataGrid*>(QStringLiteral("gridSpecial"));
    auto* piecePoints = page.findChild<QLineEdit*>(QStringLiteral("edtPiecePoints"));
    auto* modifyPoints = page.findChild<QLineEdit*>(QStringLiteral("edtModifyPoints"));
    // Every widget must exist before it is used below, so one missing name stops the test here
    // rather than crashing.
    ASSERT_TRUE(all && special && piecePoints && modifyPoints);
    EXPECT_EQ(all->rowCount(), 4);
    // The piece-points field starts at 1 before anything is typed.
    EXPECT_EQ(piecePoints->text(), QStringLiteral("1"));

    // With 1002 selected in the all-goods grid and 4 typed as piece points, addSpecialGoods copies
    // that goods with 4 points.
    ASSERT_TRUE(all->selectWhere(QStringLiteral("id"), QStringLiteral("1002")));
    piecePoints->setText(QStringLiteral("4"));
    page.addSpecialGoods();
    ASSERT_EQ(special->rowCount(), 1);

    special->selectRow(0);
    page.startModifySpecial();
    modifyPoints->setText(QStringLiteral("6"));
    // Cancel throws away the typed 6, so the stored points stay 4; only the second round, ended by
    // save, stores 6.
    page.cancelSpecialPoints();
    EXPECT_EQ(t.scalar(QStringLiteral("select jf from tssp")).toDouble(), 4.0);
    page.startModifySpecial();
    modifyPoints->setText(QStringLiteral("6"));
    page.saveSpecialPoints();
    EXPECT_EQ(t.scalar(QStringLiteral("select jf from tssp")).toDouble(), 6.0);

    // Queued answers: the first question is declined, so nothing is deleted, and the second is
    // confirmed.
    t.prompter().answer({false, true});
    page.deleteSpecialGoods();
    EXPECT_EQ(t.count(QStringLiteral("tssp")), 1);
    page.deleteSpecialGoods();
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("你确信要删除吗？"));
    EXPECT_EQ(t.count(QStringLiteral("tssp")), 0);
    // The special grid is emptied along with the table, so the page reloads after deleting.
    EXPECT_EQ(special->rowCount(), 0);
}

// The rates dialog behind 更多... is looked at in the middle of an edit:
// closing it must not reload the page over what was typed and not saved.
TEST(PointsPage, RatesDialogKeepsUnsavedEdits) {
    TestDatabase t;
    TFrmJFSZ page(t.ctx(), nullptr);
    page.show();
    auto* rate = page.findChild<QLineEdit*>(QStringLiteral("edtRate"));
    auto* threshold = page.findChild<QLineEdit*>(QStringLiteral("edtThreshold"));
    ASSERT_TRUE(rate && threshold);
    rate->setText(QStringLiteral("25"));
    threshold->setText(QStringLiteral("300"));
    bool closed = false;
    // The single-shot timer fires from the event loop that runs while the click's dialog is up. It
    // records whether the active modal window is TFrmXFJF and closes it, which lets mouseClick
    // return; closed stays false if no such window appeared.
    QTimer::singleShot(0, &page, [&closed] {
        QWidget* rates = QApplication::activeModalWidget();
        closed = rates && rates->objectName() == QStringLiteral("TFrmXFJF");
        if (rates) rates->close();
    });
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("btnMore")), Qt::LeftButton);
    EXPECT_TRUE(closed);
    // After the dialog closes, both fields still hold the typed 25 and 300.
    EXPECT_EQ(rate->text(), QStringLiteral("25"));
    EXPECT_EQ(threshold->text(), QStringLiteral("300"));
}
