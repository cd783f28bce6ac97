// What durability costs: one member save and one recharge, each a commit that
// waits for the disk, with the journal the program keeps (rollback journal,
// synchronous=FULL) and with the one it kept before (WAL, synchronous=NORMAL);
// and the check of the whole file that runs in the background after login.
// The commits write to the file: run them on a copy (--db=DIR).

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "bench/bench_support.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/integrity_check.h"
#include "core/payment.h"
#include "members/member_modify.h"
#include "members/recharge.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QStringList column(TDataModule5& db, const QString& sql) {
    QStringList values;
    for (const SqlRow row : db.OpenSQL(sql)) values << row.value(0).toString();
    return values;
}

QString scalar(TDataModule5& db, const QString& sql) {
    return db.OpenSQL(sql).scalar().toString();
}

// Argument 0: the journal before (WAL, NORMAL); 1: the program's own.
// Runs on a connection of its own, put back to the program's journal after.
// prepare (not timed) reads what the window would show; commit is what the
// operator waits for after pressing the button. Each returns an error text.
void measureCommits(benchmark::State& state, const std::function<QString(TDataModule5&, int)>& prepare,
                    const std::function<QString(TDataModule5&)>& commit) {
    TDataModule5 db(BenchDatabaseDir());
    if (!db.open()) {
        state.SkipWithError(qPrintable(db.lastError()));
        return;
    }
    const bool before = state.range(0) == 0;
    if (before && (scalar(db, QStringLiteral("pragma journal_mode=wal")) != QLatin1String("wal") ||
                   !db.RunSQL(QStringLiteral("pragma synchronous=normal")))) {
        state.SkipWithError("the file could not be switched to WAL");
        return;
    }
    state.SetLabel(QStringLiteral("journal %1, synchronous %2")
                       .arg(scalar(db, QStringLiteral("pragma journal_mode")),
                            scalar(db, QStringLiteral("pragma synchronous")))
                       .toStdString());
    int i = 0;
    for (auto _ : state) {
        QString failure = prepare(db, i++);
        const auto start = std::chrono::steady_clock::now();
        if (failure.isEmpty()) failure = commit(db);
        state.SetIterationTime(secondsSince(start));
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            break;
        }
    }
    if (before && scalar(db, QStringLiteral("pragma journal_mode=delete")) != QLatin1String("delete"))
        state.SkipWithError("the file could not be put back to its rollback journal");
}

// 修改会员 saved with a new mobile number: one transaction over the member and
// its card row, with the check that no figure changed meanwhile.
void BM_Commit_MemberSave(benchmark::State& state) {
    QStringList cards;
    MemberForEdit member;
    measureCommits(
        state,
        [&](TDataModule5& db, int i) {
            if (cards.isEmpty())
                cards = column(db, QStringLiteral("select hykh from hyxx where klx in ('0','1') and id % 101 = 0"));
            member = MemberForEdit{};
            if (const Outcome read = LoadMemberForEdit(db, cards[i % cards.size()], member); !read)
                return read.displayText();
            member.details.mobile = QStringLiteral("139%1").arg(i % 100000000, 8, 10, QLatin1Char('0'));
            return QString();
        },
        [&](TDataModule5& db) {
            const Outcome saved =
                SaveMemberChanges(db, member, QStringLiteral("bench"), QDateTime::currentDateTime());
            return saved ? QString() : saved.displayText();
        });
}

// A recharge of 100 on a stored-value card paid in cash: the member's balance
// and points, the card's balance, the payment record.
void BM_Commit_Recharge(benchmark::State& state) {
    QStringList cards;
    RechargeCard card;
    RechargeRequest request;
    measureCommits(
        state,
        [&](TDataModule5& db, int i) {
            if (cards.isEmpty())
                cards = column(db, QStringLiteral("select a.hykh from hyxx a join hyczk b on b.hykh=a.hykh join czk c"
                                                  " on c.id=b.kid where a.klx='1' and c.yhzlid in (1,2)"
                                                  " and a.id % 37 = 0"));
            card = RechargeCard{};
            if (const Outcome read = LoadRechargeCard(db, cards[i % cards.size()], card); !read)
                return read.displayText();
            const QString paid = QStringLiteral("100");
            request = {paid, FormatNumber(RechargeCredited(card, paid).value_or(100)), QStringLiteral("bench")};
            return QString();
        },
        [&](TDataModule5& db) {
            const Outcome saved =
                SaveRecharge(db, card, request, Payment{}, QStringLiteral("bench"), QDateTime::currentDateTime());
            return saved ? QString() : saved.displayText();
        });
}

// The check of the whole file after login, as the background thread runs it.
void BM_Durability_QuickCheck(benchmark::State& state) {
    const QString path = QDir(BenchDatabaseDir()).absoluteFilePath(TDataModule5::databaseFileName());
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        const double started = CpuMicroseconds();
        const QString problem = QuickCheckFile(path);
        cpu += CpuMicroseconds() - started;
        ++runs;
        if (!problem.isEmpty()) state.SkipWithError(problem.toStdString().c_str());
    }
    state.counters["cpu_s"] = cpu / std::max(runs, 1) / 1e6;
}

}  // namespace

BENCHMARK(BM_Commit_MemberSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_Commit_Recharge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_Durability_QuickCheck)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
