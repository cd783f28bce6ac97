#include "db/day_sums.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data_module.h"

namespace {

// Report totals over a period read one row per day (and per goods item, card
// kind, operator) instead of every sale and line of the period: a year holds
// hundreds of thousands of sales and half a million lines. The tables are
// kept by triggers on the tables they sum, so every writer (settlement,
// deletion, a corrected date, clearing old data, deleting a member) keeps
// them right in its own transaction.
//
// `rq` stands for the sale's time and compares with every period bound
// (midnights "yyyy-MM-dd 00:00:00") exactly as that time does: a time after
// its day's midnight becomes "yyyy-MM-dd 00:00:00+", so a day's sales make
// one row per key; a sale at midnight itself, or a time in another form,
// keeps its own text. `rq` has no type on the file, so a value that is not
// text stays what it was and compares as it did.
QString saleMoment(const QString& time) {
    return QStringLiteral(
               "case when %1 > substr(%1,1,10)||' 00:00:00' then substr(%1,1,10)||' 00:00:00+'"
               " else coalesce(%1,'') end")
        .arg(time);
}

// One table of per-day sums: its key (rq first; NULL keys are kept as ''),
// its summed columns, and `hs` the number of rows summed.
struct DaySums {
    QString table;
    QStringList keys;
    QStringList sums;
    // The rows summed, each yielding the keys and the summed columns by name.
    QString rows;
};

// What one source table's triggers do to one day-sums table: `rows(r)`
// yields the summed rows that the source row `r` ("old" or "new") takes
// part in, with the other tables as they are.
struct DaySumsSource {
    const char* table;
    const char* updatedColumns;
    std::function<QString(const QString&)> rows;
};

QString coalescedKeys(const DaySums& s) {
    QStringList keys;
    for (const QString& key : s.keys) keys << QStringLiteral("coalesce(%1,'')").arg(key);
    return keys.join(QStringLiteral(", "));
}

QString insertSums(const DaySums& s, const QString& rows, const QString& sign) {
    QStringList sums;
    for (const QString& column : s.sums) sums << QStringLiteral("%1sum(coalesce(%2,0))").arg(sign, column);
    return QStringLiteral(
               "insert into %1 (%2, %3, hs) select %4, %5, %6count(*) from (%7) as summed where true"
               " group by %4")
        .arg(s.table, s.keys.join(QStringLiteral(",")), s.sums.join(QStringLiteral(",")), coalescedKeys(s),
             sums.join(QStringLiteral(", ")), sign, rows);
}

// Adds (sign 1) or takes away (sign -1) rows. One upsert per key: a sale with
// two lines of one item adds both in one go (the server refuses to update a
// row twice in one statement).
QString applyToDaySums(const DaySums& s, const QString& rows, int sign) {
    QStringList added;
    for (const QString& column : s.sums + QStringList{QStringLiteral("hs")})
        added << QStringLiteral("%2=%1.%2+excluded.%2").arg(s.table, column);
    return insertSums(s, rows, sign < 0 ? QStringLiteral("-") : QString()) +
           QStringLiteral(" on conflict (%1) do update set %2;")
               .arg(s.keys.join(QStringLiteral(",")), added.join(QStringLiteral(", ")));
}

// Clears the rows that the taken away rows leave with nothing in them; only
// those are looked at: the table holds years of days.
QString clearEmpty(const DaySums& s, const QString& removedRows) {
    return QStringLiteral("delete from %1 where hs<=0 and (%2) in (select %3 from (%4) as summed);")
        .arg(s.table, s.keys.join(QStringLiteral(",")), coalescedKeys(s), removedRows);
}

// Goods sold per day and item, whoever bought them (the goods reports). A
// line counts when both it and its sale exist, once per sale row of its
// number, as the join of the two does.
DaySums goodsDaySums() {
    return {QStringLiteral("xfrhz"),
            {QStringLiteral("rq"), QStringLiteral("spid")},
            {QStringLiteral("sl"), QStringLiteral("hjje")},
            QStringLiteral("select %1 as rq, l.spid, l.sl, l.hjje from xfsp l join xfxx x on l.xfid=x.id")
                .arg(saleMoment(QStringLiteral("x.xfrq")))};
}

QList<DaySumsSource> goodsDaySumsSources() {
    return {{"xfsp", "xfid,spid,sl,hjje",
             [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, %2.spid as spid, %2.sl as sl, %2.hjje as hjje from xfxx"
                            " where id=%2.xfid")
                     .arg(saleMoment(QStringLiteral("xfrq")), r);
             }},
            {"xfxx", "id,xfrq", [](const QString& r) {
                 return QStringLiteral("select %1 as rq, spid, sl, hjje from xfsp where xfid=%2.id")
                     .arg(saleMoment(r + QStringLiteral(".xfrq")), r);
             }}};
}

// The lines of members' sales per day, card kind, operator and goods item
// (the member sales lines): a line counts when it, its sale and the member of
// its card exist.
DaySums memberLineDaySums() {
    return {QStringLiteral("hyxfmxrhz"),
            {QStringLiteral("rq"), QStringLiteral("klxmc"), QStringLiteral("czy"), QStringLiteral("spid")},
            {QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zhje"), QStringLiteral("hjje")},
            QStringLiteral(
                "select %1 as rq, m.klxmc, x.czy, l.spid, l.dj, l.sl, l.zhje, l.hjje from xfsp l"
                " join xfxx x on l.xfid=x.id join hyxx m on m.hykh=l.hykh")
                .arg(saleMoment(QStringLiteral("x.xfrq")))};
}

QList<DaySumsSource> memberLineDaySumsSources() {
    return {{"xfsp", "xfid,hykh,spid,dj,sl,zhje,hjje",
             [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, m.klxmc as klxmc, x.czy as czy, %2.spid as spid, %2.dj as dj,"
                            " %2.sl as sl, %2.zhje as zhje, %2.hjje as hjje from xfxx x join hyxx m on m.hykh=%2.hykh"
                            " where x.id=%2.xfid")
                     .arg(saleMoment(QStringLiteral("x.xfrq")), r);
             }},
            {"xfxx", "id,xfrq,czy",
             [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, m.klxmc as klxmc, %2.czy as czy, l.spid, l.dj, l.sl, l.zhje, l.hjje"
                            " from xfsp l join hyxx m on m.hykh=l.hykh where l.xfid=%2.id")
                     .arg(saleMoment(r + QStringLiteral(".xfrq")), r);
             }},
            {"hyxx", "hykh,klxmc", [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, %2.klxmc as klxmc, x.czy, l.spid, l.dj, l.sl, l.zhje, l.hjje"
                            " from xfsp l join xfxx x on l.xfid=x.id where l.hykh=%2.hykh")
                     .arg(saleMoment(QStringLiteral("x.xfrq")), r);
             }}};
}

// Members' sales per day, card kind and operator (the member sales): a sale
// counts when the member of its card exists.
DaySums memberSaleDaySums() {
    return {QStringLiteral("hyxfrhz"),
            {QStringLiteral("rq"), QStringLiteral("klxmc"), QStringLiteral("czy")},
            {QStringLiteral("xfje"), QStringLiteral("sdjf"), QStringLiteral("xj"), QStringLiteral("czk"),
             QStringLiteral("xyk"), QStringLiteral("djq")},
            QStringLiteral(
                "select %1 as rq, m.klxmc, x.czy, x.xfje, x.sdjf, x.xj, x.czk, x.xyk, x.djq from xfxx x"
                " join hyxx m on m.hykh=x.hykh")
                .arg(saleMoment(QStringLiteral("x.xfrq")))};
}

QList<DaySumsSource> memberSaleDaySumsSources() {
    return {{"xfxx", "id,hykh,xfrq,xfje,sdjf,xj,czk,xyk,djq,czy",
             [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, klxmc, %2.czy as czy, %2.xfje as xfje, %2.sdjf as sdjf,"
                            " %2.xj as xj, %2.czk as czk, %2.xyk as xyk, %2.djq as djq from hyxx"
                            " where hykh=%2.hykh")
                     .arg(saleMoment(r + QStringLiteral(".xfrq")), r);
             }},
            {"hyxx", "hykh,klxmc", [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, %2.klxmc as klxmc, x.czy, x.xfje, x.sdjf, x.xj, x.czk, x.xyk,"
                            " x.djq from xfxx x where x.hykh=%2.hykh")
                     .arg(saleMoment(QStringLiteral("x.xfrq")), r);
             }}};
}

// The takings by payment kind per day and operator: every sale, whether or
// not the member of its card exists (the shift and overall summaries sum the
// sales table alone).
DaySums saleTakingsDaySums() {
    return {QStringLiteral("xfskrhz"),
            {QStringLiteral("rq"), QStringLiteral("czy")},
            {QStringLiteral("xj"), QStringLiteral("czk"), QStringLiteral("xyk"), QStringLiteral("djq")},
            QStringLiteral("select %1 as rq, czy, xj, czk, xyk, djq from xfxx").arg(saleMoment(QStringLiteral("xfrq")))};
}

QList<DaySumsSource> saleTakingsDaySumsSources() {
    return {{"xfxx", "xfrq,czy,xj,czk,xyk,djq", [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, %2.czy as czy, %2.xj as xj, %2.czk as czk, %2.xyk as xyk,"
                            " %2.djq as djq")
                     .arg(saleMoment(r + QStringLiteral(".xfrq")), r);
             }}};
}

// Recharges per day and operator, whether or not the member still exists.
DaySums rechargeTakingsDaySums() {
    return {QStringLiteral("jfskrhz"),
            {QStringLiteral("rq"), QStringLiteral("czy")},
            {QStringLiteral("xj"), QStringLiteral("jfje"), QStringLiteral("xyk"), QStringLiteral("djq")},
            QStringLiteral("select %1 as rq, czy, xj, jfje, xyk, djq from hyjf").arg(saleMoment(QStringLiteral("jfrq")))};
}

QList<DaySumsSource> rechargeTakingsDaySumsSources() {
    return {{"hyjf", "jfrq,czy,xj,jfje,xyk,djq", [](const QString& r) {
                 return QStringLiteral(
                            "select %1 as rq, %2.czy as czy, %2.xj as xj, %2.jfje as jfje, %2.xyk as xyk,"
                            " %2.djq as djq")
                     .arg(saleMoment(r + QStringLiteral(".jfrq")), r);
             }}};
}

QString triggerName(const DaySumsSource& source, const DaySums& s) {
    return QLatin1String(source.table) + QLatin1Char('_') + s.table;
}

// On the file three triggers per source table; on the server one function
// per source table does what they do, in the same order.
QStringList daySumsTriggers(const DaySums& s, const QList<DaySumsSource>& sources, DatabaseEngine engine) {
    QStringList statements;
    for (const DaySumsSource& source : sources) {
        const QString name = triggerName(source, s);
        const QString table = QLatin1String(source.table);
        const QString removed = applyToDaySums(s, source.rows(QStringLiteral("old")), -1);
        const QString added = applyToDaySums(s, source.rows(QStringLiteral("new")), 1);
        const QString cleared = clearEmpty(s, source.rows(QStringLiteral("old")));
        if (engine == DatabaseEngine::PostgreSQL) {
            statements << QStringLiteral(
                              "create or replace function %1() returns trigger language plpgsql as $$"
                              " begin"
                              " if tg_op <> 'INSERT' then %2 end if;"
                              " if tg_op <> 'DELETE' then %3 end if;"
                              " if tg_op <> 'INSERT' then %4 end if;"
                              " return null; end $$")
                              .arg(name, removed, added, cleared)
                       << QStringLiteral(
                              "create trigger %1 after insert or delete or update of %2 on %3"
                              " for each row execute function %1()")
                              .arg(name, QLatin1String(source.updatedColumns), table);
        } else {
            statements << QStringLiteral("create trigger %1_insert after insert on %2 begin %3 end")
                              .arg(name, table, added)
                       << QStringLiteral("create trigger %1_delete after delete on %2 begin %3 %4 end")
                              .arg(name, table, removed, cleared)
                       << QStringLiteral(
                              "create trigger %1_update after update of %2 on %3 begin %4 %5 %6 end")
                              .arg(name, QLatin1String(source.updatedColumns), table, removed, added,
                                   cleared);
        }
    }
    return statements;
}

QString daySumsFillSql(const DaySums& s) {
    return insertSums(s, s.rows, QString());
}

// Made anew and empty, so a file that passes the step again (a restored copy
// with an older version number) gets no row twice once it is filled.
bool createDaySums(TDataModule5& db, const DaySums& s, const QList<DaySumsSource>& sources) {
    for (const DaySumsSource& source : sources) {
        const QString name = triggerName(source, s);
        const QStringList drops =
            db.isServer() ? QStringList{QStringLiteral("drop trigger if exists %1 on %2")
                                            .arg(name, QLatin1String(source.table))}
                          : QStringList{QStringLiteral("drop trigger if exists %1_insert").arg(name),
                                        QStringLiteral("drop trigger if exists %1_delete").arg(name),
                                        QStringLiteral("drop trigger if exists %1_update").arg(name)};
        for (const QString& drop : drops)
            if (!db.RunSQL(drop)) return false;
    }
    QStringList columns;
    for (const QString& key : s.keys) {
        if (db.isServer())
            columns << key + QStringLiteral(" text collate \"C\" not null");
        else
            columns << key + (key == QLatin1String("rq") ? QStringLiteral(" not null")
                                                         : QStringLiteral(" text not null"));
    }
    for (const QString& column : s.sums)
        columns << column + (db.isServer() ? QStringLiteral(" double precision not null")
                                           : QStringLiteral(" real not null"));
    columns << QStringLiteral("hs integer not null")
            << QStringLiteral("primary key (%1)").arg(s.keys.join(QStringLiteral(",")));
    const QString table = QStringLiteral("create table %1 (%2)%3")
                              .arg(s.table, columns.join(QStringLiteral(", ")),
                                   db.isServer() ? QString() : QStringLiteral(" without rowid"));
    if (!db.RunSQL(QStringLiteral("drop table if exists %1").arg(s.table)) || !db.RunSQL(table)) return false;
    for (const QString& trigger : daySumsTriggers(s, sources, db.engine()))
        if (!db.RunSQL(trigger)) return false;
    return true;
}

struct DaySumsDefinition {
    DaySums sums;
    QList<DaySumsSource> sources;
};

DaySumsDefinition definition(DaySumsTable table) {
    switch (table) {
    case DaySumsTable::Goods: return {goodsDaySums(), goodsDaySumsSources()};
    case DaySumsTable::MemberSales: return {memberSaleDaySums(), memberSaleDaySumsSources()};
    case DaySumsTable::MemberLines: return {memberLineDaySums(), memberLineDaySumsSources()};
    case DaySumsTable::SaleTakings: return {saleTakingsDaySums(), saleTakingsDaySumsSources()};
    case DaySumsTable::RechargeTakings: return {rechargeTakingsDaySums(), rechargeTakingsDaySumsSources()};
    }
    return {};
}

// The fill of the tables of sales and lines on the file, with the joins done
// in memory. The engine would look every line's sale and member up through
// their indexes and sort two million summed rows to group them: 12 s of an
// upgrade of a shop with a million sales. Here the members' card kinds are
// read once, then the sales (their days and operators kept), then the lines,
// each looked up in memory and its groups summed in hash tables: the same
// rows (the definitions above say which), in a third of the time. Each join
// matches at most one row, as the statements' do: hykh is unique among the
// members and id among the sales (their unique indexes).
class SalesFill final {
public:
    SalesFill(TDataModule5& db, const QList<DaySumsTable>& tables) : m_db(db), m_tables(tables) {}

    bool run() {
        if (!readMembers() || !readSales()) return false;
        if (wants(DaySumsTable::Goods) || wants(DaySumsTable::MemberLines)) {
            if (!readLines()) return false;
        }
        m_texts.reserve(m_bytes.size());
        for (const std::string& bytes : m_bytes) m_texts.append(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        // Each text's place in the engine's order of texts (by their bytes).
        std::vector<int> byBytes(m_bytes.size());
        for (size_t i = 0; i < byBytes.size(); ++i) byBytes[i] = int(i);
        std::sort(byBytes.begin(), byBytes.end(), [this](int a, int b) { return m_bytes[size_t(a)] < m_bytes[size_t(b)]; });
        m_rank.resize(byBytes.size());
        for (size_t place = 0; place < byBytes.size(); ++place) m_rank[size_t(byBytes[place])] = int(place);
        return write(DaySumsTable::Goods) && write(DaySumsTable::MemberSales) && write(DaySumsTable::MemberLines) &&
               write(DaySumsTable::SaleTakings);
    }

private:
    // The keys of a group, each a text of m_bytes by its number, in the
    // order of the table's key; places the table has not are -1.
    using Key = std::array<int, 4>;
    struct KeyHash {
        size_t operator()(const Key& key) const {
            size_t hash = 0;
            for (const int part : key) hash = hash * 1000003u ^ size_t(part);
            return hash;
        }
    };
    struct Sums {
        std::array<double, 6> values{};
        qint64 rows = 0;
    };
    using Groups = std::unordered_map<Key, Sums, KeyHash>;
    // Texts looked up by their bytes, without making a string of each row's.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    template <typename T>
    using ByText = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
    struct Sale {
        int moment;
        int operatorName;
    };

    bool wants(DaySumsTable table) const { return m_tables.contains(table); }

    static std::string_view view(QByteArrayView bytes) { return {bytes.data(), size_t(bytes.size())}; }

    // Most texts (days, operators, items) come again and again: looked up
    // without making a string of them first.
    int textId(QByteArrayView bytes) {
        const std::string_view text = view(bytes);
        if (const auto known = m_ids.find(text); known != m_ids.end()) return known->second;
        m_bytes.emplace_back(text);
        m_ids.emplace(m_bytes.back(), int(m_bytes.size()) - 1);
        return int(m_bytes.size()) - 1;
    }

    // The text last met in one column, with its number: sales read in the
    // order they were made repeat their day for hundreds of rows.
    struct Recent {
        std::string text;
        int id = -1;
    };
    int textId(QByteArrayView bytes, Recent& recent) {
        if (recent.id < 0 || view(bytes) != recent.text) {
            recent.text.assign(view(bytes));
            recent.id = textId(bytes);
        }
        return recent.id;
    }

    bool readMembers() {
        return m_db.ReadEach(QStringLiteral("select hykh, coalesce(klxmc,'') from hyxx where hykh is not null"),
                             [this](const EngineRow& row) { m_cardKind.try_emplace(std::string(view(row.text(0))), textId(row.text(1))); });
    }

    bool readSales() {
        const bool memberSales = wants(DaySumsTable::MemberSales);
        const bool takings = wants(DaySumsTable::SaleTakings);
        const bool lines = wants(DaySumsTable::Goods) || wants(DaySumsTable::MemberLines);
        if (lines) {
            const SqlRows count = m_db.OpenSQL(QStringLiteral("select count(*) from xfxx"));
            if (!count.ok()) return false;
            m_sales.reserve(size_t(count.scalar().toLongLong()));
        }
        return m_db.ReadEach(
            QStringLiteral("select id, %1, coalesce(czy,''), hykh, xfje, sdjf, xj, czk, xyk, djq from xfxx")
                .arg(saleMoment(QStringLiteral("xfrq"))),
            [&, day = Recent()](const EngineRow& row) mutable {
                const Sale sale{textId(row.text(1), day), textId(row.text(2))};
                if (lines && !row.isNull(0)) m_sales.try_emplace(std::string(view(row.text(0))), sale);
                if (takings) {
                    Sums& sums = m_saleTakings[{sale.moment, sale.operatorName, -1, -1}];
                    for (int i = 0; i < 4; ++i) sums.values[size_t(i)] += row.number(6 + i);
                    ++sums.rows;
                }
                if (!memberSales || row.isNull(3)) return;
                const auto member = m_cardKind.find(view(row.text(3)));
                if (member == m_cardKind.end()) return;
                Sums& sums = m_memberSales[{sale.moment, member->second, sale.operatorName, -1}];
                for (int i = 0; i < 6; ++i) sums.values[size_t(i)] += row.number(4 + i);
                ++sums.rows;
            });
    }

    bool readLines() {
        const bool goods = wants(DaySumsTable::Goods);
        const bool memberLines = wants(DaySumsTable::MemberLines);
        return m_db.ReadEach(
            QStringLiteral("select xfid, hykh, coalesce(spid,''), dj, sl, zhje, hjje from xfsp"),
            [&, lastSale = std::string(), last = static_cast<const Sale*>(nullptr)](const EngineRow& row) mutable {
                if (row.isNull(0)) return;
                // A sale's lines come one after another.
                if (!last || view(row.text(0)) != lastSale) {
                    const auto found = m_sales.find(view(row.text(0)));
                    if (found == m_sales.end()) return;
                    lastSale.assign(view(row.text(0)));
                    last = &found->second;
                }
                const Sale* sale = last;
                const int item = textId(row.text(2));
                const double quantity = row.number(4);
                const double amount = row.number(6);
                if (goods) {
                    Sums& sums = m_goods[{sale->moment, item, -1, -1}];
                    sums.values[0] += quantity;
                    sums.values[1] += amount;
                    ++sums.rows;
                }
                if (!memberLines || row.isNull(1)) return;
                const auto member = m_cardKind.find(view(row.text(1)));
                if (member == m_cardKind.end()) return;
                Sums& sums = m_memberLines[{sale->moment, member->second, sale->operatorName, item}];
                sums.values[0] += row.number(3);
                sums.values[1] += quantity;
                sums.values[2] += row.number(5);
                sums.values[3] += amount;
                ++sums.rows;
            });
    }

    Groups& groupsOf(DaySumsTable table) {
        switch (table) {
        case DaySumsTable::Goods: return m_goods;
        case DaySumsTable::MemberSales: return m_memberSales;
        case DaySumsTable::MemberLines: return m_memberLines;
        default: return m_saleTakings;
        }
    }

    // In the order of the table's key, so that each row goes at the end of
    // the table's tree.
    bool write(DaySumsTable table) {
        if (!wants(table)) return true;
        const DaySums s = definition(table).sums;
        const Groups& groups = groupsOf(table);
        const int keys = int(s.keys.size());
        std::vector<const Groups::value_type*> order;
        order.reserve(groups.size());
        for (const auto& group : groups) order.push_back(&group);
        std::sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
            for (size_t i = 0; i < size_t(keys); ++i) {
                const int left = m_rank[size_t(a->first[i])];
                const int right = m_rank[size_t(b->first[i])];
                if (left != right) return left < right;
            }
            return false;
        });
        // Many rows per statement: one statement per row would cost more
        // than the engine's work on it.
        constexpr qsizetype kRowsPerInsert = 200;
        const QStringList columns = s.keys + s.sums + QStringList{QStringLiteral("hs")};
        const QString row = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        const auto insert = [&](qsizetype rows) {
            return QStringLiteral("insert into %1 (%2) values ").arg(s.table, columns.join(QLatin1Char(','))) +
                   QStringList(rows, row).join(QLatin1Char(','));
        };
        const QString fullInsert = insert(kRowsPerInsert);
        QVariantList values;
        values.reserve(kRowsPerInsert * columns.size());
        for (size_t done = 0; done < order.size();) {
            const size_t rows = std::min(order.size() - done, size_t(kRowsPerInsert));
            values.clear();
            for (size_t r = done; r < done + rows; ++r) {
                const auto* group = order[r];
                for (size_t i = 0; i < size_t(keys); ++i) values << m_texts[group->first[i]];
                for (qsizetype i = 0; i < s.sums.size(); ++i) values << group->second.values[size_t(i)];
                values << group->second.rows;
            }
            if (!m_db.RunSQL(rows == size_t(kRowsPerInsert) ? fullInsert : insert(qsizetype(rows)), values)) return false;
            done += rows;
        }
        return true;
    }

    TDataModule5& m_db;
    QList<DaySumsTable> m_tables;
    ByText<int> m_ids;
    std::vector<std::string> m_bytes;
    QList<QString> m_texts;
    std::vector<int> m_rank;
    ByText<int> m_cardKind;  // hykh -> klxmc
    ByText<Sale> m_sales;    // id -> its day and operator
    Groups m_goods, m_memberSales, m_memberLines, m_saleTakings;
};

}  // namespace

QList<DaySumsTable> AllDaySums() {
    return {DaySumsTable::Goods, DaySumsTable::MemberSales, DaySumsTable::MemberLines, DaySumsTable::SaleTakings,
            DaySumsTable::RechargeTakings};
}

bool CreateDaySums(TDataModule5& db, DaySumsTable table) {
    const DaySumsDefinition made = definition(table);
    return createDaySums(db, made.sums, made.sources);
}

bool FillDaySums(TDataModule5& db, const QList<DaySumsTable>& tables) {
    QList<DaySumsTable> inMemory;
    for (const DaySumsTable table : tables) {
        const DaySums s = definition(table).sums;
        if (!db.RunSQL(QStringLiteral("delete from %1").arg(s.table))) return false;
        if (table != DaySumsTable::RechargeTakings && !db.isServer()) {
            inMemory << table;
        } else if (!db.RunSQL(daySumsFillSql(s))) {
            return false;
        }
    }
    return inMemory.isEmpty() || SalesFill(db, inMemory).run();
}

QStringList DaySumsFillSql() {
    QStringList statements;
    for (const DaySumsTable table : AllDaySums()) {
        const DaySums s = definition(table).sums;
        statements << QStringLiteral("delete from %1").arg(s.table) << daySumsFillSql(s);
    }
    return statements;
}
