#include "reports/report_pages.h"

#include "core/data_module.h"
#include "core/table_order.h"

#include <QRegularExpression>

#include <atomic>
#include <memory>

namespace {

QString keyName(int i) { return QStringLiteral("xl_key%1").arg(i); }

QString keyColumns(const QStringList& key) {
    QStringList columns;
    for (int i = 0; i < key.size(); ++i) columns.append(key[i] + QStringLiteral(" as ") + keyName(i));
    return columns.join(QStringLiteral(", "));
}

QString orderBy(const QStringList& key, const QList<bool>& descending) {
    QStringList order;
    for (int i = 0; i < key.size(); ++i)
        order.append(key[i] + (i < descending.size() && descending[i] ? QStringLiteral(" desc") : QString()));
    return order.join(QStringLiteral(", "));
}

}  // namespace

QStringList SaleKey() { return {QStringLiteral("xfxx.xfrq"), QStringLiteral("xfxx.id")}; }

QStringList RechargeKey() { return {QStringLiteral("hyjf.jfrq"), QStringLiteral("hyjf.hykh")}; }

ReportPages KeysetPages(const QString& columns, const QString& from, const ReportConditions& conditions,
                        const QStringList& key, const QList<bool>& descending) {
    ReportPages pages;
    pages.head = QStringLiteral("SELECT %1, %2 FROM %3 where ").arg(columns, keyColumns(key), from);
    pages.conditions = conditions;
    pages.key = key;
    pages.descending = descending;
    pages.columns = columns;
    pages.from = from;
    return pages;
}

ReportRun PagedListingRun(const QString& columns, const QString& from, const ReportConditions& conditions,
                          const QStringList& key, const QStringList& numbers) {
    ReportRun run = ListingRun(columns, from, conditions);
    run.pages = KeysetPages(columns, from, conditions, key);
    run.pages->sortable = SortableColumns(columns, numbers);
    run.pages->rowTable = from.section(QLatin1Char(' '), 0, 0);
    run.print.pageKey = key;
    return run;
}

QHash<QString, std::pair<QString, SortKind>> SortableColumns(const QString& columns, const QStringList& numbers) {
    QHash<QString, std::pair<QString, SortKind>> sortable;
    for (const QString& column : columns.split(QLatin1Char(','))) {
        const QString expression = column.trimmed();
        const QString field = expression.mid(expression.lastIndexOf(QLatin1Char('.')) + 1);
        sortable.insert(field, {expression, numbers.contains(field) ? SortKind::Number : SortKind::Text});
    }
    return sortable;
}

QString JoinsNeeded(const QString& from, const QString& uses) {
    static const QRegularExpression joins(QStringLiteral("\\s+(?=(?:left|inner)\\s+join\\s)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression leftJoin(QStringLiteral("^left\\s+join\\s+(\\w+)(?:\\s+(?!on\\b|indexed\\b)(\\w+))?"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList parts = from.split(joins);
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (qsizetype i = parts.size() - 1; i > 0; --i) {
            const QRegularExpressionMatch join = leftJoin.match(parts[i]);
            if (!join.hasMatch()) continue;
            const QString name = join.captured(2).isEmpty() ? join.captured(1) : join.captured(2);
            const QRegularExpression named(QStringLiteral("\\b") + QRegularExpression::escape(name) +
                                           QStringLiteral("\\."));
            QStringList others = parts;
            others.removeAt(i);
            if (uses.contains(named) || others.join(QLatin1Char(' ')).contains(named)) continue;
            parts.removeAt(i);
            dropped = true;
        }
    }
    return parts.join(QLatin1Char(' '));
}

ReportPages PrintQueryPages(const ReportPrint& print, const QStringList& captions) {
    ReportConditions conditions;
    conditions.add(QStringLiteral("(%1)").arg(print.ReportWhere.trimmed()), print.params);
    return KeysetPages(PrintColumnsText(print, captions), print.ReportFrom.trimmed(), conditions, print.pageKey);
}

SortKey ColumnSortKey(const QString& expression, SortKind kind, bool descending, DatabaseEngine engine) {
    switch (kind) {
        case SortKind::Number:
            return {{QStringLiteral("case when %1 is null then 0 else 1 end").arg(expression),
                     QStringLiteral("coalesce(%1, 0)").arg(expression)},
                    {descending, descending}};
        case SortKind::Date:
            // ISO dates: the order of their characters is the order of the days.
            return {{QStringLiteral("coalesce(%1, '')").arg(expression)}, {descending}};
        case SortKind::Text:
            break;
    }
    // The grid sorts names with ICU's Chinese collation. The server has it as
    // a collation of its own; the file gets each text's key of that collation
    // (pinyin_key, registered with the connection), which costs one key per
    // row instead of a call per comparison. An empty text sorts first.
    if (engine == DatabaseEngine::PostgreSQL)
        return {{QStringLiteral("coalesce(%1, '') collate \"zh-Hans-CN-x-icu\"").arg(expression)}, {descending}};
    return {{QStringLiteral("pinyin_key(coalesce(%1, ''))").arg(expression)}, {descending}};
}

namespace {

// The joins a pass over a listing's keys and conditions alone needs.
QString keysFrom(const ReportPages& pages) {
    return JoinsNeeded(pages.from, pages.key.join(QLatin1Char(' ')) + QLatin1Char(' ') + pages.conditions.text());
}

// A listing in the order of one of its columns. The first page comes from
// the engine's ordered select, which holds only a page of rows while it
// passes over the whole listing: the first screen costs one pass. Every
// further page would cost that pass again (no index has the order), so the
// second read copies the listing once into a temporary table of this
// connection, indexed by its keys, and reads on from there after the first
// page's last key. On the file the copy holds each row's keys and rowid only
// (its other columns are read with the page). The first page's pass chooses
// the rows by their keys before it reads them. The table goes with the
// reader.
class OrderedPages final {
public:
    OrderedPages(TDataModule5& db, ReportPages pages, int pageRows)
        : m_db(db), m_pages(std::move(pages)), m_pageRows(pageRows), m_pager(db, m_pages, pageRows) {
        m_pager.chooseRowsByKeys();
    }
    ~OrderedPages() {
        if (!m_table.isEmpty()) m_db.RunSQL(QStringLiteral("drop table if exists ") + m_table);
    }
    OrderedPages(const OrderedPages&) = delete;
    OrderedPages& operator=(const OrderedPages&) = delete;

    bool atEnd() const { return m_failed || m_pager.atEnd(); }
    SqlRows next();

private:
    bool copyRows();

    TDataModule5& m_db;
    ReportPages m_pages;
    int m_pageRows;
    ReportPager m_pager;  // over the listing for the first page, then over the copy
    bool m_firstRead = false;
    bool m_failed = false;
    QString m_table;
};

SqlRows OrderedPages::next() {
    if (atEnd()) return {};
    if (m_firstRead && m_table.isEmpty() && !copyRows()) {
        m_failed = true;
        return SqlRows::failed(m_db.lastError());
    }
    m_firstRead = true;
    return m_pager.next();
}

bool OrderedPages::copyRows() {
    static std::atomic<int> tables{0};
    const QString table = QStringLiteral("xl_order%1").arg(++tables);
    ReportPages copy;
    QStringList keys;
    for (int i = 0; i < m_pages.key.size(); ++i) {
        keys.append(keyName(i));
        copy.key.append(table + QLatin1Char('.') + keyName(i));
    }
    copy.descending = m_pages.descending;
    const QString order = orderBy(keys, copy.descending);
    if (m_pages.rowTable.isEmpty() || m_db.isServer()) {
        // The listing's rows with their keys, then indexed (on the server a
        // row has no name that lasts beyond a statement).
        const QString select =
            QStringLiteral("select %1, %2 from %3 where ").arg(m_pages.columns, keyColumns(m_pages.key), m_pages.from);
        // Made empty first: the server takes no values in a create statement.
        if (!m_db.RunSQL(QStringLiteral("create temporary table %1 as %2 1=0").arg(table, select))) return false;
        m_table = table;
        if (!m_db.RunSQL(QStringLiteral("insert into %1 %2 %3").arg(table, select, m_pages.conditions.text()),
                         m_pages.conditions.params()) ||
            !m_db.RunSQL(QStringLiteral("create index %1_key on %1 (%2)").arg(table, order)))
            return false;
        copy.head = QStringLiteral("select * from %1 where ").arg(table);
    } else {
        // The keys and rowid of each row, kept in key order by the table
        // itself (written in that order). A row the listing shows twice
        // with the same keys (a goods code two items share) is kept once:
        // the page's join brings back each of its listing rows.
        const QString rowId = m_pages.rowTable + QLatin1Char('.') + TableOrderColumn(m_db);
        if (!m_db.RunSQL(QStringLiteral("create temporary table %1 (%2, xl_row, primary key (%3, xl_row)) without rowid")
                             .arg(table, keys.join(QStringLiteral(", ")), order)))
            return false;
        m_table = table;
        if (!m_db.RunSQL(QStringLiteral("insert into %1 select %2, %3 from %4 where %5 order by %6, %3"
                                        " on conflict do nothing")
                             .arg(table, m_pages.key.join(QStringLiteral(", ")), rowId, keysFrom(m_pages),
                                  m_pages.conditions.text(), orderBy(m_pages.key, copy.descending)),
                         m_pages.conditions.params()))
            return false;
        // The copy comes first in the join: the page is a range of its key.
        // Each of its rows is the listing's row of that rowid and those keys;
        // the conditions also join the listing's tables, so they come again.
        copy.head = QStringLiteral("select %1, %2 from %3 cross join %4 where %5 = %3.xl_row and ")
                        .arg(m_pages.columns, keyColumns(copy.key), table, m_pages.from, rowId);
        copy.conditions = m_pages.conditions;
        for (int i = 0; i < m_pages.key.size(); ++i) copy.conditions.add(m_pages.key[i] + QStringLiteral(" = ") + copy.key[i]);
    }
    const QVariantList last = m_pager.lastKey();
    m_pager = ReportPager(m_db, copy, m_pageRows);
    m_pager.startAfter(last);
    return true;
}

MoreRows pagesOf(TDataModule5& db, const std::shared_ptr<const ReportPages>& pages, int pageRows);
MoreRows sortable(MoreRows more, TDataModule5& db, const std::shared_ptr<const ReportPages>& pages, int pageRows);

// The listing from its start in the order of a field (its own order for a
// field it cannot sort by): the first page, the rest into rest.
SqlRows readSorted(TDataModule5& db, const std::shared_ptr<const ReportPages>& pages, int pageRows,
                   const QString& field, bool descending, MoreRows& rest) {
    const auto column = pages->sortable.constFind(field);
    if (field.isEmpty() || column == pages->sortable.constEnd()) {
        rest = pagesOf(db, pages, pageRows);
        return rest.next();
    }
    SortKey order = ColumnSortKey(column->first, column->second, descending, db.engine());
    for (const QString& k : pages->key) {
        order.key.append(k);
        order.descending.append(false);
    }
    ReportPages sorted = KeysetPages(pages->columns, pages->from, pages->conditions, order.key, order.descending);
    sorted.rowTable = pages->rowTable;
    auto reader = std::make_shared<OrderedPages>(db, std::move(sorted), pageRows);
    SqlRows first = reader->next();
    rest = sortable({[reader] { return reader->atEnd(); }, [reader] { return reader->next(); }, {}, {}}, db, pages,
                    pageRows);
    return first;
}

// The listing in its own order, by its key.
MoreRows pagesOf(TDataModule5& db, const std::shared_ptr<const ReportPages>& pages, int pageRows) {
    auto pager = std::make_shared<ReportPager>(db, *pages, pageRows);
    return sortable({[pager] { return pager->atEnd(); }, [pager] { return pager->next(); }, {}, {}}, db, pages,
                    pageRows);
}

// Pages that can also come again in another order, when the listing says how.
MoreRows sortable(MoreRows more, TDataModule5& db, const std::shared_ptr<const ReportPages>& pages, int pageRows) {
    if (pages->columns.isEmpty()) return more;
    more.sorted = [&db, pages, pageRows](const QString& field, bool descending, MoreRows& rest) {
        return readSorted(db, pages, pageRows, field, descending, rest);
    };
    more.sortsBy = [pages](const QString& field) { return field.isEmpty() || pages->sortable.contains(field); };
    return more;
}

}  // namespace

PagedRows ReadSortableList(TDataModule5& db, const SortableList& list, int pageRows) {
    ReportPages pages = KeysetPages(list.columns, list.from, list.conditions, list.key);
    pages.sortable = list.sortable;
    PagedRows rows;
    rows.more = ReadPages(db, pages, pageRows);
    rows.first = rows.more.next();
    if (!rows.first.ok() || rows.more.atEnd()) {
        // One page is the whole list: the grid holds it and sorts it itself.
        rows.more = {};
        return rows;
    }
    const QString select = QStringLiteral("SELECT %1 FROM %2 where %3").arg(list.columns, list.from, list.conditions.text());
    rows.totals = db.OpenSQL(ListingTotalsSql(select, list.sums), list.conditions.params());
    if (!rows.totals.ok()) {
        rows.first = SqlRows::failed(rows.totals.error());
        rows.more = {};
    }
    return rows;
}

void UseDaySumsTotals(ReportPages& pages, const QString& from, const QStringList& sums, const QDate& start,
                      const QDate& end, const ReportConditions& conditions) {
    ReportConditions period;
    period.addPeriod(QStringLiteral("t.rq"), start, end);
    QString totals;
    for (const QString& field : sums) totals += QStringLiteral(", total(t.%1) as %1").arg(field);
    pages.totalsSql = QStringLiteral("select coalesce(sum(t.hs),0) as n%1 from %2 where %3 and %4")
                          .arg(totals, from, period.text(), conditions.text());
    pages.totalsParams = period.params() + conditions.params();
}

QString DaySumsWithGoods(const QString& table) {
    return table + QStringLiteral(" t LEFT JOIN sp ON t.spid = sp.id LEFT JOIN lb ON sp.lbid = lb.id");
}

QString ListingTotalsSql(const QString& listingSql, const QStringList& sumFields) {
    QString sums;
    for (const QString& field : sumFields) {
        const QString name = field.mid(field.lastIndexOf(QLatin1Char('.')) + 1);
        sums += QStringLiteral(", total(%1) as %1").arg(name);
    }
    return QStringLiteral("select count(*) as n%1 from (%2) s").arg(sums, listingSql);
}

MoreRows ReadPages(TDataModule5& db, const ReportPages& pages, int pageRows) {
    return pagesOf(db, std::make_shared<const ReportPages>(pages), pageRows);
}

ReportPager::ReportPager(TDataModule5& db, ReportPages pages, int pageRows)
    : m_db(&db), m_pages(std::move(pages)), m_pageRows(std::max(pageRows, 1)) {}

QVariantList ReportPager::keyOf(const SqlRows& rows, int row) const {
    QVariantList key;
    for (int i = 0; i < m_pages.key.size(); ++i) key.append(rows.row(row).value(keyName(i)));
    return key;
}

std::pair<QString, QVariantList> ReportPager::pageStatement() const {
    const QStringList& key = m_pages.key;
    QString where;
    QVariantList params;
    const auto descending = [this](int i) { return i < m_pages.descending.size() && m_pages.descending[i]; };
    if (!m_last.isEmpty()) {
        // After the last key in key order. The bound on the first key comes
        // first: it is where the engine starts its range on the index of that
        // key (the period's own bound is further back).
        QStringList after;
        for (int i = 0; i < key.size(); ++i) {
            QStringList terms;
            for (int j = 0; j < i; ++j) {
                terms.append(key[j] + QStringLiteral(" = ?"));
                params.append(m_last[j]);
            }
            terms.append(key[i] + (descending(i) ? QStringLiteral(" < ?") : QStringLiteral(" > ?")));
            params.append(m_last[i]);
            after.append(terms.join(QStringLiteral(" and ")));
        }
        where = QStringLiteral("%1 %2 ? and (%3) and ")
                    .arg(key[0], descending(0) ? QStringLiteral("<=") : QStringLiteral(">="),
                         after.join(QStringLiteral(" or ")));
        params.prepend(m_last[0]);
    }
    where += m_pages.conditions.text();
    params += m_pages.conditions.params();
    const QString order = QStringLiteral(" order by ") + orderBy(key, m_pages.descending) + QStringLiteral(" limit ") +
                          QString::number(m_pageRows);
    if (m_keysFrom.isEmpty()) return {m_pages.head + where + order, params};
    // The page's rows are chosen by a pass over their keys and row names
    // alone, then read whole: the pass holds a page of narrow rows and makes
    // none of the joins only the columns need. Rows of a key the choice cut
    // off are cut off again by the outer limit. The server names a row by
    // its place (ctid), which holds within one statement.
    const QString rowId = m_pages.rowTable + QLatin1Char('.') + TableOrderColumn(*m_db);
    const QString statement = m_db->isServer()
                                  ? QStringLiteral("%1%2 = any(array(select %2 from %3 where %4%5)) and %4%5")
                                  : QStringLiteral("%1%2 in (select %2 from %3 where %4%5) and %4%5");
    return {statement.arg(m_pages.head, rowId, m_keysFrom, where, order),
            params + params};
}

void ReportPager::chooseRowsByKeys() {
    if (!m_pages.rowTable.isEmpty()) m_keysFrom = keysFrom(m_pages);
}

SqlRows ReportPager::next() {
    if (m_atEnd) return {};
    const QStringList& key = m_pages.key;
    const auto [sql, params] = pageStatement();
    SqlRows rows = m_db->OpenSQL(sql, params);
    if (!rows.ok() || rows.size() < m_pageRows) {
        m_atEnd = true;
        return rows;
    }

    // The last key may go on past the page: its rows are left for the next one.
    const QVariantList lastKey = keyOf(rows, rows.size() - 1);
    int cut = rows.size() - 1;
    while (cut > 0 && keyOf(rows, cut - 1) == lastKey) --cut;
    if (cut > 0) {
        rows.truncate(cut);
        m_last = keyOf(rows, cut - 1);
        return rows;
    }

    // One key has a page of rows and more: it is read whole.
    QStringList same;
    QVariantList sameParams;
    for (int i = 0; i < key.size(); ++i) {
        same.append(key[i] + QStringLiteral(" = ?"));
        sameParams.append(lastKey[i]);
    }
    rows = m_db->OpenSQL(m_pages.head + same.join(QStringLiteral(" and ")) + QStringLiteral(" and ") +
                            m_pages.conditions.text(),
                        sameParams + m_pages.conditions.params());
    if (!rows.ok()) m_atEnd = true;
    m_last = lastKey;
    return rows;
}
