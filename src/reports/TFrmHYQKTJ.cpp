/*
 * Builds the 会员情况统计 window with two tabs: a member list filtered by card type, card level name,
 * card number and join period, and a chart page that groups members by a chosen criterion. The
 * list's query reads the card-name combo each time it runs, and 高级查询 opens a separate dialog whose
 * saved filter replaces the list tab's run. The chart page draws only after 统计 succeeds, which
 * enables saving as PNG and printing; when no chart can be created, the page shows why and drawing
 * stays disabled. Dialogs, file choice and printing go through function members set to interactive
 * defaults.
 */
#include "reports/TFrmHYQKTJ.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "reports/TFrmHYQKTJ_GJCX.h"
#include "reports/member_chart.h"
#include "reports/member_statistics.h"
#include "reports/report_tab.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

using Filter = ReportTab::Filter;

TFrmHYQKTJ::TFrmHYQKTJ(AppContext& ctx, QWidget* parent)
    : ReportWindow(ctx, QStringLiteral("TFrmHYQKTJ"), QStringLiteral("会员情况统计"), parent) {
    // advancedQuery, saveChart and printChart reach the operator only through showAdvanced,
    // chooseImageFile and printChartWith, so replacing these members changes how each step is
    // shown or chosen.
    showAdvanced = [](TFrmHYQKTJ_GJCX& dialog) { dialog.exec(); };
    chooseImageFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"), proposed,
                                            QStringLiteral("PNG 图片 (*.png)"));
    };
    // A high-resolution landscape preview in which every paint request redraws the chart onto the
    // printer it is given; the chart, captured by reference, outlives the modal exec.
    printChartWith = [this](MemberChart& chart) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(QStringLiteral("打印预览"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&chart](QPrinter* p) { chart.print(p); });
        preview.exec();
    };
    buildList();
    buildChart();
}

void TFrmHYQKTJ::buildList() {
    ReportTab* tab = addTab(QStringLiteral(" 表格显示 "), QStringLiteral("list"));
    tab->addChoice(Filter::CardType, QStringLiteral("会员卡类型："));
    m_cardName = new QComboBox(tab);
    m_cardName->setObjectName(QStringLiteral("listCardName"));
    bool ok = true;
    // The combo is filled from kAllCardNames and the level names read from the database; a failed
    // read is reported, but the tab is still built.
    FillChoices(m_cardName, kAllCardNames, CardLevelNames(m_ctx.db, &ok));
    if (!ok) m_ctx.prompter.information(ReadFailureText(m_ctx.db.lastError()), QStringLiteral("错误"));
    tab->addControl(m_cardName, QStringLiteral("会员卡名称："));
    tab->addText(Filter::CardNo, QStringLiteral("会员卡号："));
    tab->addPeriod(QStringLiteral("加入时间："));
    connect(tab->addButton(QStringLiteral("高级查询"), QStringLiteral("Advanced")), &QPushButton::clicked,
            this, &TFrmHYQKTJ::advancedQuery);
    tab->setColumns(
        {GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号")).footer(QStringLiteral("记录数：")),
         GridColumn(QStringLiteral("jrrq"), QStringLiteral("加入日期"), 90).date().count(),
         GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名")),
         GridColumn(QStringLiteral("xb"), QStringLiteral("性别")),
         GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型")),
         GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别")),
         GridColumn(QStringLiteral("lxdz"), QStringLiteral("会员联系地址"), 140),
         GridColumn(QStringLiteral("qtxx"), QStringLiteral("其他信息")).footer(QStringLiteral("合计：")),
         GridColumn(QStringLiteral("hyjf"), QStringLiteral("会员积分")).number().sum(),
         GridColumn(QStringLiteral("hyje"), QStringLiteral("累计消费")).number().sum(),
         GridColumn(QStringLiteral("knje"), QStringLiteral("卡内余额/次数")).number().sum(),
         GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话")),
         GridColumn(QStringLiteral("zjlx"), QStringLiteral("会员证件类型")),
         GridColumn(QStringLiteral("zjhm"), QStringLiteral("会员证件号码"), 140),
         GridColumn(QStringLiteral("csrq"), QStringLiteral("出生日期"), 90).date(),
         GridColumn(QStringLiteral("dwzy"), QStringLiteral("单位职业")),
         GridColumn(QStringLiteral("dzyj"), QStringLiteral("电子邮件"))});
    // The query captures the combo pointer rather than this and reads its current text on every
    // run, so the name chosen when the query runs is the one applied.
    QComboBox* cardName = m_cardName;
    tab->setQuery([cardName](const ReportFilters& f) { return MemberList(f, cardName->currentText()); });
}

void TFrmHYQKTJ::buildChart() {
    auto* page = new QWidget(tabs());
    page->setObjectName(QStringLiteral("chartTab"));
    m_chartBy = new QComboBox(page);
    m_chartBy->setObjectName(QStringLiteral("chartBy"));
    for (MemberChartBy by :
         {MemberChartBy::Level, MemberChartBy::BirthDate, MemberChartBy::CardType, MemberChartBy::Occupation})
        m_chartBy->addItem(ChartByText(by), int(by));
    // No criterion is preselected, so 统计 does nothing until the operator picks one.
    m_chartBy->setCurrentIndex(-1);
    auto* label = new QLabel(QStringLiteral("按图表显示会员情况      显示内容："), page);
    label->setBuddy(m_chartBy);

    QPushButton* draw = MakeButton(QStringLiteral("统计"), QStringLiteral("chartDraw"), page);
    m_save = MakeButton(QStringLiteral("保存图片"), QStringLiteral("chartSave"), page);
    m_print = MakeButton(QStringLiteral("打印图表"), QStringLiteral("chartPrint"), page);
    QPushButton* close = MakeButton(QStringLiteral("退出"), QStringLiteral("chartClose"), page);
    // Save and print stay disabled until a draw succeeds.
    m_save->setEnabled(false);
    m_print->setEnabled(false);
    connect(draw, &QPushButton::clicked, this, &TFrmHYQKTJ::drawChart);
    connect(m_save, &QPushButton::clicked, this, &TFrmHYQKTJ::saveChart);
    connect(m_print, &QPushButton::clicked, this, &TFrmHYQKTJ::printChart);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    QString missing;
    m_chart = CreateMemberChart(page, &missing);
    QWidget* shown = m_chart ? m_chart->widget() : nullptr;
    // The chart may be null or have no widget; missing then holds the reason the label shows.
    if (!shown) {
        // Without its module the chart cannot be drawn: the page says why.
        auto* reason = new QLabel(QStringLiteral("无法显示图表：%1").arg(missing), page);
        reason->setWordWrap(true);
        reason->setAlignment(Qt::AlignCenter);
        shown = reason;
        draw->setEnabled(false);
    }
    // The name and accessible name go on whichever widget is shown, the chart or the reason label.
    shown->setObjectName(QStringLiteral("memberChart"));
    shown->setAccessibleName(QStringLiteral("会员情况图表"));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_chartBy);
    for (QPushButton* b : {draw, m_save, m_print, close}) row->addWidget(b);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(shown, 1);
    tabs()->addTab(page, QStringLiteral(" 图表显示 "));
}

void TFrmHYQKTJ::advancedQuery() {
    TFrmHYQKTJ_GJCX dialog(m_ctx, this);
    showAdvanced(dialog);
    // Nothing happens unless the dialog was saved with a non-empty filter; a query that fails to
    // build is reported and the list keeps its current run.
    if (!dialog.Saved || dialog.ReportFilter.isEmpty()) return;
    AdvancedQuery query = AdvancedMemberQuery(dialog.ReportFilter);
    if (!query.outcome) {
        m_ctx.prompter.information(query.outcome.displayText(), QStringLiteral("错误"));
        return;
    }
    // Tab 0 is the list, the first tab added through addTab in the constructor; the advanced query
    // replaces its run.
    tab(0)->showRun(std::move(query.run));
}

void TFrmHYQKTJ::drawChart() {
    if (!m_chart || m_chartBy->currentIndex() < 0) return;
    const auto by = MemberChartBy(m_chartBy->currentData().toInt());
    // nullopt means the read failed; the error comes from the database's lastError, and the
    // previous chart and button states are left as they were.
    const std::optional<QList<ChartGroup>> groups = MemberChartGroups(m_ctx.db, by);
    if (!groups) {
        m_ctx.prompter.information(ReadFailureText(m_ctx.db.lastError()), QStringLiteral("错误"));
        return;
    }
    // The criterion's visible text goes to the chart together with its groups.
    m_chart->showGroups(m_chartBy->currentText(), *groups);
    m_save->setEnabled(true);
    m_print->setEnabled(true);
}

void TFrmHYQKTJ::saveChart() {
    if (!m_chart || m_chart->isEmpty()) return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QString path = chooseImageFile(folder + QStringLiteral("/会员情况统计图.png"));
    // An empty path means the choice was cancelled.
    if (path.isEmpty()) return;
    // Example: "chart" becomes "chart.png", while "chart.PNG" is kept as typed because the check
    // ignores case.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    if (!m_chart->savePng(path))
        m_ctx.prompter.information(QStringLiteral("图片保存失败：") + path, QStringLiteral("错误"));
}

void TFrmHYQKTJ::printChart() {
    // Printing is skipped without a chart or before anything is drawn.
    if (m_chart && !m_chart->isEmpty()) printChartWith(*m_chart);
}
