#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "reports/member_statistics.h"

class QPrinter;
class QWidget;

// The bar chart of the member statistics: one bar per group, its number of
// members written on it, the chart and its left axis titled with what is
// counted. It saves itself as a PNG picture and prints on a page.
//
// The chart is drawn by the charts module (libxinglan-charts.so, see
// ModuleFile), so the toolkit's chart library is loaded with the first
// chart, not at every launch; the object is the chart's widget.
class MemberChart {
public:
    virtual ~MemberChart() = default;

    virtual QWidget* widget() = 0;

    virtual void showGroups(const QString& title, const QList<ChartGroup>& groups) = 0;
    virtual bool isEmpty() const = 0;

    // What is drawn, for those who read it back.
    virtual QStringList labels() const = 0;
    virtual QList<double> values() const = 0;
    virtual QString title() const = 0;
    virtual QString axisTitle() const = 0;
    // Where the bars stand, in the widget's coordinates.
    virtual QRect plotArea() const = 0;

    // The chart as it is shown now.
    virtual QImage picture() = 0;
    virtual bool savePng(const QString& path) = 0;
    // The chart fitted to the printer's page.
    virtual void print(QPrinter* printer) = 0;
};

// A new chart whose widget is a child of parent (deleting the chart deletes
// the widget, and the other way round); null when the charts module cannot
// be loaded, with the reason in *error.
MemberChart* CreateMemberChart(QWidget* parent, QString* error = nullptr);

// What the charts module hands out from its xinglan_charts_module().
struct ChartsModule {
    MemberChart* (*createMemberChart)(QWidget* parent);
};
