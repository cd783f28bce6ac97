#pragma once

#include <QChartView>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/member_statistics.h"

class QPrinter;

// The bar chart of the member statistics: one bar per group, its number of
// members written on it, the chart and its left axis titled with what is
// counted. It saves itself as a PNG picture and prints on a page.
class MemberChart final : public QChartView {
    Q_OBJECT
public:
    explicit MemberChart(QWidget* parent = nullptr);

    void showGroups(const QString& title, const QList<ChartGroup>& groups);
    bool isEmpty() const;

    // What is drawn, for those who read it back.
    QStringList labels() const;
    QList<double> values() const;
    QString title() const;
    QString axisTitle() const;

    // The chart as it is shown now.
    QImage picture();
    bool savePng(const QString& path);
    // The chart fitted to the printer's page.
    void print(QPrinter* printer);

private:
    QStringList m_labels;
    QList<double> m_values;
};
