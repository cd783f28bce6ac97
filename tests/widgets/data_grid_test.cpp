/*
 * DataGrid is checked through its public calls and, where keys, clicks and focus matter, inside a
 * shown and active window. Rows come in as SqlRows built by rowsOf, and columns are declared as
 * GridColumn values with chained settings for format, footer and visibility. After a sort, view
 * rows and data rows differ: sourceRow maps a view row to its data row, while currentRow,
 * selectRow, activated and currentRowChanged use data rows. The tests check footers, cell texts,
 * sorting, the cursor across reloads, finding, activation, the printed layout and how a failed
 * read is shown.
 */
#include "widgets/data_grid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "support/test_db.h"

namespace {

SqlRows rowsOf(QStringList columns, QList<QVariantList> rows) {
    return SqlRows(std::move(columns), std::move(rows));
}

// These names must match the SqlRows column names, since GridColumn finds its values by column
// name.
const QStringList kMemberColumns{"hykh", "hyxm", "xfje", "hyjf", "jrrq"};

// Card numbers are text, so sorting them as text ("10", "100", "9") differs from sorting them as
// numbers. The third row has a NULL xfje.
SqlRows members() {
    return rowsOf(kMemberColumns, {
                                      {"10", "张三", 0.1, 15.0, "2011-11-10 14:05:09"},
                                      {"9", "李四", 0.2, 2.0, "2010-01-02 08:00:00"},
                                      {"100", "王五", QVariant(), 100.0, "2012-05-06 00:00:00"},
                                  });
}

// The declared widths 90, 90, 80, 80, 90 come back after a new setColumns in the printing test.
// hykh declares no footer, so the record count goes under it.
QList<GridColumn> memberColumns() {
    return {
        GridColumn("hykh", "会员卡号", 90),
        GridColumn("hyxm", "会员姓名", 90).footer("合计："),
        GridColumn("xfje", "消费金额", 80).money().sum(),
        GridColumn("hyjf", "会员积分", 80).number().sum(),
        GridColumn("jrrq", "加入日期", 90).date().count(),
    };
}

// A grid in a shown, active window, so keys and clicks arrive as they do for the operator.
struct ShownGrid {
    QWidget window;
    // The window is the grid's parent and deletes it.
    DataGrid* grid;

    ShownGrid() {
        grid = new DataGrid(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        window.resize(600, 300);
        window.show();
        window.activateWindow();
        // Without an active window, keyboard events would not reach the grid.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
    }

    void clickTitle(int column) {
        QHeaderView* header = grid->tableView()->horizontalHeader();
        // sectionViewportPosition takes a logical index, so the click lands on the column wherever
        // it has been moved; it is 10 px into the section, at half height.
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    QStringList column(int c) const {
        QStringList texts;
        // The texts come in view order: view row r is mapped to its data row before displayText
        // reads it.
        for (int r = 0; r < grid->rowCount(); ++r) texts << grid->displayText(grid->sourceRow(r), c);
        return texts;
    }

    // Both widgets are found by object name, so these helpers depend on those names inside
    // DataGrid.
    QLineEdit* findEdit() const { return grid->findChild<QLineEdit*>("findEdit"); }
    QWidget* findBar() const { return grid->findChild<QWidget*>("findBar"); }
};

}  // namespace

TEST(DataGridTest, FooterCountsAndSumsFromTheRows) {
    DataGrid grid;
    grid.setColumns(memberColumns());
    grid.setRows(members());

    // hykh declares no footer, so the record count goes there.
    EXPECT_EQ(grid.footerText("hykh"), "记录数：3");
    EXPECT_EQ(grid.footerText("hyxm"), "合计：");
    EXPECT_EQ(grid.footerText("xfje"), "0.30");  // 0.1 + 0.2 + NULL
    // 15 + 2 + 100 = 117, and a number() column shows no trailing decimals.
    EXPECT_EQ(grid.footerText("hyjf"), "117");
    // A count() column counts the rows: 3.
    EXPECT_EQ(grid.footerText("jrrq"), "3");

    // Sums follow the rows shown, never a stale figure.
    grid.setRows(rowsOf(kMemberColumns, {{"1", "赵六", "12.5", 0.7, QVariant()}, {"2", "钱七", 7.25, 0.6}}));
    EXPECT_EQ(grid.footerText("hykh"), "记录数：2");
    EXPECT_EQ(grid.footerText("xfje"), "19.75");  // a number stored as text counts too
    // 0.7 + 0.6 is 1.2999999999999998 as a double, yet it shows as "1.3".
    EXPECT_EQ(grid.footerText("hyjf"), "1.3");

    grid.setRows(rowsOf(kMemberColumns, {}));
    EXPECT_EQ(grid.footerText("hykh"), "记录数：0");
    // With no rows, the count is 0 and the money sum still shows two decimals.
    EXPECT_EQ(grid.footerText("xfje"), "0.00");
}

TEST(DataGridTest, FooterFiguresAreNeverCut) {
    ShownGrid g;
    g.grid->setColumns(memberColumns());
    QList<QVariantList> rows;
    // 40 × 469780.12 = 18791204.80, which is wider than the declared 80 px column needs for
    // smaller sums.
    for (int i = 0; i < 40; ++i) rows.append({QString::number(i), "张三", 469780.12, 1.0, "2011-11-10"});
    g.grid->setRows(rowsOf(kMemberColumns, rows));
    ASSERT_EQ(g.grid->footerText("xfje"), "18791204.80");
    const QHeaderView* header = g.grid->tableView()->horizontalHeader();
    const QWidget* footer = g.grid->findChild<QWidget*>("footer");
    const int column = g.grid->columnIndex("xfje");
    // The section must be wider than the sum's text plus 8 px, so the grid widens the column for
    // its footer.
    EXPECT_GT(header->sectionSize(column), footer->fontMetrics().horizontalAdvance("18791204.80") + 8);

}

TEST(DataGridTest, RecordCountGoesUnderTheFirstShownColumnUnlessDeclared) {
    DataGrid grid;
    grid.setColumns({GridColumn("hykh", "会员卡号").hide(), GridColumn("hyxm", "会员姓名"),
                     GridColumn("xfje", "消费金额").money()});
    grid.setRows(members());
    // A hidden column gets no footer, so the record count moves to hyxm, the first column shown.
    EXPECT_EQ(grid.footerText("hykh"), "");
    EXPECT_EQ(grid.footerText("hyxm"), "记录数：3");
    // A money column without sum() has an empty footer.
    EXPECT_EQ(grid.footerText("xfje"), "");

    // noFooter() on the first shown column does not move the count elsewhere: hyxm stays empty
    // too.
    grid.setColumns({GridColumn("hykh", "会员卡号").noFooter(), GridColumn("hyxm", "会员姓名")});
    EXPECT_EQ(grid.footerText("hykh"), "");
    EXPECT_EQ(grid.footerText("hyxm"), "");
}

TEST(DataGridTest, CellFormats) {
    // 1 gives one text and any other value the other, so 2 gets the second.
    const auto custom = GridColumn("tclb", "提成类别").formatted([](const QVariant& v) {
        return v.toInt() == 1 ? QStringLiteral("按比例提成") : QStringLiteral("按金额提成");
    });
    struct Case {
        GridColumn column;
        QVariant value;
        QString shown;
    };
    // A plain column drops ".0" and hides 0.1 + 0.2's binary tail but keeps "0012" as text. Money
    // rounds -0.001 to "0.00" without a sign. A date cuts off the time and leaves text it cannot
    // read as it is. yesNo also accepts "true".
    const QList<Case> cases{
        {GridColumn("a", "a"), 100.0, "100"},
        {GridColumn("a", "a"), 0.1 + 0.2, "0.3"},
        {GridColumn("a", "a"), "0012", "0012"},
        {GridColumn("a", "a"), QVariant(), ""},
        {GridColumn("a", "a").number(), "12.50", "12.5"},
        {GridColumn("a", "a").number(), qlonglong(7), "7"},
        {GridColumn("a", "a").money(), 3, "3.00"},
        {GridColumn("a", "a").money(), 0.1 + 0.2, "0.30"},
        {GridColumn("a", "a").money(), -0.001, "0.00"},
        {GridColumn("a", "a").money(), QVariant(), ""},
        {GridColumn("a", "a").date(), "2011-11-10 14:05:09", "2011-11-10"},
        {GridColumn("a", "a").date(), "2011-11-10", "2011-11-10"},
        {GridColumn("a", "a").date(), "昨天", "昨天"},
        {GridColumn("a", "a").yesNo(), 1, "是"},
        {GridColumn("a", "a").yesNo(), 0, "否"},
        {GridColumn("a", "a").yesNo(), "true", "是"},
        {GridColumn("a", "a").yesNo(), QVariant(), ""},
        {custom, 1, "按比例提成"},
        {custom, 2, "按金额提成"},
    };
    // display() works on the GridColumn alone, with no grid.
    for (const Case& c : cases)
        EXPECT_EQ(c.column.display(c.value), c.shown) << c.value.toString().toStdString();

    // The view shows the same texts, with numbers right-aligned.
    DataGrid grid;
    grid.setColumns(memberColumns());
    grid.setRows(members());
    const QAbstractItemModel* model = grid.tableView()->model();
    // The model gives the same text as display(): 0.1 in a money column shows as "0.10".
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), "0.10");
    EXPECT_EQ(model->data(model->index(0, 4)).toString(), "2011-11-10");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "消费金额");
    EXPECT_TRUE(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
}

TEST(DataGridTest, TitleClickSortsNumbersAsNumbersAndTextAsText) {
    ShownGrid shown;
    DataGrid& grid = *shown.grid;
    grid.setColumns(memberColumns());
    grid.setRows(members());
    // selectRow takes a data row; 王五 is row 2 of members().
    grid.selectRow(2);  // 王五

    shown.clickTitle(0);  // card numbers are text
    // Text order puts "100" between "10" and "9".
    EXPECT_EQ(shown.column(0), (QStringList{"10", "100", "9"}));
    shown.clickTitle(3);  // points are numbers
    // Number order puts 2 before 15 before 100.
    EXPECT_EQ(shown.column(3), (QStringList{"2", "15", "100"}));
    shown.clickTitle(3);  // again: reversed
    EXPECT_EQ(shown.column(3), (QStringList{"100", "15", "2"}));
    shown.clickTitle(1);  // names by pinyin: li, wang, zhang
    EXPECT_EQ(shown.column(1), (QStringList{"李四", "王五", "张三"}));
    shown.clickTitle(2);  // NULL first
    EXPECT_EQ(shown.column(2), (QStringList{"", "0.10", "0.20"}));
    shown.clickTitle(4);
    // The first click sorts ascending and the second descending, which puts the newest date first.
    shown.clickTitle(4);
    EXPECT_EQ(shown.column(4), (QStringList{"2012-05-06", "2011-11-10", "2010-01-02"}));

    // The cursor stayed on its record through every sort, and rows map back to the SqlRows.
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentRecord()->text("hyxm"), "王五");
    // The last sort puts 王五's 2012 date first, so the view row is 0 while the data row is 2.
    EXPECT_EQ(grid.tableView()->currentIndex().row(), 0);
    grid.tableView()->selectRow(2);
    // View row 2 now holds the 2010 date, 李四, which is data row 1.
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.value(grid.currentRow(), "hyxm").toString(), "李四");
}

TEST(DataGridTest, KeyFieldKeepsTheCursorOnItsRecordAcrossReloads) {
    DataGrid grid;
    grid.setColumns(memberColumns());
    grid.setKeyField("hykh");
    grid.setRows(members());
    // This holds even with a key field, because no record was current before.
    EXPECT_EQ(grid.currentRow(), 0);  // a fresh list starts on its first row
    grid.selectWhere("hyxm", "李四");
    // The spy starts after the selection, so only changes caused by reloads are counted.
    QSignalSpy changed(&grid, &DataGrid::currentRowChanged);

    // A new member appears above: still on 李四.
    SqlRows more = rowsOf(kMemberColumns, {{"1", "新会员", 1.0, 0.0, ""},
                                           {"10", "张三", 0.1, 15.0, ""},
                                           {"9", "李四", 0.2, 2.0, ""},
                                           {"100", "王五", 0.0, 100.0, ""}});
    grid.setRows(more);
    EXPECT_EQ(grid.currentRecord()->text("hyxm"), "李四");
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the new data row: 李四 moved from row 1 to row 2.
    EXPECT_EQ(changed[0][0].toInt(), 2);

    // Sorted by points descending, the sort survives the reload and so does the cursor.
    grid.tableView()->sortByColumn(3, Qt::DescendingOrder);
    grid.setRows(more);
    // The descending hyjf sort was kept through setRows: 100 is on top.
    EXPECT_EQ(grid.displayText(grid.sourceRow(0), 3), "100");
    EXPECT_EQ(grid.currentRecord()->text("hyxm"), "李四");

    // 李四 deleted: the cursor stays at that place, on the row that followed.
    grid.setRows(rowsOf(
        kMemberColumns,
        {{"1", "新会员", 1.0, 0.0, ""}, {"10", "张三", 0.1, 15.0, ""}, {"100", "王五", 0.0, 100.0, ""}}));
    // Before the reload the view read 100, 15, 2 (李四), 0, so 李四 sat on view row 2. After the
    // reload, view row 2 holds 新会员 with 0.
    EXPECT_EQ(grid.currentRecord()->text("hyxm"), "新会员");

    // Without a key field a reload starts at the first row again; an empty list has no current row.
    grid.setKeyField({});
    grid.selectRow(2);
    grid.setRows(members());
    EXPECT_EQ(grid.tableView()->currentIndex().row(), 0);
    grid.setRows(rowsOf(kMemberColumns, {}));
    // With no rows, currentRow is -1 and currentRecord is null.
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_FALSE(grid.currentRecord());
}

// A reload lets go of the shown rows before it reads the new ones, then
// comes back to the record under the cursor, in the same sort order.
TEST(DataGridTest, ReloadDropsTheRowsFirstAndKeepsTheCursorByKey) {
    DataGrid grid;
    grid.setColumns(memberColumns());
    grid.setKeyField("hykh");
    grid.setRows(members());
    grid.tableView()->sortByColumn(3, Qt::DescendingOrder);
    grid.selectWhere("hyxm", "李四");
    QSignalSpy changed(&grid, &DataGrid::currentRowChanged);

    int shownWhileReading = -1;
    // reload takes a function that returns the new SqlRows. The row count read inside it shows
    // whether the old rows were already gone.
    grid.reload([&] {
        shownWhileReading = grid.rowCount();
        return rowsOf(kMemberColumns, {{"1", "新会员", 1.0, 0.0, ""},
                                       {"9", "李四", 0.2, 3.0, ""},
                                       {"100", "王五", 0.0, 100.0, ""},
                                       {"10", "张三", 0.1, 15.0, ""}});
    });
    EXPECT_EQ(shownWhileReading, 0);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRecord()->text("hyxm"), "李四");
    EXPECT_EQ(grid.currentRecord()->text("hyjf"), "3");  // the new row, not the old one
    EXPECT_EQ(grid.displayText(grid.sourceRow(0), 3), "100");
    // The new points add up to 0 + 3 + 100 + 15 = 118.
    EXPECT_EQ(grid.footerText("hyjf"), "118");
    ASSERT_EQ(changed.size(), 1);  // once, for the end result
    // 李四 is data row 1 in the new rows.
    EXPECT_EQ(changed[0][0].toInt(), 1);

    // A failed read shows an empty list.
    grid.reload([] { return SqlRows::failed("no such table"); });
    // A failed SqlRows leaves no rows and no current row.
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.currentRow(), -1);
}

TEST(DataGridTest, FindMovesToTheNextMatchingRow) {
    ShownGrid shown;
    DataGrid& grid = *shown.grid;
    grid.setColumns(
        {GridColumn("hykh", "会员卡号"), GridColumn("hyxm", "会员姓名"), GridColumn("yddh", "联系电话")});
    grid.setRows(rowsOf({"hykh", "hyxm", "yddh"}, {{"A01", "张三", "13800000001"},
                                                   {"A02", "李四", "02112345678"},
                                                   {"A03", "王五", "13900000003"},
                                                   {"A04", "张小明", "13800000004"}}));

    // Ctrl+F on the table opens the find bar and moves focus into its edit.
    QTest::keyClick(grid.tableView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(shown.findBar()->isVisible());
    ASSERT_TRUE(shown.findEdit()->hasFocus());

    QTest::keyClicks(shown.findEdit(), "139");  // searches while typing
    // Only A03's phone contains 139, and A03 is data row 2.
    EXPECT_EQ(grid.currentRow(), 2);
    QTest::keyClick(shown.findEdit(), Qt::Key_Return);  // the only match: stays
    EXPECT_EQ(grid.currentRow(), 2);

    shown.findEdit()->clear();
    // The input method event commits "张" as one event, as Chinese input arrives, unlike key
    // clicks.
    QInputMethodEvent typed;
    typed.setCommitString("张");
    QApplication::sendEvent(shown.findEdit(), &typed);
    EXPECT_EQ(grid.currentRow(), 3);  // the first match from the current row on
    QTest::keyClick(shown.findEdit(), Qt::Key_F3);
    EXPECT_EQ(grid.currentRow(), 0);  // wrapped round
    grid.setFocus();
    // F3 on the table also searches for the text still in the find bar: from row 0, the next match
    // is row 3.
    QTest::keyClick(grid.tableView(), Qt::Key_F3);
    EXPECT_EQ(grid.currentRow(), 3);

    // findNext returns false when nothing matches, leaves the cursor where it is and puts a status
    // text in findStatus.
    EXPECT_FALSE(grid.findNext("赵"));
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_TRUE(grid.findChild<QLabel*>("findStatus")->text().contains("未找到"));

    // Escape closes the bar and gives focus back to the table.
    QTest::keyClick(shown.findEdit(), Qt::Key_Escape);
    EXPECT_FALSE(shown.findBar()->isVisible());
    EXPECT_TRUE(grid.tableView()->hasFocus());
}

TEST(DataGridTest, WindowF3StaysWithTheWindowWhileNoSearchIsOpen) {
    ShownGrid shown;
    DataGrid& grid = *shown.grid;
    int windowF3 = 0;
    // The shortcut belongs to the window, so it sees F3 whenever the grid lets the key go.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F3), &shown.window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++windowF3; });
    grid.setRows(members());

    // With the find bar closed, F3 goes to the window.
    QTest::keyClick(grid.tableView(), Qt::Key_F3);
    EXPECT_EQ(windowF3, 1);
    EXPECT_FALSE(shown.findBar()->isVisible());

    grid.showFindBar();
    QTest::keyClicks(shown.findEdit(), "1");
    // With the find bar open and text typed, the grid takes F3 and the window's count stays at 1.
    QTest::keyClick(shown.findEdit(), Qt::Key_F3);
    EXPECT_EQ(windowF3, 1);
}

TEST(DataGridTest, EnterAndDoubleClickActivateTheRecord) {
    ShownGrid shown;
    DataGrid& grid = *shown.grid;
    grid.setColumns(memberColumns());
    grid.setRows(members());
    grid.tableView()->sortByColumn(0, Qt::AscendingOrder);  // 10, 100, 9
    QSignalSpy activated(&grid, &DataGrid::activated);

    // Sorted as text, view row 1 is "100", which is data row 2.
    grid.tableView()->selectRow(1);
    QTest::keyClick(grid.tableView(), Qt::Key_Return);
    QTableView* table = grid.tableView();
    const QRect cell = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      cell.center());  // a double click begins with a press
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());

    // Return and the double click give one activation each; the single click before the double
    // click gives none.
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[0][0].toInt(), 2);  // "100"
    EXPECT_EQ(activated[1][0].toInt(), 1);  // "9"
}

TEST(DataGridTest, UndeclaredColumnsShowTheRowsAsTheyAre) {
    DataGrid grid;
    grid.setRows(rowsOf({"id", "spmc", "dj"}, {{qlonglong(1), "洗发水", 12.5}, {qlonglong(2), "毛巾", 8.0}}));
    EXPECT_EQ(grid.columnTitles(), (QStringList{"id", "spmc", "dj"}));
    // With no declared columns, 8.0 still shows as "8".
    EXPECT_EQ(grid.displayText(1, 2), "8");
    // footerText also takes a column index; the count goes under column 0.
    EXPECT_EQ(grid.footerText(0), "记录数：2");

    // Another select with other columns: the grid follows.
    grid.setRows(rowsOf({"mc"}, {{"甲"}}));
    EXPECT_EQ(grid.columnTitles(), (QStringList{"mc"}));
}

TEST(DataGridTest, PrintingSeesTheColumnsAsShown) {
    ShownGrid shown;
    DataGrid& grid = *shown.grid;
    QList<GridColumn> columns = memberColumns();
    // Hiding hyjf, logical column 3, keeps it out of visibleColumns.
    columns[3].hide();
    grid.setColumns(columns);
    grid.setRows(members());
    QHeaderView* header = grid.tableView()->horizontalHeader();
    // visualIndex(2) is where xfje is now. Moving it to visual 0 puts it first without changing
    // its logical index.
    header->moveSection(header->visualIndex(2), 0);  // the operator drags 消费金额 to the front
    // resizeSection takes a logical index, so column 1, hyxm, gets 150 px.
    header->resizeSection(1, 150);

    // Logical indexes come in visual order with the hidden column left out; titles and widths
    // below follow the same order.
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{2, 0, 1, 4}));
    EXPECT_EQ(grid.columnTitles(), (QStringList{"消费金额", "会员卡号", "会员姓名", "加入日期"}));
    EXPECT_EQ(grid.columnWidths(), (QList<int>{80, 90, 150, 90}));

    // Widths and order survive a reload, not a new set of columns.
    grid.setRows(members());
    EXPECT_EQ(grid.columnWidths(), (QList<int>{80, 90, 150, 90}));
    EXPECT_EQ(grid.visibleColumns().first(), 2);
    grid.setColumns(memberColumns());
    EXPECT_EQ(grid.visibleColumns(), (QList<int>{0, 1, 2, 3, 4}));
    // A new set of columns brings back the declared order and widths, and column 3 shows again
    // because the fresh list does not hide it.
    EXPECT_EQ(grid.columnWidths(), (QList<int>{90, 90, 80, 80, 90}));
}

// Pages in the middle of a real member table overwritten, as a failing disk
// leaves them: the list says the read failed instead of showing no members.
TEST(DataGridTest, AFailedReadIsShownNeverAnEmptyList) {
    if (onServer()) GTEST_SKIP() << "overwrites pages of the SQLite file";
    TestDatabase t;
    {
        Transaction tx(t.db());
        // Four hundred rows with 200-character lxdz values spread the members over many pages at
        // the end of the file.
        for (int i = 0; i < 400; ++i)
            t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,lxdz) values (?,'会员',?)"),
                   {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QString(200, QLatin1Char('x'))});
        ASSERT_TRUE(tx.commit());
    }
    // The connection is closed before the file is written directly.
    t.db().close();
    {
        // The members fill the last pages of the file, after the empty tables.
        QFile file(t.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The code writes 3 × 4096 bytes of one repeated byte, starting 12 × 4096 bytes before the
        // end of the file.
        ASSERT_TRUE(file.seek(file.size() - 12 * 4096));
        file.write(QByteArray(3 * 4096, '\xA5'));
    }
    ASSERT_TRUE(t.db().open());

    ShownGrid shown;
    QSignalSpy failed(shown.grid, &DataGrid::readFailed);
    // The select has to cross the overwritten pages, so the read fails partway.
    shown.grid->reload([&] { return t.db().OpenSQL(QStringLiteral("select hykh,hyxm,lxdz from hyxx order by hykh")); });
    const QString message = shown.grid->readFailure();
    EXPECT_TRUE(message.startsWith(QStringLiteral("数据库读取失败："))) << message.toStdString();
    EXPECT_TRUE(shown.grid->findChild<QLabel*>("readFailure")->isVisible());
    // readFailed is emitted exactly once for the failed reload.
    EXPECT_EQ(failed.count(), 1);

    // Good rows clear the failure text and hide its label.
    shown.grid->setRows(members());
    EXPECT_TRUE(shown.grid->readFailure().isEmpty());
    EXPECT_FALSE(shown.grid->findChild<QLabel*>("readFailure")->isVisible());
}
