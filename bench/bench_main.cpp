// xinglan_bench [--db=DIR] [benchmark options]: DIR holds a Member.dat made
// by xinglan-gen (default /tmp/xinglan-bench, or $XINGLAN_BENCH_DB).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>

#include "bench/bench_support.h"

int main(int argc, char** argv) {
    // The grid benchmark needs widgets, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--db=", 5) == 0) {
            SetBenchDatabaseDir(QString::fromLocal8Bit(argv[i] + 5));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!BenchDatabaseReady()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
