/*
 * Drives the takings, shift and commission windows through their widgets and replaceable hooks
 * against the takings fixture database. The tests replace showModal, showSheet, showGridPreview,
 * choosePrinter and configureExport so that no dialog blocks and all output goes to temporary
 * files. Results are read from grid rows and footers and from the takings panel's figures, looked
 * up by caption. Printed output is checked with pdftotext, and exported output with ReadXlsx.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>

#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmDYCT.h"
#include "reports/TFrmJBTJ.h"
#include "reports/TFrmYGTCTJ.h"
#include "reports/TFrmZHTJ.h"
#include "reports/grid_printer.h"
#include "reports/report_date_range.h"
#include "reports/takings_panel.h"
#include "reports/takings_sheet.h"
#include "takings_fixture.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "xlsx_reader.h"

namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so a missing button records a failure
// and the caller carries on.
void Click(QWidget& window, const char* name) {
    auto* button = window.findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The caption includes the full-width colon, as in 现金消费：; without it the panel lookup would not
// match.
QString Figure(TakingsWindow& w, const char* caption) { return w.panel()->figure(QString::fromUtf8(caption)); }

}  // namespace

TEST(OverallWindow, PeriodOptionsOperatorAndPrintingByTab) {
    TestDatabase t;
    FillTakingsFixture(t);
    // CurrentOperator is the name printed under 操作员, whatever operator filter is chosen.
    t.session().CurrentOperator = QStringLiteral("admin");
    TFrmZHTJ w(t.ctx());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("综合统计"));
    const QDate today = QDate::currentDate();
    // The window opens in single-day mode on today, with the start field disabled.
    EXPECT_TRUE(w.singleDay()->isChecked());
    EXPECT_FALSE(w.startField()->isEnabled());
    EXPECT_EQ(w.startField()->date(), today);

    // nothing before the first 统计
    int layouts = 0;
    // Printing before any compute must open nothing, so the counter stays at zero.
    w.showModal = [&](QDialog&) { ++layouts; };
    Click(w, "print");
    EXPECT_EQ(layouts, 0);

    // Switching to range enables the date fields. The operator is then set to 张三, whose sales give
    // two lines totalling 11 and one recharge.
    w.range()->setChecked(true);
    EXPECT_TRUE(w.startField()->isEnabled());
    w.startField()->setDate(kFixtureStart);
    w.endField()->setDate(kFixtureEnd);
    w.operators()->setCurrentText(QStringLiteral("张三"));
    Click(w, "compute");
    EXPECT_EQ(w.salesGrid()->rowCount(), 2);
    EXPECT_EQ(w.salesGrid()->footerText(QStringLiteral("hjje")), QStringLiteral("11"));
    EXPECT_EQ(w.rechargeGrid()->rowCount(), 1);
    EXPECT_EQ(Figure(w, "现金消费："), QStringLiteral("0元"));
    EXPECT_EQ(Figure(w, "储值卡消费："), QStringLiteral("20.00元"));
    // The turnover of 220 is card sales of 20 plus recharges of 200.
    EXPECT_EQ(Figure(w, "营业金额："), QStringLiteral("220.00元"));
    EXPECT_EQ(Figure(w, "统计日期："), QStringLiteral("2026-11-01至2026-11-10"));
    EXPECT_EQ(Figure(w, "操作员："), QStringLiteral("admin"));  // who prints, whatever operator is chosen

    // the sales tab prints through the print layout window with its own rows
    w.showModal = [&](QDialog& dialog) {
        // inilistbox is called by hand because the dialog is never shown. Its first printed
        // caption is the goods number column.
        auto& layout = static_cast<TFrmDYCT&>(dialog);
        layout.inilistbox();
        EXPECT_EQ(layout.grid()->rowCount(), 2);
        EXPECT_EQ(layout.printedCaptions().first(), QStringLiteral("商品编号"));
        ++layouts;
    };
    Click(w, "print");
    EXPECT_EQ(layouts, 1);
    int sheets = 0;
    w.showSheet = [&](const TakingsSheet&) { ++sheets; };
    // Tab index 2 is the summary, which prints through showSheet rather than the layout dialog.
    w.tabs()->setCurrentIndex(2);
    Click(w, "print");
    EXPECT_EQ(sheets, 1);

    // 单日数据 shows today alone; 当月数据 overwrites the typed dates; an empty day is all "0元"
    w.singleDay()->setChecked(true);
    w.operators()->setCurrentIndex(0);
    // compute returns whether it ran; in single-day mode the period is today alone, and the test
    // expects every figure to be 0元.
    ASSERT_TRUE(w.compute());
    EXPECT_EQ(Figure(w, "统计日期："), DateText(today));
    EXPECT_EQ(Figure(w, "营业金额："), QStringLiteral("0元"));
    EXPECT_EQ(Figure(w, "实收现金："), QStringLiteral("0元"));
    w.range()->setChecked(true);
    w.startField()->setDate(kFixtureStart);
    // Checking thisMonth rewrites the start to the first of the current month and the end to
    // today, replacing the start just typed.
    w.thisMonth()->setChecked(true);
    EXPECT_EQ(w.startField()->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w.endField()->date(), today);

    // a start after the end is refused and the figures stay
    w.range()->setChecked(true);
    w.startField()->setDate(kFixtureEnd);
    w.endField()->setDate(kFixtureStart);
    // A start after the end makes compute return false with a prompt, and the panel keeps the
    // figures of the last good run.
    EXPECT_FALSE(w.compute());
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("开始日期不能晚于结束日期！"));
    EXPECT_EQ(Figure(w, "统计日期："), DateText(today));
}

TEST(ShiftWindow, ListsAndSumsToTheSecondAndPrintsEachTab) {
    TestDatabase t;
    FillTakingsFixture(t);
    t.session().CurrentOperator = QStringLiteral("admin");
    TFrmJBTJ w(t.ctx());
    w.show();
    // The defaults are a start time of midnight and an end date of today.
    EXPECT_EQ(w.startTime()->time(), QTime(0, 0, 0));
    EXPECT_EQ(w.endDate()->date(), QDate::currentDate());

    w.startDate()->setDate(kFixtureEnd);
    w.endDate()->setDate(kFixtureEnd);
    // Ending at 23:30 drops the 23:59 sale but keeps the 100 cash recharge, so the turnover and
    // the cash received are both 100.
    w.endTime()->setTime(QTime(23, 30, 0));
    Click(w, "compute");
    EXPECT_EQ(w.salesGrid()->rowCount(), 0);  // the sale at 23:59 is after the shift
    EXPECT_EQ(w.rechargeGrid()->rowCount(), 1);
    EXPECT_EQ(w.rechargeGrid()->footerText(QStringLiteral("jfje")), QStringLiteral("100"));
    EXPECT_EQ(Figure(w, "现金交费："), QStringLiteral("100.00元"));
    EXPECT_EQ(Figure(w, "营业金额："), QStringLiteral("100.00元"));
    EXPECT_EQ(Figure(w, "实收现金："), QStringLiteral("100.00元"));
    EXPECT_EQ(Figure(w, "统计日期："), QStringLiteral("2026-11-10至2026-11-10"));

    QStringList printed;
    // Tab 1 prints through showGridPreview, and its subtitle gives both moments to the second.
    w.showGridPreview = [&](const GridPrinter& printer) { printed << printer.title() << printer.subtitle(); };
    w.tabs()->setCurrentIndex(1);
    Click(w, "print");
    EXPECT_EQ(printed, (QStringList{QStringLiteral("会 员 充 值 记 录"),
                                    QStringLiteral("统计时间：从2026-11-10 00:00:00至2026-11-10 23:30:00")}));

    // the summary sheet prints what the summary tab shows
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    // The sheet prints into the temporary folder, and a non-empty file shows that printToPdf wrote
    // it.
    w.showSheet = [&](const TakingsSheet& sheet) { EXPECT_TRUE(sheet.printToPdf(pdf)); };
    w.tabs()->setCurrentIndex(2);
    Click(w, "print");
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);

    // an end before the start is refused
    w.endTime()->setTime(QTime(0, 0, 0));
    w.startTime()->setTime(QTime(8, 0, 0));
    // An end of midnight with a start of 8:00 on the same day is refused, and the recharge grid
    // keeps its row.
    EXPECT_FALSE(w.compute());
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("开始时间不能晚于结束时间！"));
    EXPECT_EQ(w.rechargeGrid()->rowCount(), 1);
}

// A shift's sales list past the preview's limit prints straight from its
// pages, read again: every sale once, in time order, or in the order of the
// title clicked (the engine's, the rows not shown yet included).
TEST(ShiftWindow, ALongSalesListPrintsFromItsPagesInTheGridsOrder) {
    // Runs once in the grid's own order and once sorted by xfrq descending, each time on a fresh
    // database.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted by time, latest first" : "own order");
        TestDatabase t;
        FillTakingsFixture(t);
        QStringList sales;
        // The 600 sales are one second apart from 10:00:00: i gives minute i/60 and second i%60,
        // so i = 125 is 10:02:05. Their ids start at 10001.
        for (int i = 0; i < 600; ++i)
            sales.append(QStringLiteral("('20261115%1','0001','2026-11-15 10:%2:%3',1,1,'admin')")
                             .arg(10001 + i)
                             .arg(i / 60, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0')));
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,xj,czy) values ") + sales.join(QLatin1Char(',')));
        t.session().CurrentOperator = QStringLiteral("admin");
        TFrmJBTJ w(t.ctx());
        w.startDate()->setDate(QDate(2026, 11, 15));
        w.endDate()->setDate(QDate(2026, 11, 15));
        w.endTime()->setTime(QTime(23, 59, 59));
        Click(w, "compute");
        // hasMoreRows shows that the grid fetched only part of the 600 rows, so printing has to
        // read the rest itself.
        ASSERT_TRUE(w.salesGrid()->hasMoreRows());
        if (sorted) {
            DataGrid* grid = w.salesGrid();
            grid->tableView()->sortByColumn(grid->columnIndex(QStringLiteral("xfrq")), Qt::DescendingOrder);
            ASSERT_TRUE(grid->hasMoreRows()) << "sorted by the engine, not read whole";
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("shift.pdf"));
        // A previewRows of 100 is below 600, so printing must skip the preview, and the preview
        // hook fails the test if it is reached. choosePrinter sends the output to a PDF.
        w.previewRows = 100;
        w.showGridPreview = [](const GridPrinter&) { ADD_FAILURE() << "previewed"; };
        w.choosePrinter = [&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        t.prompter().clear();
        w.tabs()->setCurrentIndex(0);
        Click(w, "print");
        // Exactly one prompt is expected during the print; if not, its text is shown.
        ASSERT_EQ(t.prompter().shown().size(), 1) << t.prompter().lastText().toStdString();

        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString text = QString::fromUtf8(tool.readAllStandardOutput());
        QStringList times;
        for (const QRegularExpressionMatch& m :
             QRegularExpression(QStringLiteral("2026-11-15 10:\\d\\d:\\d\\d")).globalMatch(text))
            times.append(m.captured());
        // Each time must print exactly once: 600 matches in the expected direction, and 600
        // distinct values mean no row was printed twice or dropped.
        ASSERT_EQ(times.size(), 600);
        if (sorted)
            EXPECT_TRUE(std::is_sorted(times.crbegin(), times.crend()));
        else
            EXPECT_TRUE(std::is_sorted(times.cbegin(), times.cend()));
        EXPECT_EQ(QSet<QString>(times.cbegin(), times.cend()).size(), 600);
    }
}

TEST(CommissionWindow, SummaryThenTheLinesOfTheEmployeeClicked) {
    TestDatabase t;
    FillTakingsFixture(t);
    TFrmYGTCTJ w(t.ctx());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("员工提成统计"));
    // Four entries: one for all employees plus the three that EmployeeChoices lists.
    EXPECT_EQ(w.employees()->count(), 4);
    EXPECT_EQ(w.summaryGrid()->rowCount(), 0);  // today's summary, run on opening

    w.period()->setPeriod(kFixtureStart, kFixtureEnd);
    Click(w, "query");
    ASSERT_EQ(w.summaryGrid()->rowCount(), 3);
    // These footers show two decimals: 165+3+8 gives 176.00, and 21+0.3+1 gives 22.30.
    EXPECT_EQ(w.summaryGrid()->footerText(QStringLiteral("xfzje")), QStringLiteral("176.00"));
    EXPECT_EQ(w.summaryGrid()->footerText(QStringLiteral("tczje")), QStringLiteral("22.30"));

    // nothing to print or export before an employee is clicked
    int layouts = 0;
    // With no employee clicked, print opens nothing.
    w.showModal = [&](QDialog&) { ++layouts; };
    Click(w, "print");
    EXPECT_EQ(layouts, 0);

    // selectWhere only moves the current cell to employee 1. The click on that cell is what loads
    // the lines: two rows with a commission total of 21.00.
    w.summaryGrid()->selectWhere(QStringLiteral("yg"), 1);
    QTableView* view = w.summaryGrid()->tableView();
    const QModelIndex cell = view->currentIndex();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    ASSERT_EQ(w.linesGrid()->rowCount(), 2);
    EXPECT_EQ(w.linesGrid()->footerText(QStringLiteral("tczje")), QStringLiteral("21.00"));

    // choosing the second 王五 lists only that employee; the lines stay
    w.employees()->setCurrentIndex(3);
    Click(w, "query");
    ASSERT_EQ(w.summaryGrid()->rowCount(), 1);
    EXPECT_EQ(w.summaryGrid()->value(0, QStringLiteral("yg")).toInt(), 3);
    EXPECT_EQ(w.linesGrid()->rowCount(), 2);

    // Printing now passes the clicked employee's two lines to TFrmDYCT.
    w.showModal = [&](QDialog& dialog) {
        auto& layout = static_cast<TFrmDYCT&>(dialog);
        layout.inilistbox();
        EXPECT_EQ(layout.grid()->rowCount(), 2);
        ++layouts;
    };
    Click(w, "print");
    EXPECT_EQ(layouts, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("commissions.xlsx"));
    // The exporter's file chooser and opener are replaced, so the file lands in the temporary
    // folder and nothing is opened.
    w.configureExport = [&](TDBGridEhToExcel& exporter) {
        exporter.chooseFile = [&](const QString&) { return path; };
        exporter.openFile = [](const QString&) { return true; };
    };
    Click(w, "export");
    const QJsonArray rows = ReadXlsx(path)[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 5);  // title, column titles, two lines, footer
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("员工提成统计明细表"));
    // Index 8, the ninth column of the footer row, holds the commission total 21.00.
    EXPECT_EQ(rows[4].toArray()[8].toString(), QStringLiteral("21.00"));
}
