// Where the time of our query layer goes: the same statements read into the
// same SqlRows three ways. 0: TDataModule5::OpenSQL as it is (its own kept
// statements on the driver's sqlite3 handle, column names shared, repeated
// texts shared); 1: a QSqlQuery kept prepared per statement text (what
// OpenSQL did before); 2: a plain read of the handle, statement kept
// prepared, every text decoded. The raw floor is in the query benchmarks
// (raw_once_us).

#include <benchmark/benchmark.h>

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include "core/data_module.h"
#include "bench/bench_support.h"

namespace {

// Reads the same statements into the same SqlRows three ways, chosen by the benchmark argument
// through readWith; ways 1 and 2 each keep a static cache of prepared statements keyed by the
// statement text, so only the first call for a text prepares it and later calls only bind, run and
// read. cycle picks the sample values round robin: with three values, i = 0, 1, 2, 3 gives the
// first, second, third, then the first again.
const QString& cycle(const QStringList& values, int i) {
    return values[i % values.size()];
}

SqlRows preparedOnce(TDataModule5& db, const QString& sql, const QVariantList& params) {
    struct Prepared {
        QSqlQuery query;
        QStringList columns;
    };
    static QHash<QString, Prepared*> cache;
    // The reference is into the hash: the first lookup of a text inserts a null pointer, which the
    // branch below replaces with a newly prepared query.
    Prepared*& p = cache[sql];
    if (!p) {
        p = new Prepared{QSqlQuery(db.connection()), {}};
        p->query.setForwardOnly(true);
        p->query.prepare(sql);
    }
    for (int i = 0; i < params.size(); ++i) p->query.bindValue(i, params[i]);
    p->query.exec();
    // Column names are taken from the first execution's record and reused for every later call
    // with the same text.
    if (p->columns.isEmpty()) {
        const QSqlRecord record = p->query.record();
        for (int i = 0; i < record.count(); ++i) p->columns << record.fieldName(i);
    }
    const int count = int(p->columns.size());
    QList<QVariantList> rows;
    while (p->query.next()) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i) values << p->query.value(i);
        rows << std::move(values);
    }
    // Without this the statement would keep holding its read lock until the next exec.
    p->query.finish();  // releases the read lock the statement holds
    return SqlRows(p->columns, std::move(rows));
}

SqlRows direct(TDataModule5& db, const QString& sql, const QVariantList& params) {
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        QStringList columns;
    };
    static QHash<QString, Prepared> cache;
    // The driver hands out its sqlite3 pointer wrapped in a QVariant; being static, it is read
    // once and stays bound to the connection of the first call.
    static sqlite3* handle = *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData());
    Prepared& p = cache[sql];
    if (!p.statement) {
        const QByteArray text = sql.toUtf8();
        // The byte length is passed, so the engine does not look for a terminator.
        sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &p.statement, nullptr);
        for (int i = 0; i < sqlite3_column_count(p.statement); ++i) {
            p.columns << QString::fromUtf8(sqlite3_column_name(p.statement, i));
        }
    }
    for (int i = 0; i < params.size(); ++i) {
        const QString value = params[i].toString();
        // Every parameter is bound as UTF-16 text whatever its type; the length is in bytes, two
        // per UTF-16 unit, so a four-character card number gives 8. SQLITE_TRANSIENT makes the
        // engine copy it, since value ends with this loop pass.
        sqlite3_bind_text16(p.statement, i + 1, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
    }
    const int count = int(p.columns.size());
    QList<QVariantList> rows;
    while (sqlite3_step(p.statement) == SQLITE_ROW) {
        QVariantList values;
        values.reserve(count);
        for (int c = 0; c < count; ++c) {
            // The type is asked per value, so one column may give different types row by row;
            // anything that is not an integer, float or null is decoded as UTF-8 text.
            switch (sqlite3_column_type(p.statement, c)) {
                case SQLITE_INTEGER:
                    values << QVariant(qint64(sqlite3_column_int64(p.statement, c)));
                    break;
                case SQLITE_FLOAT:
                    values << QVariant(sqlite3_column_double(p.statement, c));
                    break;
                case SQLITE_NULL:
                    values << QVariant();
                    break;
                default:
                    values << QVariant(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.statement, c)),
                                          sqlite3_column_bytes(p.statement, c)));
            }
        }
        rows << std::move(values);
    }
    // Reset lets the next call step the kept statement from the start; its bindings stay until
    // they are bound again.
    sqlite3_reset(p.statement);
    return SqlRows(p.columns, std::move(rows));
}

// Any way other than 1 or 2 goes to OpenSQL.
SqlRows readWith(int way, const QString& sql, const QVariantList& params) {
    TDataModule5& db = BenchDb();
    switch (way) {
        case 1:
            return preparedOnce(db, sql, params);
        case 2:
            return direct(db, sql, params);
        default:
            return db.OpenSQL(sql, params);
    }
}

const QString kMember = QStringLiteral(
    "select "
    "id,hykh,hyxm,xmjm,xb,csrq,dwzy,yddh,gddh,dzyj,zjlx,zjhm,lxdz,qtxx,klx,klxmc,kmc,hyjf,hyje,knje,syje,"
    "zxzt,bzxx,bz,jrrq,idkh,gly,fdid,fid from hyxx");

// i moves on every iteration, so consecutive reads look up different cards rather than one cached
// answer.
void BM_Layer_MemberByCard(benchmark::State& state) {
    const QString sql = kMember + QStringLiteral(" where hykh=?");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(readWith(int(state.range(0)), sql, {cycle(Samples().cards, i++)}));
}

void BM_Layer_ConsumptionList(benchmark::State& state) {
    const QString sql = QStringLiteral("select * from xfxx where hykh=?");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(readWith(int(state.range(0)), sql, {cycle(Samples().cards, i++)}));
}

void BM_Layer_SaleLines(benchmark::State& state) {
    const QString sql = QStringLiteral("select a.*,b.* from xfsp a,sp b where a.spid=b.id and a.xfid=?");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(readWith(int(state.range(0)), sql, {cycle(Samples().saleIds, i++)}));
}

void BM_Layer_AllMembers(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readWith(int(state.range(0)), kMember, {}));
}

}  // namespace

// DenseRange(0, 2) runs each benchmark with arguments 0, 1 and 2, one per way of reading.
BENCHMARK(BM_Layer_MemberByCard)->Unit(benchmark::kMicrosecond)->DenseRange(0, 2);
BENCHMARK(BM_Layer_ConsumptionList)->Unit(benchmark::kMicrosecond)->DenseRange(0, 2);
BENCHMARK(BM_Layer_SaleLines)->Unit(benchmark::kMicrosecond)->DenseRange(0, 2);
BENCHMARK(BM_Layer_AllMembers)->Unit(benchmark::kMillisecond)->DenseRange(0, 2);
