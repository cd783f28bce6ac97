#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "members/TFrmHYGL_XG.h"
#include "members/member_ops.h"
#include "sales/TFrmHYXF.h"
#include "sales/consumption_page.h"
#include "support/test_db.h"
#include "widgets/data_grid.h"

namespace {

// Members whose card order, joining order and name order all differ: names
// by pinyin with a shared one, a surname alone, a polyphone, Latin letters of
// both cases, a digit, empty and missing names; points and joining days
// with ties and gaps.
void FillMembers(TestDatabase& t) {
    t.exec(QStringLiteral(
        "insert into hyxx (hykh,hyxm,xb,klxmc,kmc,hyjf,hyje,knje,jrrq) values"
        " ('0008','张三','男','折扣卡','普通',10,100,0,'2026-01-05'),"
        " ('0003','李四',null,'储值卡','银卡',null,20.5,80,'2026-01-02'),"
        " ('0012','阿明','女','折扣卡','普通',5.5,0,0,null),"
        " ('0001','王五','男','计次卡','次卡',10,30,4,'2026-01-05'),"
        " ('0014',null,null,'折扣卡','普通',0,0,0,'2025-12-31'),"
        " ('0005','',null,'折扣卡','金卡',-2,1,0,'2026-02-01'),"
        " ('0010','Anna','女','储值卡','银卡',100,9,12.5,'2026-01-05'),"
        " ('0002','bob','男','折扣卡','普通',10,3,0,'2026-03-01'),"
        " ('0011','张三','女','折扣卡','金卡',7,44,0,'2026-01-02'),"
        " ('0004','赵六',null,'折扣卡','普通',3,0.1,0,''),"
        " ('0013','欧阳娜娜','女','储值卡','银卡',null,0.2,3,'2026-01-09'),"
        " ('0007','重庆',null,'折扣卡','普通',1,5,0,'2026-01-03'),"
        " ('0006','张','男','折扣卡','普通',2,6,0,'2026-01-04'),"
        " ('0009','1号',null,'折扣卡','普通',2,7,0,'2026-01-04')"));
}

QStringList Cards(const DataGrid& grid) {
    QStringList cards;
    for (int r = 0; r < grid.rowCount(); ++r)
        cards << grid.value(grid.sourceRow(r), QStringLiteral("hykh")).toString();
    return cards;
}

QStringList Footers(const DataGrid& grid) {
    QStringList texts;
    for (int c = 0; c < grid.columns().size(); ++c) texts.append(grid.footerText(c));
    return texts;
}

// Scrolls to the bottom as the operator would until no more rows come.
void ScrollToEnd(DataGrid& grid) {
    QTableView* view = grid.tableView();
    for (int i = 0; i < 1000 && grid.hasMoreRows(); ++i) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
}

void SortBy(DataGrid& grid, const QString& field, Qt::SortOrder order) {
    grid.tableView()->sortByColumn(field.isEmpty() ? -1 : grid.columnIndex(field), order);
}

}  // namespace

// The member list read a few rows a page against the same list read whole
// and sorted in the grid, which is how the list was shown before it came in
// pages: every sort order, page size and search gives the same rows once,
// in the same order, with the whole list's footer from the first page on.
TEST(MemberListPages, EveryOrderIsTheWholeListsOrderAPageAtATime) {
    TestDatabase t;
    FillMembers(t);
    TFrmHYGL_XG page(t.ctx(), nullptr);  // the list's own columns
    const struct Sort {
        const char* field;
        Qt::SortOrder order;
    } sorts[] = {
        {"hyxm", Qt::AscendingOrder}, {"hyxm", Qt::DescendingOrder}, {"hyjf", Qt::AscendingOrder},
        {"hyjf", Qt::DescendingOrder}, {"jrrq", Qt::AscendingOrder}, {"jrrq", Qt::DescendingOrder},
        {"hykh", Qt::DescendingOrder}, {"xb", Qt::AscendingOrder},   {"knje", Qt::DescendingOrder},
        {"", Qt::AscendingOrder},
    };
    for (const char* text : {"", "张", "0"}) {
        for (const int pageRows : {1, 3, 5}) {
            const QString what = QStringLiteral("search \"%1\", %2 a page").arg(QString::fromUtf8(text)).arg(pageRows);
            DataGrid whole, paged;
            for (DataGrid* grid : {&whole, &paged}) grid->setColumns(page.grid()->columns());
            whole.setRows(SearchMembers(t.db(), QString::fromUtf8(text)));
            ASSERT_TRUE(whole.readFailure().isEmpty()) << whole.readFailure().toStdString();
            PagedRows rows = MemberPages(t.db(), QString::fromUtf8(text), pageRows);
            ASSERT_TRUE(rows.first.ok()) << rows.first.error().toStdString();
            paged.setRows(std::move(rows.first), std::move(rows.more), std::move(rows.totals));
            // a page ends before the key of its last row, which may go on
            const bool longer = whole.rowCount() >= pageRows;
            EXPECT_EQ(paged.hasMoreRows(), longer) << what.toStdString();
            EXPECT_EQ(Footers(paged), Footers(whole)) << what.toStdString();

            for (const Sort& s : sorts) {
                const QString field = QString::fromLatin1(s.field);
                SortBy(whole, field, s.order);
                SortBy(paged, field, s.order);
                // the engine gives the order: still one page, the count of them all
                EXPECT_EQ(paged.hasMoreRows(), longer) << what.toStdString() << ' ' << s.field;
                EXPECT_EQ(Footers(paged), Footers(whole)) << what.toStdString() << ' ' << s.field;
                ASSERT_TRUE(paged.fetchAll());
                EXPECT_EQ(Cards(paged), Cards(whole)) << what.toStdString() << ' ' << s.field << ' ' << s.order;
            }

            // A new search on a sorted list keeps the order.
            SortBy(whole, QStringLiteral("hyxm"), Qt::DescendingOrder);
            SortBy(paged, QStringLiteral("hyxm"), Qt::DescendingOrder);
            rows = MemberPages(t.db(), QString::fromUtf8(text), pageRows);
            paged.setRows(std::move(rows.first), std::move(rows.more), std::move(rows.totals));
            ASSERT_TRUE(paged.fetchAll());
            EXPECT_EQ(Cards(paged), Cards(whole)) << what.toStdString();
        }
    }
}

namespace {

// More members than a page of the windows' lists.
constexpr int kManyMembers = kMemberPageRows + 37;

void FillManyMembers(TestDatabase& t) {
    t.exec(QStringLiteral(
               "insert into hyxx (hykh,hyxm,klx,klxmc,kmc,hyjf,hyje,knje,zxzt,jrrq,yddh)"
               " with recursive n(i) as (select 1 union all select i+1 from n where i < %1)"
               " select cast(100000+i as text), case i%3 when 0 then '张' when 1 then '李' else '王' end"
               "  || cast(i as text), '0','折扣卡','普通',i%7,1,0,'0','2026-01-01',cast(13900000000+i as text)"
               " from n")
               .arg(kManyMembers));
    t.exec(QStringLiteral("insert into hyzkk (hykh,kid,kzt) select hykh,'01','可用' from hyxx"));
}

}  // namespace

// What the operator sees on a shop with more members than a page: the first
// page at once with the count of them all; scrolling brings the rest in the
// list's order, none twice; a double click and 确定 work on a member of a
// later page.
TEST(MemberListPages, TheWindowsShowTheFirstPageAndTheRestAsTheOperatorScrolls) {
    TestDatabase t;
    FillManyMembers(t);

    TFrmHYGL_XG members(t.ctx(), nullptr);
    QString modified;
    members.dialogs.modifyMember = [&modified](const QString& hykh, QWidget*) { modified = hykh; };
    members.resize(900, 500);
    members.show();
    members.searchClicked();
    DataGrid& list = *members.grid();
    EXPECT_LE(list.rowCount(), kMemberPageRows);
    EXPECT_TRUE(list.hasMoreRows());
    EXPECT_EQ(list.footerText(QStringLiteral("hykh")), QStringLiteral("记录数：%1").arg(kManyMembers));
    EXPECT_EQ(list.footerText(QStringLiteral("hyjf")),
              t.scalar(QStringLiteral("select sum(hyjf) from hyxx")).toString());
    ScrollToEnd(list);
    QStringList expected;
    for (int i = 1; i <= kManyMembers; ++i) expected << QString::number(100000 + i);
    EXPECT_EQ(Cards(list), expected);

    // A member far down the list sorted by name: double-clicked, it is the one modified.
    SortBy(list, QStringLiteral("hyxm"), Qt::DescendingOrder);
    EXPECT_TRUE(list.hasMoreRows());
    ASSERT_TRUE(list.selectWhere(QStringLiteral("hykh"), QStringLiteral("100001")));
    QApplication::processEvents();
    const QRect cell = list.tableView()->visualRect(list.tableView()->currentIndex());
    QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, {}, cell.center());  // a double click begins with a press
    QTest::mouseDClick(list.tableView()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(modified, QStringLiteral("100001"));

    TFrmHYXF till(t.ctx(), nullptr);
    till.resize(900, 500);
    till.show();
    till.searchEdit()->clear();
    QTest::keyClick(till.searchEdit(), Qt::Key_Return);
    DataGrid& browse = *till.browseGrid();
    ASSERT_TRUE(browse.isVisible());
    EXPECT_LE(browse.rowCount(), kMemberPageRows);
    EXPECT_TRUE(browse.hasMoreRows());
    EXPECT_EQ(browse.footerText(QStringLiteral("hykh")), QStringLiteral("记录数：%1").arg(kManyMembers));
    ASSERT_TRUE(browse.selectWhere(QStringLiteral("hykh"), QStringLiteral("100530")));
    QTest::mouseClick(till.findChild<QPushButton*>(QStringLiteral("browseOkButton")), Qt::LeftButton);
    ASSERT_TRUE(till.member().has_value());
    EXPECT_EQ(till.member()->hykh, QStringLiteral("100530"));
    EXPECT_TRUE(t.prompter().shown().isEmpty());
}
