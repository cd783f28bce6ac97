/*
 * Drives the member statistics window, its advanced-query dialog, its chart and the consumption
 * page's statistics button through widgets found by object name, over the member fixture. Hooks on
 * the window and tab (showAdvanced, chooseImageFile, printChartWith, showModal) replace the modal
 * dialogs and file choosers, so each test acts inside a dialog or picks the output file itself.
 * StatisticsWindow builds the window on the fixture and sets the list tab's period to 1–10
 * November before the test does anything. A separate test feeds 5000 groups to a chart and samples
 * its picture along one line.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "member_fixture.h"
#include "reports/TFrmDYCT.h"
#include "reports/TFrmHYQKTJ.h"
#include "reports/TFrmHYQKTJ_GJCX.h"
#include "reports/member_chart.h"
#include "reports/report_date_range.h"
#include "reports/report_tab.h"
#include "sales/TFrmHYXF.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"

namespace {

// Looks a child up by object name; when none has it, a non-fatal failure is recorded and null is
// returned.
template <class T>
T* Child(QWidget& parent, const QString& name) {
    T* child = parent.findChild<T*>(name);
    EXPECT_TRUE(child) << name;
    return child;
}

// Keys reach a window's shortcuts only while it is the active window.
void PressKey(QDialog& dialog, Qt::Key key) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The key goes to the name field, a control that is enabled whatever is checked; the ASSERT
    // above only leaves this helper, not the test.
    QTest::keyClick(Child<QLineEdit>(dialog, QStringLiteral("hyxmEdit")), key);
}

void Click(QWidget& parent, const QString& name) {
    QTest::mouseClick(Child<QAbstractButton>(parent, name), Qt::LeftButton);
}

// Reads hykh through sourceRow so each view row maps to its model row, then sorts, so the grid's
// own order does not matter.
QStringList listed(const DataGrid& grid) {
    QStringList found;
    for (int row = 0; row < grid.rowCount(); ++row)
        found << grid.value(grid.sourceRow(row), QStringLiteral("hykh")).toString();
    found.sort();
    return found;
}

// How many members the print layout of the list would print.
int printedRows(ReportTab& tab) {
    int rows = -1;
    // Replaces the modal run so print() does not block; the dialog is taken to be the TFrmDYCT
    // layout, and its grid rows are counted.
    tab.showModal = [&](QDialog& dialog) {
        auto& layout = static_cast<TFrmDYCT&>(dialog);
        layout.show();
        rows = layout.grid()->rowCount();
    };
    tab.print();
    return rows;
}

struct StatisticsWindow {
    TestDatabase t;
    // Declared after t, so the window is destroyed before the database it was built on.
    std::unique_ptr<TFrmHYQKTJ> window;
    ReportTab* list = nullptr;

    StatisticsWindow() {
        FillMemberFixture(t);
        window = std::make_unique<TFrmHYQKTJ>(t.ctx());
        window->resize(1000, 640);
        window->show();
        list = window->tab(0);
        list->period()->setPeriod(kJoinStart, kJoinEnd);
    }
};

}  // namespace

TEST(MemberStatisticsWindow, ListsFiltersAndTheAdvancedQuery) {
    StatisticsWindow w;
    TFrmHYQKTJ& window = *w.window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("会员情况统计"));
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral(" 表格显示 "));
    EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral(" 图表显示 "));
    QComboBox* cardName = window.cardNameBox();
    ASSERT_EQ(cardName->count(), 3);
    EXPECT_EQ(cardName->currentText(), QStringLiteral("所有名称"));

    Child<QComboBox>(window, QStringLiteral("listCardType"))->setCurrentText(QStringLiteral("储值卡"));
    Click(window, QStringLiteral("listQuery"));
    DataGrid* grid = w.list->grid();
    EXPECT_EQ(listed(*grid), (QStringList{QStringLiteral("0002"), QStringLiteral("0003")}));
    // Two stored-value members joined in the period, 0002 and 0003: points 150+80 = 230,
    // consumption 300+0 = 300, balance 250+100 = 350.
    EXPECT_EQ(grid->footerText(QStringLiteral("hykh")), QStringLiteral("记录数："));
    EXPECT_EQ(grid->footerText(QStringLiteral("jrrq")), QStringLiteral("2"));
    EXPECT_EQ(grid->footerText(QStringLiteral("qtxx")), QStringLiteral("合计："));
    EXPECT_EQ(grid->footerText(QStringLiteral("hyjf")), QStringLiteral("230"));
    EXPECT_EQ(grid->footerText(QStringLiteral("hyje")), QStringLiteral("300"));
    EXPECT_EQ(grid->footerText(QStringLiteral("knje")), QStringLiteral("350"));

    // the advanced query: choices follow their box, text fields are always open
    window.showAdvanced = [](TFrmHYQKTJ_GJCX& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("高级查询"));
        auto* compare = Child<QComboBox>(dialog, QStringLiteral("hyjfCompare"));
        auto* points = Child<QSpinBox>(dialog, QStringLiteral("hyjfValue"));
        EXPECT_FALSE(compare->isEnabled());
        EXPECT_FALSE(Child<QWidget>(dialog, QStringLiteral("jrrqStart"))->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(dialog, QStringLiteral("hyxmEdit"))->isEnabled());
        Child<QCheckBox>(dialog, QStringLiteral("hyjfCheck"))->setChecked(true);
        EXPECT_TRUE(compare->isEnabled() && points->isEnabled());
        compare->setCurrentText(QStringLiteral(">"));
        points->setValue(100);
        Child<QCheckBox>(dialog, QStringLiteral("klxmcCheck"))->setChecked(true);
        Child<QComboBox>(dialog, QStringLiteral("klxmcChoice"))->setCurrentText(QStringLiteral("储值卡"));
        PressKey(dialog, Qt::Key_F5);
    };
    Click(window, QStringLiteral("listAdvanced"));
    EXPECT_EQ(listed(*grid), QStringList{QStringLiteral("0002")});
    EXPECT_EQ(printedRows(*w.list), 1);

    // F4, or 查询 with nothing checked, leaves the list and what prints alone
    for (const int key : {int(Qt::Key_F4), int(Qt::Key_F5)}) {
        window.showAdvanced = [key](TFrmHYQKTJ_GJCX& dialog) { PressKey(dialog, Qt::Key(key)); };
        window.advancedQuery();
        EXPECT_EQ(listed(*grid), QStringList{QStringLiteral("0002")}) << key;
        EXPECT_EQ(printedRows(*w.list), 1) << key;
    }

    // a figure that cannot be used is said in the dialog, which stays open
    window.showAdvanced = [&w](TFrmHYQKTJ_GJCX& dialog) {
        dialog.show();
        Child<QCheckBox>(dialog, QStringLiteral("jrrqCheck"))->setChecked(true);
        Child<DateField>(dialog, QStringLiteral("jrrqStart"))->setDate(QDate::currentDate().addDays(1));
        dialog.search();
        EXPECT_EQ(w.t.prompter().lastText(), QStringLiteral("加入日期：开始日期不能晚于结束日期！"));
        EXPECT_FALSE(dialog.Saved);
        EXPECT_TRUE(dialog.isVisible());
    };
    window.advancedQuery();
    EXPECT_EQ(listed(*grid), QStringList{QStringLiteral("0002")});
}

TEST(MemberStatisticsWindow, DrawsSavesAndPrintsTheChart) {
    StatisticsWindow w;
    TFrmHYQKTJ& window = *w.window;
    window.tabs()->setCurrentIndex(1);
    // nothing chosen: nothing drawn
    EXPECT_EQ(window.chartChoice()->currentIndex(), -1);
    Click(window, QStringLiteral("chartDraw"));
    EXPECT_TRUE(window.chart()->isEmpty());
    EXPECT_FALSE(Child<QPushButton>(window, QStringLiteral("chartSave"))->isEnabled());

    window.chartChoice()->setCurrentText(QStringLiteral("按会员卡类型"));
    Click(window, QStringLiteral("chartDraw"));
    MemberChart* chart = window.chart();
    EXPECT_EQ(chart->labels(),
              (QStringList{QStringLiteral("储值卡"), QStringLiteral("折扣卡"), QStringLiteral("计次卡")}));
    // These are the fixture's counts of 储值卡, 折扣卡 and 计次卡, and the choice's text serves as both the
    // chart title and the axis title.
    EXPECT_EQ(chart->values(), (QList<double>{2, 2, 1}));
    EXPECT_EQ(chart->title(), QStringLiteral("按会员卡类型"));
    EXPECT_EQ(chart->axisTitle(), QStringLiteral("按会员卡类型"));

    window.chartChoice()->setCurrentText(QStringLiteral("按出生日期"));
    Click(window, QStringLiteral("chartDraw"));
    EXPECT_EQ(chart->labels(),
              (QStringList{QString(), QStringLiteral("1985-12-31"), QStringLiteral("1990-05-01")}));
    // The two members without a birth date form the first, unlabelled bar.
    EXPECT_EQ(chart->values(), (QList<double>{2, 1, 2}));

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart"));
    // The returned path has no extension; the image lands at that path with .png added.
    window.chooseImageFile = [&](const QString& proposed) {
        EXPECT_TRUE(proposed.endsWith(QStringLiteral("会员情况统计图.png"))) << proposed;
        return png;
    };
    Click(window, QStringLiteral("chartSave"));
    const QImage saved(png + QStringLiteral(".png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), chart->widget()->size());
    // the bars are drawn in the series' colour, not only the white background
    int coloured = 0;
    // Samples every fourth pixel each way; white has zero saturation, so only the drawn series
    // counts above 80.
    for (int y = 0; y < saved.height(); y += 4)
        for (int x = 0; x < saved.width(); x += 4)
            if (saved.pixelColor(x, y).hsvSaturation() > 80) ++coloured;
    EXPECT_GT(coloured, 50);

    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    // Prints to a PDF instead of a printer; pdftotext then extracts its text, and the whitespace
    // is removed so labels split across runs still match.
    window.printChartWith = [&](MemberChart& shown) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        shown.print(&printer);
    };
    Click(window, QStringLiteral("chartPrint"));
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    tool.waitForFinished(60000);
    const QString text =
        QString::fromUtf8(tool.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QStringLiteral("按出生日期"))) << text;
    EXPECT_TRUE(text.contains(QStringLiteral("1985-12-31"))) << text;
}

// The consumption page's 会员查询 opens the statistics behind its own key.
// One bar per birth date of a large shop: thousands of bars, each narrower
// than a pixel, still fill the plot side by side at their heights, and read
// back whole.
TEST(MemberChart, ThousandsOfBarsFillThePlot) {
    QList<ChartGroup> groups;
    // Heights run from 60 to 100, since (i*37)%41 lies between 0 and 40; the last, i=4999, is
    // 60+12 = 72.
    for (int i = 0; i < 5000; ++i) groups.append({QStringLiteral("d%1").arg(i), 60 + (i * 37) % 41});
    QString missing;
    // Gives null and fills missing when no chart can be made, which the assert then reports.
    const std::unique_ptr<MemberChart> made(CreateMemberChart(nullptr, &missing));
    ASSERT_TRUE(made) << missing.toStdString();
    MemberChart& chart = *made;
    // About 960 pixels for 5000 bars makes each bar narrower than a pixel.
    chart.widget()->resize(960, 520);
    chart.showGroups(QStringLiteral("按出生日期"), groups);
    ASSERT_EQ(chart.values().size(), 5000);
    EXPECT_EQ(chart.values()[4999], 60 + (4999 * 37) % 41);
    EXPECT_EQ(chart.labels()[4999], QStringLiteral("d4999"));

    // Every bar reaches above half the highest: along a line at a third of
    // the plot's height almost every pixel is a bar's colour.
    const QImage picture = chart.picture();
    const QRect plot = chart.plotArea();
    // A line a third of the plot's height above its bottom; bars of 60 to 100 are expected to
    // cross it.
    const int y = plot.bottom() - plot.height() / 3;
    int coloured = 0;
    // Running from left+1 to right-1 skips both border columns, width-2 pixels in all, the figure
    // the 90% check below uses.
    for (int x = plot.left() + 1; x < plot.right(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (c.blue() > c.red() + 60) ++coloured;
    }
    EXPECT_GT(coloured, (plot.width() - 2) * 9 / 10) << coloured << " of " << plot.width();
}

TEST(MemberStatisticsWindow, OpensFromTheConsumptionPage) {
    TestDatabase t;
    int opened = 0;
    ConsumptionPageOpeners openers;
    openers.memberStatistics = [&](QWidget*) { ++opened; };
    TFrmHYXF page(t.ctx(), nullptr, openers);
    // The button opens the statistics only while hyqktj is 1; at 0 the opener is not called and
    // the refusal is prompted.
    t.session().Permissions.insert(QStringLiteral("hyqktj"), QStringLiteral("1"));
    Click(page, QStringLiteral("statisticsButton"));
    EXPECT_EQ(opened, 1);
    t.session().Permissions.insert(QStringLiteral("hyqktj"), QStringLiteral("0"));
    Click(page, QStringLiteral("statisticsButton"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(t.prompter().lastText(), QStringLiteral("对不起，您没有该权限！"));

    TFrmHYXF without(t.ctx(), nullptr);
    EXPECT_FALSE(Child<QPushButton>(without, QStringLiteral("statisticsButton"))->isEnabled());
}
