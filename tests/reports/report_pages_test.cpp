#include <gtest/gtest.h>

#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include "report_fixture.h"
#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmHYCZTJ.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/goods_sales_report.h"
#include "reports/member_sales_report.h"
#include "reports/report_date_range.h"
#include "reports/report_pages.h"
#include "reports/report_tab.h"
#include "reports/takings_report.h"
#include "widgets/data_grid.h"
#include "xlsx_reader.h"

namespace {

const QDate kStart(2026, 10, 1);
const QDate kEnd(2026, 11, 30);

// The report fixture and three sales at the same moment: the first with
// four lines (more than a small page), the others with one and two.
void FillPagedFixture(TestDatabase& t) {
    FillReportFixture(t);
    t.exec(QStringLiteral(
        "insert into xfxx (id,hykh,xfrq,xfje,sdjf,xj,czk,xyk,djq,czy,bz) values"
        " ('2026110510001','0001','2026-11-05 12:00:00',9,1,9,0,0,0,'admin',''),"
        " ('2026110510002','0002','2026-11-05 12:00:00',7,1,0,7,0,0,'张三',''),"
        " ('2026110510003','0003','2026-11-05 12:00:00',1,0,0,0,0,1,'admin','')"));
    t.exec(QStringLiteral(
        "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
        " ('2026110510001','0001','A1',3,1,1,3,3),('2026110510001','0001','B1',5,1,1,5,5),"
        " ('2026110510001','0001','A1',3,2,1,3,6),('2026110510001','0001','C1',8,1,1,8,8),"
        " ('2026110510002','0002','B1',5,1,0.9,4.5,4.5),"
        " ('2026110510003','0003','A1',3,1,1,3,3),('2026110510003','0003','C1',8,0.5,1,8,4)"));
}

ReportFilters Period(TestDatabase& t) {
    ReportFilters f;
    f.engine = t.db().engine();
    f.start = kStart;
    f.end = kEnd;
    return f;
}

// Each row as one text of the named columns, sorted: the same list of rows in any order.
QStringList RowTexts(const SqlRows& rows, const QStringList& columns) {
    QStringList texts;
    for (const SqlRow row : rows) {
        QStringList cells;
        for (const QString& c : columns) cells.append(row.value(c).toString());
        texts.append(cells.join(QLatin1Char('|')));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace

TEST(ReportPager, EveryPageSizeReadsEveryRowOnceInSaleOrder) {
    TestDatabase t;
    FillPagedFixture(t);
    ReportFilters byOperator = Period(t);
    byOperator.operatorName = QStringLiteral("admin");
    const std::pair<const char*, ReportRun> runs[] = {
        {"sales", MemberSalesSummary(Period(t))},
        {"member lines", MemberSalesLines(Period(t))},
        {"goods lines", GoodsSalesLines(Period(t))},
        {"goods lines of one operator", GoodsSalesLines(byOperator)},
        {"shift sales", ShiftSales(TakingsPeriod::moments(QDateTime(kStart, QTime(0, 0)), QDateTime(kEnd, QTime(23, 59, 59))))},
    };
    for (const auto& [name, run] : runs) {
        const SqlRows whole = t.db().OpenSQL(run.sql, run.params);
        ASSERT_TRUE(whole.ok()) << name << whole.error().toStdString();
        ASSERT_GE(whole.size(), 6) << name;
        for (int pageRows : {1, 2, 3, 5, 100}) {
            ReportPager pager(t.db(), *run.pages, pageRows);
            SqlRows read;
            QStringList keys;
            for (int pages = 0; !pager.atEnd(); ++pages) {
                ASSERT_LT(pages, 50) << name;
                SqlRows page = pager.next();
                ASSERT_TRUE(page.ok()) << name << page.error().toStdString();
                for (const SqlRow row : page)
                    keys.append(row.text(QStringLiteral("xl_key0")) + row.text(QStringLiteral("xl_key1")));
                read.append(std::move(page));
            }
            EXPECT_EQ(RowTexts(read, whole.columns()), RowTexts(whole, whole.columns())) << name << " by " << pageRows;
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << name << " by " << pageRows;
        }
    }
}

// A pass that orders a listing's rows by their keys leaves out the left
// joins nothing it orders or chooses by names, and only those.
TEST(JoinsNeeded, LeavesOutTheLeftJoinsNothingNames) {
    const QString lines = QStringLiteral(
        "xfsp LEFT JOIN sp ON xfsp.spid = sp.id INNER JOIN hyxx indexed by hyxx_hykh_cover ON xfsp.hykh = hyxx.hykh"
        " INNER JOIN xfxx ON xfsp.xfid = xfxx.id LEFT JOIN lb ON sp.lbid = lb.id");
    const struct {
        QString from, uses, needed;
    } cases[] = {
        {lines, QStringLiteral("pinyin_key(hyxx.hyxm) xfxx.xfrq"),
         QStringLiteral("xfsp INNER JOIN hyxx indexed by hyxx_hykh_cover ON xfsp.hykh = hyxx.hykh"
                        " INNER JOIN xfxx ON xfsp.xfid = xfxx.id")},
        // the category needs the goods item it is joined through
        {lines, QStringLiteral("lb.lbmc = ?"), lines},
        {lines, QStringLiteral("sp.spmc"),
         QStringLiteral("xfsp LEFT JOIN sp ON xfsp.spid = sp.id INNER JOIN hyxx indexed by hyxx_hykh_cover"
                        " ON xfsp.hykh = hyxx.hykh INNER JOIN xfxx ON xfsp.xfid = xfxx.id")},
        // a name inside another (xfsp.) is not the table's
        {QStringLiteral("xfxx left join sp on xfxx.spid = sp.id"), QStringLiteral("xfsp.x"), QStringLiteral("xfxx")},
        {QStringLiteral("xfxx b left join hyxx a on b.hykh = a.hykh"), QStringLiteral("a.hyxm"),
         QStringLiteral("xfxx b left join hyxx a on b.hykh = a.hykh")},
        {QStringLiteral("xfxx b left join hyxx a on b.hykh = a.hykh"), QStringLiteral("hyxx.hyxm"), QStringLiteral("xfxx b")},
        {QStringLiteral("hyxx a, xfxx b"), QStringLiteral("b.xfrq"), QStringLiteral("hyxx a, xfxx b")},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinsNeeded(c.from, c.uses), c.needed) << c.uses.toStdString();
}

// The engine orders texts as the grids' collator does, on either engine:
// Chinese by pinyin, Latin letters with their case and accents, digits,
// punctuation and the empty text.
TEST(ColumnSortKey, TextsInTheGridsPinyinOrder) {
    TestDatabase t;
    t.exec(QStringLiteral("create table xl_texts (v text)"));
    const QStringList texts = {
        QString(), "", "张三", "张", "章", "張", "李雷", "李", "lǐ", "Li", "li", "LI", "O'Brien", "o'brien", "abc",
        "ABC", "10", "9", "2011-03-05 10:00:00", "2011-03-05 09:00:00", "重庆", "银行", "行走", "乐", "长", "阿",
        "啊", "a", "Z", "z", "-", " ", "（", "刘", "劉", "鑫", "𠀀", "😀", "café", "cafe", "韩梅梅", "韓"};
    for (const QString& text : texts) t.exec(QStringLiteral("insert into xl_texts (v) values (?)"), {text});
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    for (const bool descending : {false, true}) {
        const SortKey order = ColumnSortKey(QStringLiteral("v"), SortKind::Text, descending, t.db().engine());
        QStringList by;
        for (int i = 0; i < order.key.size(); ++i) by << order.key[i] + (order.descending[i] ? " desc" : "");
        const SqlRows rows = t.db().OpenSQL(QStringLiteral("select v from xl_texts order by ") + by.join(", "));
        ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
        ASSERT_EQ(rows.size(), texts.size());
        for (int r = 1; r < rows.size(); ++r) {
            const QString before = rows.at(r - 1, 0).toString(), after = rows.at(r, 0).toString();
            const int order = collator.compare(before, after);
            EXPECT_TRUE(descending ? order >= 0 : order <= 0)
                << before.toStdString() << " then " << after.toStdString() << (descending ? " down" : " up");
        }
    }
}

namespace {

// A report tab over the paged fixture, its listing read two rows a page,
// and the same tab of a second window that reads it whole.
struct PagedTab {
    TestDatabase t;
    std::unique_ptr<QWidget> pagedWindow, wholeWindow;
    ReportTab* paged = nullptr;
    ReportTab* whole = nullptr;

    template <class Window>
    PagedTab(std::in_place_type_t<Window>, int tab) {
        FillPagedFixture(t);
        auto* p = new Window(t.ctx());
        auto* w = new Window(t.ctx());
        pagedWindow.reset(p);
        wholeWindow.reset(w);
        paged = p->tab(tab);
        whole = w->tab(tab);
        paged->setPageRows(2);
        for (ReportTab* r : {paged, whole}) r->period()->setPeriod(kStart, kEnd);
    }

    bool run(const std::function<void(ReportTab*)>& filter = {}) {
        for (ReportTab* r : {paged, whole})
            if (filter) filter(r);
        return paged->runQuery() && whole->runQuery();
    }
};

QStringList Footers(DataGrid* grid) {
    QStringList texts;
    for (int c = 0; c < grid->columns().size(); ++c) texts.append(grid->footerText(c));
    return texts;
}

// Scrolls to the bottom as the operator would until no more rows come.
void ScrollToEnd(DataGrid* grid) {
    QTableView* view = grid->tableView();
    for (int i = 0; i < 100 && grid->hasMoreRows(); ++i) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
}

QStringList ShownRows(DataGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columns().size(); ++c) cells.append(grid->displayText(grid->sourceRow(r), c));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList Sorted(QStringList rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

TEST(PagedReportGrid, FooterIsTheWholeListsAndScrollingShowsEveryRowOnce) {
    const auto operatorIs = [](const QString& name) {
        return [name](ReportTab* r) {
            r->findChild<QComboBox*>(r->objectName().chopped(3) + QStringLiteral("Operator"))->setCurrentText(name);
        };
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PagedTab>()> make;
        std::function<void(ReportTab*)> filter;
    };
    const Case cases[] = {
        {"会员消费汇总", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmHYXFTJ>, 0); }, {}},
        {"会员消费明细", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmHYXFTJ>, 1); }, {}},
        {"商品消费明细", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmSPXFTJ>, 1); }, {}},
        {"商品消费明细 of one operator", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmSPXFTJ>, 1); },
         operatorIs(QStringLiteral("admin"))},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PagedTab> tab = c.make();
        ASSERT_TRUE(tab->run(c.filter)) << c.name;
        DataGrid* paged = tab->paged->grid();
        DataGrid* whole = tab->whole->grid();
        ASSERT_FALSE(whole->hasMoreRows());
        ASSERT_GE(whole->rowCount(), 6) << c.name;
        EXPECT_TRUE(paged->hasMoreRows()) << c.name;
        EXPECT_LT(paged->rowCount(), whole->rowCount()) << c.name;
        EXPECT_EQ(Footers(paged), Footers(whole)) << c.name;

        tab->pagedWindow->show();
        ScrollToEnd(paged);
        EXPECT_FALSE(paged->hasMoreRows()) << c.name;
        EXPECT_EQ(Sorted(ShownRows(paged)), Sorted(ShownRows(whole))) << c.name;
        EXPECT_EQ(Footers(paged), Footers(whole)) << c.name;
        EXPECT_TRUE(tab->t.prompter().shown().isEmpty()) << c.name;
    }
}

namespace {

// The rows as shown, leaving aside the order among rows that tie on the
// sorted column and on the time: the lines of one sale come in no set order.
QStringList InOrder(DataGrid* grid, int sorted) {
    int time = grid->columnIndex(QStringLiteral("xfrq"));
    if (time < 0) time = grid->columnIndex(QStringLiteral("jfrq"));
    const QStringList rows = ShownRows(grid);
    QList<QStringList> ties;
    QString last;
    for (int r = 0; r < rows.size(); ++r) {
        const int source = grid->sourceRow(r);
        const QString key = grid->displayText(source, sorted) + QLatin1Char('|') + grid->displayText(source, time);
        if (ties.isEmpty() || key != last) ties.append(QStringList());
        ties.last().append(rows[r]);
        last = key;
    }
    QStringList inOrder;
    for (const QStringList& same : ties) inOrder += Sorted(same);
    return inOrder;
}

int TempTables(TestDatabase& t) {
    return t.db()
        .OpenSQL(t.onServer() ? QStringLiteral("select count(*) from pg_class where relpersistence = 't' and relkind = 'r'"
                                               " and relname like 'xl_order%'")
                              : QStringLiteral("select count(*) from sqlite_temp_master where type = 'table' and name like 'xl_order%'"))
        .scalar()
        .toInt();
}

}  // namespace

// Each listing read two rows a page, sorted by each of its columns both ways
// by the engine, against the same listing read whole and sorted in the grid:
// the same rows in the same order (empty values first, numbers by value,
// names by pinyin, ties in the listing's own order), with only the first
// pages read until the operator scrolls on.
TEST(PagedReportGrid, EveryColumnBothWaysIsTheWholeListsOrderAPageAtATime) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PagedTab>()> make;
    };
    const Case cases[] = {
        {"会员消费汇总", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmHYXFTJ>, 0); }},
        {"会员消费明细", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmHYXFTJ>, 1); }},
        {"商品消费明细", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmSPXFTJ>, 1); }},
        {"会员充值统计", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmHYCZTJ>, 0); }},
        // a goods code two items share lists each of its lines twice, which
        // the choice of a page's rows by their keys alone must not lose
        {"商品消费明细, a code twice", [] { return std::make_unique<PagedTab>(std::in_place_type<TFrmSPXFTJ>, 1); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PagedTab> tab = c.make();
        if (QString::fromUtf8(c.name).endsWith(QStringLiteral("a code twice")))
            tab->t.exec(QStringLiteral("insert into sp (id,spmc,lbid,dw,dj,jhdj,sl,dzl) values"
                                       " ('A1','冰可乐','02','罐',4,2,10,1)"));
        if (QString::fromUtf8(c.name) == QStringLiteral("会员充值统计"))
            tab->t.exec(QStringLiteral("insert into hyjf (hykh,jfrq,jfje,yhje,sjjf,czy,qtbz) values"
                                       " ('0003','2026-11-05 10:00:00',200,0,null,'admin',''),"
                                       " ('0001','2026-11-05 10:00:00',20,0,20,'张三',null)"));
        ASSERT_TRUE(tab->run()) << c.name;
        DataGrid* paged = tab->paged->grid();
        DataGrid* whole = tab->whole->grid();
        ASSERT_GE(whole->rowCount(), 5) << c.name;
        for (int column = 0; column < whole->columns().size(); ++column) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const std::string what = std::string(c.name) + ' ' + whole->columns()[column].title.toStdString() +
                                         (order == Qt::AscendingOrder ? " up" : " down");
                paged->tableView()->sortByColumn(column, order);
                whole->tableView()->sortByColumn(column, order);
                EXPECT_TRUE(paged->hasMoreRows()) << what;
                EXPECT_EQ(Footers(paged), Footers(whole)) << what;
                ASSERT_TRUE(paged->fetchAll()) << what;
                EXPECT_EQ(InOrder(paged, column), InOrder(whole, column)) << what;
                // the order read whole is kept in one temporary table at most
                EXPECT_LE(TempTables(tab->t), 1) << what;
            }
        }
        // a new query keeps the order and reads its first pages only
        ASSERT_TRUE(tab->run()) << c.name;
        EXPECT_TRUE(paged->hasMoreRows()) << c.name;
        ASSERT_TRUE(paged->fetchAll());
        EXPECT_EQ(InOrder(paged, int(whole->columns().size()) - 1), InOrder(whole, int(whole->columns().size()) - 1))
            << c.name;
        EXPECT_TRUE(tab->t.prompter().shown().isEmpty()) << c.name;
        tab->pagedWindow.reset();
        EXPECT_EQ(TempTables(tab->t), 0) << c.name;
    }
}

// A column the listing cannot have the engine order by is sorted in the grid
// from every row, and the columns it can go back to the engine.
TEST(PagedReportGrid, AColumnTheEngineCannotOrderIsSortedFromEveryRow) {
    TestDatabase t;
    FillPagedFixture(t);
    ReportRun run = GoodsSalesLines(Period(t));
    run.pages->sortable.remove(QStringLiteral("hjje"));
    DataGrid paged, whole;
    for (DataGrid* grid : {&paged, &whole}) grid->setColumns(GoodsSalesLineColumns());
    ShowReportRows(paged, ReadReportRows(t.db(), run, paged, 2));
    ShowReportRows(whole, ReadReportRows(t.db(), run, whole));
    ASSERT_FALSE(whole.hasMoreRows());
    ASSERT_TRUE(paged.hasMoreRows());
    const int name = paged.columnIndex(QStringLiteral("spmc"));
    const int amount = paged.columnIndex(QStringLiteral("hjje"));
    for (const auto& [column, order, readWhole] :
         {std::tuple{name, Qt::DescendingOrder, false}, std::tuple{amount, Qt::AscendingOrder, true},
          std::tuple{amount, Qt::DescendingOrder, true}, std::tuple{name, Qt::AscendingOrder, false}}) {
        paged.tableView()->sortByColumn(column, order);
        whole.tableView()->sortByColumn(column, order);
        EXPECT_EQ(paged.hasMoreRows(), !readWhole) << column << ' ' << order;
        ASSERT_TRUE(paged.fetchAll());
        EXPECT_EQ(InOrder(&paged, column), InOrder(&whole, column)) << column << ' ' << order;
    }
}

// 导出 after a sort by the engine writes the rows in that order, read again
// from the engine page by page, not from the grid.
TEST(PagedReportGrid, ExportAfterASortWritesTheSortedOrder) {
    PagedTab tab(std::in_place_type<TFrmSPXFTJ>, 1);
    ASSERT_TRUE(tab.run());
    DataGrid* paged = tab.paged->grid();
    DataGrid* whole = tab.whole->grid();
    const int total = whole->rowCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
    tab.paged->configureExport = [&](TDBGridEhToExcel& exporter) {
        exporter.ShowProgress = false;
        exporter.chooseFile = [&](const QString&) { return path; };
        exporter.openFile = [](const QString&) { return true; };
    };
    for (const auto& [field, order] : {std::pair{"hjje", Qt::DescendingOrder}, std::pair{"spmc", Qt::AscendingOrder},
                                       std::pair{"", Qt::AscendingOrder}}) {
        const int column = field[0] ? paged->columnIndex(QString::fromLatin1(field)) : -1;
        paged->tableView()->sortByColumn(column, order);
        whole->tableView()->sortByColumn(column, order);
        ASSERT_TRUE(paged->hasMoreRows()) << field;
        const int held = paged->rowCount();
        QFile::remove(path);
        tab.paged->exportGrid();
        EXPECT_EQ(paged->rowCount(), held) << field;  // not read into the grid

        const QJsonArray rows = ReadXlsx(path)[QStringLiteral("rows")].toArray();
        ASSERT_EQ(rows.size(), total + 3) << field;  // title, column titles, every line, footer
        const int time = whole->columnIndex(QStringLiteral("xfrq"));
        const int shownColumn = column >= 0 ? column : time;
        QStringList exported, shown;
        for (int r = 0; r < total; ++r) {
            exported << rows[r + 2].toArray()[shownColumn].toVariant().toString();
            shown << whole->displayText(whole->sourceRow(r), shownColumn);
        }
        if (column == paged->columnIndex(QStringLiteral("hjje")))
            for (QString& s : exported) s = whole->columns()[column].display(s.toDouble());
        EXPECT_EQ(exported, shown) << field;
        const int amount = whole->columnIndex(QStringLiteral("hjje"));
        EXPECT_EQ(rows.last().toArray()[amount].toVariant().toString(), whole->footerText(amount)) << field;
    }
    EXPECT_TRUE(tab.t.prompter().shown().isEmpty());
}

// 查找 on a listing shown a page at a time reads on page by page only as far
// as the next match, and finds what the whole list finds, sorted or not; a
// search that finds nothing keeps no more rows than the grid held.
TEST(PagedReportGrid, FindReadsOnOnlyAsFarAsTheNextMatch) {
    PagedTab tab(std::in_place_type<TFrmHYXFTJ>, 0);
    ASSERT_TRUE(tab.run());
    DataGrid* paged = tab.paged->grid();
    DataGrid* whole = tab.whole->grid();
    const int total = whole->rowCount();
    const auto at = [](DataGrid* grid) { return grid->tableView()->currentIndex().row(); };
    const int name = whole->columnIndex(QStringLiteral("hyxm"));
    const int operatorName = whole->columnIndex(QStringLiteral("czy"));

    // in the listing's own order O'Brien's sale comes after two pages
    ASSERT_TRUE(whole->findNext(QStringLiteral("o'brien")));
    ASSERT_GE(at(whole), 4);
    ASSERT_TRUE(paged->findNext(QStringLiteral("o'brien")));
    EXPECT_EQ(at(paged), at(whole));
    EXPECT_EQ(paged->displayText(paged->currentRow(), name), QStringLiteral("O'Brien"));
    EXPECT_TRUE(paged->hasMoreRows());
    EXPECT_LT(paged->rowCount(), total);
    // the grid took the rows the search read and went on with its reader:
    // scrolling on brings every other row once
    ASSERT_TRUE(paged->fetchAll());
    EXPECT_EQ(Sorted(ShownRows(paged)), Sorted(ShownRows(whole)));

    // sorted by the engine: the next matches from the current row on, wrapping round
    for (DataGrid* grid : {paged, whole}) {
        grid->tableView()->sortByColumn(name, Qt::DescendingOrder);
        grid->selectRow(grid->sourceRow(0));
    }
    ASSERT_TRUE(paged->hasMoreRows());
    for (int press = 0; press < 4; ++press) {
        ASSERT_TRUE(whole->findNext(QStringLiteral("张三")));
        ASSERT_TRUE(paged->findNext(QStringLiteral("张三"))) << press;
        EXPECT_EQ(at(paged), at(whole)) << press;
        EXPECT_EQ(paged->displayText(paged->currentRow(), operatorName), QStringLiteral("张三"));
    }
    // a text no row holds is searched for in every row, and the grid keeps
    // only the rows it held; scrolling on reads the rest as before
    for (DataGrid* grid : {paged, whole}) {
        grid->tableView()->sortByColumn(name, Qt::AscendingOrder);
        grid->selectRow(grid->sourceRow(0));
    }
    const int held = paged->rowCount();
    ASSERT_TRUE(paged->hasMoreRows());
    EXPECT_FALSE(paged->findNext(QStringLiteral("没有这个")));
    EXPECT_EQ(paged->findChild<QLabel*>(QStringLiteral("findStatus"))->text(), QStringLiteral("未找到“没有这个”"));
    EXPECT_EQ(paged->rowCount(), held);
    EXPECT_EQ(at(paged), at(whole));
    ASSERT_TRUE(paged->fetchAll());
    EXPECT_EQ(InOrder(paged, name), InOrder(whole, name));
}

TEST(PagedReportGrid, AFailedLaterPageIsShownAndNothingIsExported) {
    PagedTab tab(std::in_place_type<TFrmSPXFTJ>, 1);
    ASSERT_TRUE(tab.run());
    DataGrid* grid = tab.paged->grid();
    ASSERT_TRUE(grid->hasMoreRows());
    const int shown = grid->rowCount();
    tab.t.exec(QStringLiteral("drop table xfsp"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
    tab.paged->configureExport = [&](TDBGridEhToExcel& exporter) {
        exporter.chooseFile = [&](const QString&) { return path; };
        exporter.openFile = [](const QString&) { return true; };
    };
    tab.paged->exportGrid();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(tab.t.prompter().shown().size(), 1);
    EXPECT_TRUE(tab.t.prompter().shown().first().text.startsWith(QStringLiteral("数据库读取失败"))) << tab.t.prompter().shown().first().text.toStdString();
    // the export read the listing again; the grid keeps what it shows, and
    // scrolling on meets the failure itself
    EXPECT_EQ(grid->rowCount(), shown);
    tab.pagedWindow->show();
    ScrollToEnd(grid);
    EXPECT_EQ(grid->readFailure(), tab.t.prompter().shown().first().text);
    EXPECT_EQ(grid->rowCount(), shown);
    EXPECT_FALSE(grid->hasMoreRows());
}
