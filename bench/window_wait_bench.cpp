// How long the window's thread is held while 数据备份, 数据恢复 and 数据整理
// run from their window on the shop's whole Member.dat: a timer of 10 ms on
// the window's thread notes the longest stretch in which it did not tick. Each
// iteration copies hundreds of megabytes, and the restore and the compaction
// replace the file: run on a copy of the generated database (--db=DIR), one
// iteration each, in the order they are registered (the restore brings back
// the backup made first). With $XINGLAN_BENCH_SERVER (a server database filled
// by `xinglan --copy-to`) they run on that server instead; its restore ends
// every other connection to it.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "bench/bench_support.h"
#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "core/session.h"
#include "db/schema.h"
#include "maintenance/TFrmDataBackUp.h"
#include "maintenance/backup.h"

namespace {

using Clock = std::chrono::steady_clock;

const QDateTime kAt(QDate(2011, 11, 10), QTime(15, 30));

// Replaces a backup of the same minute; remembers the last message.
class BenchPrompter final : public Prompter {
public:
    void information(const QString& text, const QString&) override { last = text; }
    bool question(const QString&, const QString&) override { return true; }
    QString last;
};

// The database the window works on, brought to this program's layout first
// (an upgrade is not what is measured), with the shared values a window needs.
struct Shop {
    Shop() : db(BenchDatabaseDir()), ctx{db, session, prompter} {
        session.AppDir = db.appDir();
        session.BackupMode = QStringLiteral("0");
        if (const QString url = qEnvironmentVariable("XINGLAN_BENCH_SERVER"); !url.isEmpty()) db.setServer(url);
        if (!db.open()) {
            error = db.lastError();
        } else if (SchemaUpgradeDue(db)) {
            if (const Outcome upgraded = UpgradeSchema(db); !upgraded) error = upgraded.displayText();
        }
    }
    TDataModule5 db;
    Session session;
    BenchPrompter prompter;
    AppContext ctx;
    QString error;
};

Shop& shop() {
    static Shop opened;
    return opened;
}

// Runs action on the window's thread and reports the longest time between
// two ticks of a 10 ms timer on that thread (the action's start and end
// count as ticks): what the operator waits before the window answers.
void measureWindowWait(benchmark::State& state, const std::function<QString()>& action) {
    if (!shop().error.isNull()) {
        state.SkipWithError(qPrintable(shop().error));
        return;
    }
    double longest = 0, wall = 0;
    int ticks = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto last = start;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            ++ticks;
        });
        timer.start(10);
        const QString problem = action();
        const auto end = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(end - last).count());
        wall += std::chrono::duration<double>(end - start).count();
        if (!problem.isNull()) state.SkipWithError(qPrintable(problem));
    }
    state.counters["longest_block_ms"] = longest;
    state.counters["ticks"] = ticks;
    state.counters["wall_s"] = wall;
}

// Null when the window said msg, else what it said.
QString expect(const QString& msg) {
    return shop().prompter.last.startsWith(msg) ? QString() : shop().prompter.last;
}

void BM_WindowWait_Backup(benchmark::State& state) {
    measureWindowWait(state, [] {
        shop().session.BackupMode = QStringLiteral("0");
        TFrmDataBackUp window(shop().ctx);
        window.now = [] { return kAt; };
        window.okClicked();
        return expect(QStringLiteral("数据备份成功！"));
    });
}

void BM_WindowWait_Restore(benchmark::State& state) {
    const QString dir = shop().db.appDir();
    measureWindowWait(state, [&] {
        shop().session.BackupMode = QStringLiteral("1");
        TFrmDataBackUp window(shop().ctx);
        if (!window.selectFile(BackupFileName(kAt))) return QStringLiteral("no backup: run WindowWait_Backup first");
        window.okClicked();
        return expect(QStringLiteral("数据恢复成功"));
    });
    for (const QString& kept : QDir(dir).entryList({QStringLiteral("Member.dat.before-restore-*")}))
        QFile::remove(QDir(dir).filePath(kept));
}

void BM_WindowWait_Compact(benchmark::State& state) {
    measureWindowWait(state, [] {
        TFrmDataBackUp::CompactDatabase(shop().ctx);
        return expect(QStringLiteral("数据整理完毕!"));
    });
}

}  // namespace

BENCHMARK(BM_WindowWait_Backup)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WindowWait_Restore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WindowWait_Compact)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
