#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/formatting.h"
#include "report_fixture.h"
#include "reports/TDBGridEhToExcel.h"
#include "reports/TFrmDYCT.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/grid_printer.h"
#include "reports/report_date_range.h"
#include "reports/report_tab.h"
#include "support/print_server.h"
#include "widgets/data_grid.h"
#include "xlsx_reader.h"

namespace {

QString pdfText(const QString& path) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    tool.waitForFinished(60000);
    // The extracted layout spaces words its own way: compare without blanks.
    return QString::fromUtf8(tool.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

void check(QListWidget* list, const QString& caption) {
    list->findItems(caption, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
}

// The summary tab of the member report, run over the fixture's period.
struct SummaryReport {
    TestDatabase t;
    std::unique_ptr<TFrmHYXFTJ> window;
    ReportTab* tab = nullptr;

    SummaryReport() {
        FillReportFixture(t);
        window = std::make_unique<TFrmHYXFTJ>(t.ctx());
        tab = window->tab(0);
        tab->period()->setPeriod(kFixtureStart, kFixtureEnd);
        EXPECT_TRUE(tab->runQuery());
    }
};

}  // namespace

TEST(PrintLayout, ColumnsMoveByTheirChecksAndTheQueryFollows) {
    SummaryReport r;
    std::unique_ptr<TFrmDYCT> layout;
    r.tab->showModal = [&](QDialog& dialog) {
        auto& d = static_cast<TFrmDYCT&>(dialog);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("打印窗体"));
        EXPECT_EQ(d.printedCaptions(), (QStringList{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
                                                    QStringLiteral("消费日期"), QStringLiteral("消费金额次数"),
                                                    QStringLiteral("会员卡类型")}));
        EXPECT_EQ(d.grid()->rowCount(), 3);
        EXPECT_EQ(d.grid()->columnWidths(), (QList<int>{70, 70, 70, 70, 70}));

        // checked items on both sides: "<" moves only the available ones
        auto* printed = d.findChild<QListWidget*>(QStringLiteral("printedList"));
        auto* available = d.findChild<QListWidget*>(QStringLiteral("availableList"));
        check(printed, QStringLiteral("会员姓名"));
        check(available, QStringLiteral("现金"));
        check(available, QStringLiteral("备注"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("toPrinted")), Qt::LeftButton);
        EXPECT_EQ(d.printedCaptions().mid(4), (QStringList{QStringLiteral("会员卡类型"), QStringLiteral("现金"),
                                                           QStringLiteral("备注")}));
        EXPECT_TRUE(d.printedCaptions().contains(QStringLiteral("会员姓名")));
        EXPECT_EQ(d.grid()->columnTitles().size(), 7);

        // every printed column back empties the grid; two back print in their new order
        for (int i = 0; i < printed->count(); ++i) printed->item(i)->setCheckState(Qt::Checked);
        d.moveAvailable();
        EXPECT_TRUE(d.printedCaptions().isEmpty());
        EXPECT_EQ(d.grid()->rowCount(), 0);
        check(available, QStringLiteral("现金"));
        check(available, QStringLiteral("会员卡号"));
        d.movePrinted();
        EXPECT_EQ(d.grid()->columnTitles(), (QStringList{QStringLiteral("会员卡号"), QStringLiteral("现金")}));
        EXPECT_EQ(d.grid()->rowCount(), 3);
        EXPECT_TRUE(r.t.prompter().shown().isEmpty());
    };
    QTest::mouseClick(r.window->findChild<QPushButton*>(QStringLiteral("summaryPrint")), Qt::LeftButton);
}

TEST(PrintLayout, PreviewPrintsTitleSubtitleFooterAndPageNumbers) {
    SummaryReport r;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    TFrmDYCT layout(r.t.ctx(), r.tab->lastRun()->print);
    layout.show();
    GridPrinter printer = layout.printer();
    printer.setFooter(QStringLiteral("制表人：admin"));
    ASSERT_TRUE(printer.printToPdf(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("会员消费汇总表"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("会员卡类型：所有类型消费时间：2026-11-01至2026-11-10"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("韩梅梅"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("制表人：admin"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("第1页共1页"))) << text;
}

TEST(PrintLayout, LongListsRunOverPagesAndTheCategoryTotalsPrintTheirFooter) {
    TestDatabase t;
    FillReportFixture(t);
    for (int i = 0; i < 120; ++i)
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,czy) values (?,'0001','2026-11-05 10:00:00',1,'admin')"),
               {QStringLiteral("20261105%1").arg(10001 + i)});
    TFrmHYXFTJ window(t.ctx());
    window.tab(0)->period()->setPeriod(kFixtureStart, kFixtureEnd);
    ASSERT_TRUE(window.tab(0)->runQuery());
    QTemporaryDir dir;
    TFrmDYCT layout(t.ctx(), window.tab(0)->lastRun()->print);
    layout.show();
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(layout.printer().printToPdf(pdf));
    const QString text = pdfText(pdf);
    const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("第1页共(\\d+)页")).match(text);
    ASSERT_TRUE(first.hasMatch()) << text;
    const int pages = first.captured(1).toInt();
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("第%1页共%1页").arg(pages))) << text;
    EXPECT_EQ(text.count(QStringLiteral("会员消费汇总表")), pages);  // the header on every page
    EXPECT_EQ(text.count(QStringLiteral("0001李雷")), 121);

    TFrmSPXFTJ goods(t.ctx());
    ReportTab* categories = goods.tab(2);
    categories->period()->setPeriod(kFixtureStart, kFixtureEnd);
    ASSERT_TRUE(categories->runQuery());
    const QString direct = dir.filePath(QStringLiteral("categories.pdf"));
    ASSERT_TRUE(categories->directPrinter().printToPdf(direct));
    const QString sheet = pdfText(direct);
    EXPECT_TRUE(sheet.contains(QStringLiteral("商品类别汇总"))) << sheet;
    EXPECT_TRUE(sheet.contains(QStringLiteral("统计日期：2026-11-01至2026-11-10"))) << sheet;
    EXPECT_TRUE(sheet.contains(QStringLiteral("36.5"))) << sheet;  // the footer's sum
    EXPECT_TRUE(sheet.contains(QStringLiteral("第1页共1页"))) << sheet;
}

TEST(GridExport, WritesTheGridAsShownAndAsksBeforeOverwriting) {
    SummaryReport r;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.xlsx"));
    QString proposed;
    QStringList opened;
    bool canOpen = false;
    r.tab->configureExport = [&](TDBGridEhToExcel& exporter) {
        exporter.chooseFile = [&](const QString& name) {
            proposed = name;
            return path;
        };
        exporter.openFile = [&](const QString& file) {
            opened << file;
            return canOpen;
        };
    };
    r.tab->grid()->tableView()->sortByColumn(r.tab->grid()->columnIndex(QStringLiteral("xfje")), Qt::DescendingOrder);
    QTest::mouseClick(r.window->findChild<QPushButton*>(QStringLiteral("summaryExport")), Qt::LeftButton);

    EXPECT_TRUE(proposed.startsWith(QStringLiteral("会员消费汇总表_")) && proposed.endsWith(QStringLiteral(".xlsx")))
        << proposed;
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(r.t.prompter().lastText().contains(QStringLiteral("没有可以打开"))) << r.t.prompter().lastText();
    const QJsonObject book = ReadXlsx(path);
    EXPECT_EQ(book[QStringLiteral("merged")].toArray(), QJsonArray{QStringLiteral("A1:N1")});
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("会员卡号"));
    EXPECT_EQ(rows[1].toArray()[13].toString(), QStringLiteral("消费编号"));  // hidden, still exported
    // rows in the grid's order (largest amount first), figures as numbers, card numbers as text
    EXPECT_EQ(rows[2].toArray()[0].toString(), QStringLiteral("0002"));
    EXPECT_EQ(rows[2].toArray()[5].toDouble(), 30);
    EXPECT_EQ(rows[4].toArray()[0].toString(), QStringLiteral("0001"));
    EXPECT_EQ(rows[5].toArray()[0].toString(), QStringLiteral("记录数："));
    EXPECT_EQ(rows[5].toArray()[1].toString(), QStringLiteral("3"));
    EXPECT_EQ(rows[5].toArray()[5].toString(), QStringLiteral("60"));

    // No to the overwrite question leaves the file; Yes writes it again
    QFile::resize(path, 10);
    r.t.prompter().clear();
    r.t.prompter().answer({false});
    r.tab->exportGrid();
    EXPECT_EQ(r.t.prompter().lastText(), QStringLiteral("已存在文件（%1），是否覆盖？").arg(path));
    EXPECT_TRUE(r.t.prompter().shown().last().defaultNo) << "a stray Enter must not replace the file";
    EXPECT_EQ(QFileInfo(path).size(), 10);
    canOpen = true;
    r.t.prompter().clear();
    r.t.prompter().answer({true});
    r.tab->exportGrid();
    EXPECT_EQ(r.t.prompter().shown().size(), 1);  // the question only
    EXPECT_EQ(ReadXlsx(path)[QStringLiteral("rows")].toArray().size(), 6);
}

// 取消 in the progress window stops the export: no file is left and nothing
// is opened or said.
TEST(GridExport, CancelStopsTheExportAndLeavesNoFile) {
    SummaryReport r;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.xlsx"));
    bool opened = false;
    r.tab->configureExport = [&](TDBGridEhToExcel& exporter) {
        exporter.chooseFile = [&](const QString&) { return path; };
        exporter.openFile = [&](const QString&) { return opened = true; };
    };
    bool pressed = false;
    QTimer::singleShot(0, [&pressed] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("exportCancel"))) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                pressed = true;
            }
        }
    });
    r.t.prompter().clear();
    r.tab->exportGrid();
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(r.t.prompter().shown().isEmpty()) << r.t.prompter().lastText().toStdString();
}

// Hidden columns go over in their places among the others, and an empty
// figure as 0, so the sheet's sums match the grid's footer.
TEST(GridExport, HiddenColumnsKeepTheirPlaceAndEmptyFiguresAreZero) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into xfxx (id,hykh,xj,czk) values ('20261101','0001',5,null)"));
    DataGrid grid;
    grid.setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("消费编号")),
                     GridColumn(QStringLiteral("xj"), QStringLiteral("现金")).number().hide(),
                     GridColumn(QStringLiteral("czk"), QStringLiteral("储值卡")).number().sum(),
                     GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"))});
    grid.setRows(t.db().OpenSQL(QStringLiteral("select id,xj,czk,hykh from xfxx")));
    const SpreadsheetTable table = TDBGridEhToExcel::TableOf(grid, QStringLiteral("消费"));
    EXPECT_EQ(table.headers, (QStringList{QStringLiteral("消费编号"), QStringLiteral("现金"), QStringLiteral("储值卡"),
                                          QStringLiteral("会员卡号")}));
    EXPECT_EQ(table.cell(0, 1).toDouble(), 5);
    const QVariant empty = table.cell(0, 2);
    EXPECT_TRUE(IsNumericValue(empty) && empty.toDouble() == 0) << empty.toString().toStdString();
    EXPECT_EQ(table.cell(0, 3).toString(), QStringLiteral("0001"));
}

// Every column of the member report printed at once: the printout turns to
// landscape or a smaller font rather than cut a date, the list's totals
// follow the last row on the last page, and the preview opens at the page's
// width.
TEST(PrintLayout, EveryColumnFitsAndTheLastPageCarriesTheTotals) {
    TestDatabase t;
    FillReportFixture(t);
    for (int i = 0; i < 60; ++i)
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,czy,bz) values (?,'0002','2026-11-05 10:%1:00',1,'admin',"
                              "'周年店庆会员日活动')")
                   .arg(i, 2, 10, QLatin1Char('0')),
               {QStringLiteral("20261105%1").arg(10001 + i)});
    TFrmHYXFTJ window(t.ctx());
    ReportTab* tab = window.tab(0);
    tab->period()->setPeriod(kFixtureStart, kFixtureEnd);
    ASSERT_TRUE(tab->runQuery());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("year.pdf"));
    bool zoomedToWidth = false;
    tab->showModal = [&](QDialog& dialog) {
        auto& layout = static_cast<TFrmDYCT&>(dialog);
        layout.show();
        auto* available = layout.findChild<QListWidget*>(QStringLiteral("availableList"));
        for (int i = 0; i < available->count(); ++i) available->item(i)->setCheckState(Qt::Checked);
        layout.movePrinted();
        ASSERT_GT(layout.printedCaptions().size(), 10);
        ASSERT_TRUE(layout.printer().printToPdf(pdf));

        QTimer::singleShot(0, &layout, [&zoomedToWidth] {
            QWidget* preview = QApplication::activeModalWidget();
            auto* pages = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            zoomedToWidth = pages && pages->zoomMode() == QPrintPreviewWidget::FitToWidth;
            if (preview) preview->close();
        });
        layout.preview();
    };
    tab->print();
    EXPECT_TRUE(zoomedToWidth);

    const QString text = pdfText(pdf);
    const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("第1页共(\\d+)页")).match(text);
    ASSERT_TRUE(first.hasMatch()) << text;
    const int pages = first.captured(1).toInt();
    ASSERT_GT(pages, 1);
    // Whole dates and notes, none cut to "…".
    EXPECT_EQ(text.count(QStringLiteral("2026-11-0510:")), 60) << text;
    EXPECT_EQ(text.count(QStringLiteral("周年店庆会员日活动")), 60) << text;
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text;
    // The totals under the report's grid, once, after the last page began.
    const qsizetype lastPage = text.indexOf(QStringLiteral("第%1页共%2页").arg(pages - 1).arg(pages));
    ASSERT_GE(lastPage, 0) << text;
    EXPECT_EQ(text.count(QStringLiteral("记录数：")), 1) << text;
    EXPECT_GT(text.indexOf(QStringLiteral("记录数：")), lastPage) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("记录数：") + QString::number(tab->grid()->rowCount()))) << text;
}

namespace {

// The fixture's goods lines and 150 sales of one line each on 5 November
// (their times a second apart): longer than the preview takes here, read 40
// rows a page, printed on small pages.
struct LongGoodsLines {
    TestDatabase t;
    std::unique_ptr<TFrmSPXFTJ> window;
    ReportTab* tab = nullptr;
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
    QString queue;        // set: the print goes to this printer queue, not to the PDF file
    bool cancel = false;  // 取消 as soon as the pages are being drawn
    // Run in the print dialog's place, after the pass for the widths.
    std::function<void()> whenChosen;
    bool cancelled = false;
    QTimer poll;

    LongGoodsLines() {
        FillReportFixture(t);
        QStringList sales, lines;
        for (int i = 0; i < 150; ++i) {
            const QString id = QStringLiteral("20261105%1").arg(10001 + i);
            sales.append(QStringLiteral("('%1','0001','2026-11-05 10:%2:%3',1,'admin')")
                             .arg(id)
                             .arg(i / 60, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0')));
            lines.append(QStringLiteral("('%1','0001','A1',3,1,1,3,3)").arg(id));
        }
        t.exec(QStringLiteral("insert into xfxx (id,hykh,xfrq,xfje,czy) values ") + sales.join(QLatin1Char(',')));
        t.exec(QStringLiteral("insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values ") + lines.join(QLatin1Char(',')));
        window = std::make_unique<TFrmSPXFTJ>(t.ctx());
        tab = window->tab(1);
        tab->setPageRows(40);
        tab->previewRows = 100;
        tab->period()->setPeriod(kFixtureStart, kFixtureEnd);
        EXPECT_TRUE(tab->runQuery());
        tab->choosePrinter = [this](QPrinter& printer) {
            if (queue.isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printer.setPageSize(QPageSize(QSizeF(150, 120), QPageSize::Millimeter));
            } else {
                printer.setPrinterName(queue);
            }
            if (whenChosen) whenChosen();
            if (cancel) pressCancelWhenShown();
            return true;
        };
        // 预览 in the print layout window with the sale's time printed last.
        tab->showModal = [](QDialog& dialog) {
            auto& layout = static_cast<TFrmDYCT&>(dialog);
            layout.show();
            check(layout.findChild<QListWidget*>(QStringLiteral("availableList")), QStringLiteral("消费日期"));
            layout.movePrinted();
            EXPECT_LT(layout.grid()->rowCount(), 155);  // its first page only
            layout.preview();
        };
        t.prompter().clear();
    }

    void pressCancelWhenShown() {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* button = window->findChild<QPushButton*>(QStringLiteral("printCancel"));
                if (button && window->isVisible() && !cancelled) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    cancelled = true;
                }
            }
        });
        poll.start(0);
    }
};

}  // namespace

// Past the preview's limit the rows are read again page by page as the pages
// are drawn: every row once, in the listing's order, the page count right on
// every page, and the totals after the last row.
TEST(LongPrint, PagesAreBuiltFromTheRowsAsTheyAreRead) {
    LongGoodsLines r;
    r.tab->print();
    ASSERT_EQ(r.t.prompter().shown().size(), 1) << r.t.prompter().lastText().toStdString();
    EXPECT_TRUE(r.t.prompter().lastText().contains(QStringLiteral("共155行"))) << r.t.prompter().lastText();
    EXPECT_TRUE(r.t.prompter().lastText().contains(QStringLiteral("将直接打印"))) << r.t.prompter().lastText();

    const QString text = pdfText(r.pdf);
    QStringList times;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("2026-11-\\d\\d\\d\\d:\\d\\d:\\d\\d")).globalMatch(text))
        times.append(m.captured());
    QStringList expected{QStringLiteral("2026-11-0100:00:00"), QStringLiteral("2026-11-0100:00:00")};
    for (int i = 0; i < 150; ++i)
        expected.append(QStringLiteral("2026-11-0510:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
    // the period ends with the midnight after its last day
    expected << QStringLiteral("2026-11-1023:59:00") << QStringLiteral("2026-11-1023:59:00")
             << QStringLiteral("2026-11-1100:00:00");
    EXPECT_EQ(times, expected);

    const QRegularExpressionMatch first = QRegularExpression(QStringLiteral("第1页共(\\d+)页")).match(text);
    ASSERT_TRUE(first.hasMatch()) << text;
    const int pages = first.captured(1).toInt();
    EXPECT_GT(pages, 3);
    qsizetype at = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString mark = QStringLiteral("第%1页共%2页").arg(page).arg(pages);
        EXPECT_EQ(text.count(mark), 1) << mark;
        EXPECT_GT(text.indexOf(mark), at) << mark;
        at = text.indexOf(mark);
    }
    EXPECT_EQ(text.count(QStringLiteral("商品消费明细")), pages);
    const QString total = r.tab->grid()->footerText(QStringLiteral("hjje"));
    ASSERT_FALSE(total.isEmpty());
    EXPECT_GT(text.lastIndexOf(total), text.lastIndexOf(QStringLiteral("2026-11-1100:00:00"))) << text;
    EXPECT_GT(text.lastIndexOf(QStringLiteral("合计：")), text.lastIndexOf(QStringLiteral("2026-11-1100:00:00")));
    EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lines.pdf")});
}

// A print stopped by 取消 or by a failed read leaves no file, not even a
// part, and a file of the same name that was there is as it was; 取消 says
// nothing, a failed read says why.
TEST(LongPrint, CancelOrAFailedReadLeavesNoFile) {
    struct Case {
        const char* name;
        bool cancel;  // 取消 as soon as the pages are drawn, else the lines go before they are read again
    };
    for (const Case& c : {Case{"cancel", true}, Case{"failed read", false}}) {
        SCOPED_TRACE(c.name);
        LongGoodsLines r;
        {
            QFile old(r.pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        r.cancel = c.cancel;
        if (!c.cancel) r.whenChosen = [&r] { r.t.exec(QStringLiteral("drop table xfsp")); };
        r.tab->print();
        EXPECT_EQ(r.cancelled, c.cancel);
        QFile old(r.pdf);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lines.pdf")});
        const QList<ScriptedPrompter::Shown>& shown = r.t.prompter().shown();
        ASSERT_EQ(shown.size(), c.cancel ? 1 : 2);
        if (!c.cancel) EXPECT_TRUE(shown.last().text.startsWith(QStringLiteral("数据库读取失败："))) << shown.last().text;
    }
}

// To a printer queue the pages go as one PDF job once all are drawn: a print
// stopped by 取消 sends nothing, the next one the whole listing.
TEST(LongPrint, AQueueGetsTheWholePrintoutOrNothing) {
    PrintServer server;
    QString problem = server.start();
    if (problem.isEmpty()) problem = server.addQueue(QStringLiteral("reports"));
    ASSERT_TRUE(problem.isEmpty()) << problem;
    LongGoodsLines r;
    r.queue = QStringLiteral("reports");
    r.cancel = true;
    r.tab->print();
    ASSERT_TRUE(r.cancelled);
    r.cancel = false;
    r.tab->print();
    ASSERT_EQ(r.t.prompter().shown().size(), 2) << r.t.prompter().lastText();

    QByteArray job;
    QElapsedTimer clock;
    clock.start();
    while (!job.contains("%%EOF") && clock.elapsed() < 20000) {
        QThread::msleep(50);
        job = server.printed(QStringLiteral("reports"), 1);
    }
    QThread::msleep(500);  // time for a second job, if one was sent
    job = server.printed(QStringLiteral("reports"), 1);
    EXPECT_EQ(job.count("%PDF-"), 1);
    QFile received(r.dir.filePath(QStringLiteral("received.pdf")));
    ASSERT_TRUE(received.open(QIODevice::WriteOnly));
    received.write(job);
    received.close();
    const QString text = pdfText(received.fileName());
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("2026-11-\\d\\d\\d\\d:\\d\\d:\\d\\d"))), 155) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("第1页共"))) << text;
}
