/*
 * Makes a member chart from the charts module loaded out of its shared library.
 */
#include "reports/member_chart.h"

#include "core/lazy_library.h"

MemberChart* CreateMemberChart(QWidget* parent, QString* error) {
    const ChartsModule* charts = LoadModule<ChartsModule>("libxinglan-charts.so", "xinglan_charts_module", error);
    // A failed load returns null, with LoadModule's reason left in error.
    return charts ? charts->createMemberChart(parent) : nullptr;
}
