// The charts module: the program's only user of the toolkit's chart library
// (see reports/member_chart.h).

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPrinter>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

#include "core/formatting.h"
#include "reports/member_chart.h"

namespace {

constexpr int kMostLabelledBars = 60;

// A step of 1, 2 or 5 times a power of ten that cuts 0 … top into at most
// five parts.
qint64 tickStep(qint64 top) {
    for (qint64 power = 1;; power *= 10)
        for (qint64 factor : {1, 2, 5})
            if (factor * power * 5 >= top) return factor * power;
}

class BarChart final : public QChartView, public MemberChart {
public:
    explicit BarChart(QWidget* parent);

    QWidget* widget() override { return this; }
    void showGroups(const QString& title, const QList<ChartGroup>& groups) override;
    bool isEmpty() const override;
    QStringList labels() const override;
    QList<double> values() const override;
    QString title() const override;
    QString axisTitle() const override;
    QRect plotArea() const override;
    QImage picture() override;
    bool savePng(const QString& path) override;
    void print(QPrinter* printer) override;

private:
    QStringList m_labels;
    QList<double> m_values;
};

BarChart::BarChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    setMinimumSize(400, 300);
}

void BarChart::showGroups(const QString& title, const QList<ChartGroup>& groups) {
    // A new chart each time: the items of a series taken out of a chart go
    // only when the event loop runs, and would still be drawn in a picture
    // taken at once.
    QChart* old = chart();
    auto* c = new QChart;
    c->legend()->hide();
    setChart(c);
    delete old;
    m_labels.clear();
    m_values.clear();
    qint64 highest = 0;
    for (const ChartGroup& group : groups) {
        m_labels << group.label;
        m_values << double(group.count);
        highest = std::max(highest, group.count);
    }
    // Past a few dozen bars (one per birth date, say) the numbers and names
    // overlap into a smear: the bar under the mouse says its own instead.
    // Bars narrower than a pixel are drawn without smoothing their edges.
    const bool legible = groups.size() <= kMostLabelledBars;
    setRenderHint(QPainter::Antialiasing, legible);
    const QStringList labels = m_labels;
    const QList<double> values = m_values;
    const auto showBar = [labels, values](int index) {
        if (index >= 0 && index < labels.size())
            QToolTip::showText(QCursor::pos(), labels[index] + QStringLiteral("：") + FormatNumber(values[index]));
        else
            QToolTip::hideText();
    };
    auto* bars = new QBarSet(title);
    bars->append(m_values);
    bars->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(legible);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    connect(series, &QBarSeries::hovered, this, [showBar](bool over, int index, QBarSet*) { showBar(over ? index : -1); });
    c->addSeries(series);
    if (legible) {
        auto* groupsAxis = new QBarCategoryAxis;
        groupsAxis->append(m_labels);
        c->addAxis(groupsAxis, Qt::AlignBottom);
        series->attachAxis(groupsAxis);
    } else {
        // Unnamed bars stand at their places 0 … n-1: a category axis would
        // lay out every name, shown or not (a second for the birth dates of
        // a large shop).
        auto* places = new QValueAxis;
        places->setRange(-0.5, double(m_values.size()) - 0.5);
        places->setLabelsVisible(false);
        places->setGridLineVisible(false);
        places->setTickCount(2);
        c->addAxis(places, Qt::AlignBottom);
        series->attachAxis(places);
        // Side by side without outlines, each pixel shows the bar at it.
        series->setBarWidth(1.0);
        bars->setPen(Qt::NoPen);
    }

    auto* counts = new QValueAxis;
    counts->setTitleText(title);
    QFont axisFont = counts->titleFont();
    axisFont.setPointSize(10);
    counts->setTitleFont(axisFont);
    // Whole numbers at whole steps (1, 2, 5, 10, 20, 50 …), with room above
    // the highest bar for its value.
    const qint64 step = tickStep(highest + highest / 8 + 1);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(double(step));
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setRange(0, double(((highest + highest / 8) / step + 1) * step));
    c->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    c->setTitle(title);
    QFont titleFont = c->titleFont();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->layout()->activate();
}

bool BarChart::isEmpty() const {
    return m_values.isEmpty();
}

QStringList BarChart::labels() const {
    return m_labels;
}

QList<double> BarChart::values() const {
    return m_values;
}

QString BarChart::title() const {
    return chart()->title();
}

QString BarChart::axisTitle() const {
    const auto axes = chart()->axes(Qt::Vertical);
    return axes.isEmpty() ? QString() : axes.first()->titleText();
}

QRect BarChart::plotArea() const {
    return chart()->plotArea().toRect();
}

QImage BarChart::picture() {
    return grab().toImage();
}

bool BarChart::savePng(const QString& path) {
    return picture().save(path, "PNG");
}

void BarChart::print(QPrinter* printer) {
    QPainter painter(printer);
    QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    page.moveTo(0, 0);
    // Drawn as shown, scaled to the page width: texts stay texts on paper and in a PDF.
    render(&painter, page, viewport()->rect(), Qt::KeepAspectRatio);
}

MemberChart* createMemberChart(QWidget* parent) {
    return new BarChart(parent);
}

const ChartsModule kModule{&createMemberChart};

}  // namespace

extern "C" Q_DECL_EXPORT const ChartsModule* xinglan_charts_module() {
    return &kModule;
}
