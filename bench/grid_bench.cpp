// The member page listing every member: 100,000 rows read and shown in the
// shared grid. Run it in a process of its own (--benchmark_filter=Grid) for
// a clean memory peak.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include "core/data_module.h"
#include "bench/bench_support.h"
#include "members/member_ops.h"
#include "widgets/data_grid.h"

namespace {

// The member page's columns.
QList<GridColumn> memberColumns() {
    return {
        GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 90),
        GridColumn(QStringLiteral("jrrq"), QStringLiteral("加入日期"), 90).date(),
        GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 80),
        GridColumn(QStringLiteral("xb"), QStringLiteral("性别"), 40),
        GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型"), 80),
        GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别"), 80),
        GridColumn(QStringLiteral("lxdz"), QStringLiteral("会员联系地址"), 160),
        GridColumn(QStringLiteral("qtxx"), QStringLiteral("其他信息"), 100),
        GridColumn(QStringLiteral("hyjf"), QStringLiteral("会员积分"), 70).number().sum(),
        GridColumn(QStringLiteral("hyje"), QStringLiteral("累计消费"), 80).money().sum(),
        GridColumn(QStringLiteral("knje"), QStringLiteral("卡内余额/次数"), 90).number().sum(),
        GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 100),
        GridColumn(QStringLiteral("zjlx"), QStringLiteral("证件类型"), 70),
        GridColumn(QStringLiteral("zjhm"), QStringLiteral("证件号码"), 140),
        GridColumn(QStringLiteral("csrq"), QStringLiteral("出生日期"), 90).date(),
        GridColumn(QStringLiteral("dwzy"), QStringLiteral("单位职业"), 80),
        GridColumn(QStringLiteral("dzyj"), QStringLiteral("电子邮件"), 120),
    };
}

// Read every member and show them, painted, in a grid of the page's size.
// Each iteration is a reload of a grid that already holds the list, as the
// page does after a change; the first iteration is the first showing.
void BM_Grid_ShowAllMembers(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    QApplication::processEvents();
    ResetPeakMemory();
    const double startRss = VmRssMb();
    double firstPeak = 0, queryMs = 0, showMs = 0;
    int rows = 0, iterations = 0;
    {
        DataGrid grid;
        grid.setColumns(memberColumns());
        grid.resize(1000, 600);
        grid.show();
        QApplication::processEvents();
        for (auto _ : state) {
            const double start = CpuMicroseconds();
            double read = start;
            // As the member page does: the grid lets go of its rows before reading.
            grid.reload([&] {
                SqlRows members = SearchMembers(db, QString());
                read = CpuMicroseconds();
                rows = members.size();
                return members;
            });
            grid.tableView()->viewport()->repaint();
            QApplication::processEvents();
            queryMs += (read - start) / 1000;
            showMs += (CpuMicroseconds() - read) / 1000;
            if (++iterations == 1) firstPeak = VmHwmMb();
        }
    }
    state.counters["rows"] = rows;
    state.counters["query_cpu_ms"] = queryMs / iterations;
    state.counters["show_cpu_ms"] = showMs / iterations;
    state.counters["rss_before_MB"] = startRss;
    state.counters["peak_first_MB"] = firstPeak;
    state.counters["peak_reload_MB"] = VmHwmMb();
    state.counters["grid_first_MB"] = firstPeak - startRss;
}

// The read alone, against the raw engine.
void BM_Grid_ReadAllMembers(benchmark::State& state) {
    TDataModule5& db = BenchDb();
    RawQuery raw(
        RawDb(),
        "select id,hykh,hyxm,xmjm,xb,csrq,dwzy,yddh,gddh,dzyj,zjlx,zjhm,lxdz,qtxx,klx,klxmc,kmc,hyjf,hyje,"
        "knje,syje,zxzt,bzxx,bz,jrrq,idkh,gly,fdid,fid from hyxx");
    MeasureAgainstRaw(
        state, [&](int) { return SearchMembers(db, QString()).size(); }, raw,
        [](int) { return std::vector<std::string>(); });
}

}  // namespace

BENCHMARK(BM_Grid_ShowAllMembers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Grid_ReadAllMembers)->Unit(benchmark::kMillisecond);
