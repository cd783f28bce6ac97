#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include "report_fixture.h"
#include "reports/TDBGridEhToExcel.h"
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

TEST(PagedReportGrid, SortingByATitleAndExportTakeEveryRow) {
    PagedTab tab(std::in_place_type<TFrmSPXFTJ>, 1);
    ASSERT_TRUE(tab.run());
    DataGrid* paged = tab.paged->grid();
    DataGrid* whole = tab.whole->grid();
    const int total = whole->rowCount();
    ASSERT_TRUE(paged->hasMoreRows());

    // 合计金额 descending, then 商品名称 by pinyin: all rows, in the order of the whole list sorted alike
    for (const auto& [title, order] : {std::pair{QStringLiteral("合计金额"), Qt::DescendingOrder},
                                       std::pair{QStringLiteral("商品名称"), Qt::AscendingOrder}}) {
        const int column = int(paged->columnTitles().indexOf(title));
        ASSERT_GE(column, 0);
        paged->tableView()->sortByColumn(column, order);
        whole->tableView()->sortByColumn(column, order);
        EXPECT_FALSE(paged->hasMoreRows());
        ASSERT_EQ(paged->rowCount(), total);
        QStringList pagedColumn, wholeColumn;
        for (int r = 0; r < total; ++r) {
            pagedColumn.append(paged->displayText(paged->sourceRow(r), column));
            wholeColumn.append(whole->displayText(whole->sourceRow(r), column));
        }
        EXPECT_EQ(pagedColumn, wholeColumn) << title.toStdString();
    }

    // a new query after sorting keeps the order, so it reads every row again
    ASSERT_TRUE(tab.paged->runQuery());
    EXPECT_EQ(paged->rowCount(), total);
    paged->tableView()->sortByColumn(-1, Qt::AscendingOrder);

    // export of a list read in pages writes every row and the whole list's footer
    ASSERT_TRUE(tab.paged->runQuery());
    ASSERT_TRUE(paged->hasMoreRows());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
    tab.paged->configureExport = [&](TDBGridEhToExcel& exporter) {
        exporter.ShowProgress = false;
        exporter.chooseFile = [&](const QString&) { return path; };
        exporter.openFile = [](const QString&) { return true; };
    };
    tab.paged->exportGrid();
    // read again page by page as it was written: the grid still holds its first pages only
    EXPECT_TRUE(paged->hasMoreRows());
    const QJsonArray rows = ReadXlsx(path)[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), total + 3);  // title, column titles, every line, footer
    const int amount = int(whole->columnTitles().indexOf(QStringLiteral("合计金额")));
    EXPECT_EQ(rows.last().toArray()[amount].toVariant().toString(), whole->footerText(amount));
    // every line once (the lines of one sale come in no set order)
    const int name = int(whole->columnTitles().indexOf(QStringLiteral("商品名称")));
    QStringList exported, shown;
    for (int r = 0; r < total; ++r) {
        exported << rows[r + 2].toArray()[name].toString() + QLatin1Char('|') +
                        QString::number(rows[r + 2].toArray()[amount].toDouble());
        shown << whole->displayText(whole->sourceRow(r), name) + QLatin1Char('|') +
                     QString::number(whole->value(whole->sourceRow(r), QStringLiteral("hjje")).toDouble());
    }
    EXPECT_EQ(Sorted(exported), Sorted(shown));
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
