#include "reports/report_pages.h"

#include "core/data_module.h"

#include <memory>

namespace {

QString keyName(int i) { return QStringLiteral("xl_key%1").arg(i); }

}  // namespace

QStringList SaleKey() { return {QStringLiteral("xfxx.xfrq"), QStringLiteral("xfxx.id")}; }

QStringList RechargeKey() { return {QStringLiteral("hyjf.jfrq"), QStringLiteral("hyjf.hykh")}; }

ReportPages KeysetPages(const QString& columns, const QString& from, const ReportConditions& conditions,
                        const QStringList& key, const QList<bool>& descending) {
    QStringList keyColumns;
    for (int i = 0; i < key.size(); ++i) keyColumns.append(key[i] + QStringLiteral(" as ") + keyName(i));
    ReportPages pages;
    pages.head = QStringLiteral("SELECT %1, %2 FROM %3 where ").arg(columns, keyColumns.join(QStringLiteral(", ")), from);
    pages.conditions = conditions;
    pages.key = key;
    pages.descending = descending;
    return pages;
}

ReportRun PagedListingRun(const QString& columns, const QString& from, const ReportConditions& conditions,
                          const QStringList& key) {
    ReportRun run = ListingRun(columns, from, conditions);
    run.pages = KeysetPages(columns, from, conditions, key);
    run.print.pageKey = key;
    return run;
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
    // The grid sorts names with ICU's Chinese collation; the file has it as
    // "pinyin" (AddSqlFunctions), the server as its own ICU collation of the
    // same locale. An empty text sorts before every other.
    const QString collation =
        engine == DatabaseEngine::PostgreSQL ? QStringLiteral("\"zh-Hans-CN-x-icu\"") : QStringLiteral("pinyin");
    return {{QStringLiteral("coalesce(%1, '') collate %2").arg(expression, collation)}, {descending}};
}

namespace {

SqlRows readSortedPages(TDataModule5& db, const std::shared_ptr<const SortableList>& list, int pageRows,
                        const QString& field, bool descending, MoreRows& rest);

MoreRows morePages(TDataModule5& db, const std::shared_ptr<const SortableList>& list, int pageRows,
                   const std::shared_ptr<ReportPager>& pager) {
    MoreRows more;
    more.atEnd = [pager] { return pager->atEnd(); };
    more.next = [pager] { return pager->next(); };
    more.sorted = [&db, list, pageRows](const QString& field, bool descending, MoreRows& rest) {
        return readSortedPages(db, list, pageRows, field, descending, rest);
    };
    return more;
}

SqlRows readSortedPages(TDataModule5& db, const std::shared_ptr<const SortableList>& list, int pageRows,
                        const QString& field, bool descending, MoreRows& rest) {
    SortKey order;
    const auto column = list->sortable.constFind(field);
    if (column != list->sortable.constEnd())
        order = ColumnSortKey(column->first, column->second, descending, db.engine());
    for (const QString& k : list->key) {
        order.key.append(k);
        order.descending.append(false);
    }
    auto pager = std::make_shared<ReportPager>(
        db, KeysetPages(list->columns, list->from, list->conditions, order.key, order.descending), pageRows);
    SqlRows first = pager->next();
    rest = morePages(db, list, pageRows, pager);
    return first;
}

}  // namespace

PagedRows ReadSortableList(TDataModule5& db, const SortableList& list, int pageRows) {
    PagedRows rows;
    rows.first = readSortedPages(db, std::make_shared<const SortableList>(list), pageRows, QString(), false,
                                 rows.more);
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
    auto pager = std::make_shared<ReportPager>(db, pages, pageRows);
    return {[pager] { return pager->atEnd(); }, [pager] { return pager->next(); }, {}};
}

ReportPager::ReportPager(TDataModule5& db, ReportPages pages, int pageRows)
    : m_db(db), m_pages(std::move(pages)), m_pageRows(std::max(pageRows, 1)) {}

QVariantList ReportPager::keyOf(const SqlRows& rows, int row) const {
    QVariantList key;
    for (int i = 0; i < m_pages.key.size(); ++i) key.append(rows.row(row).value(keyName(i)));
    return key;
}

std::pair<QString, QVariantList> ReportPager::pageStatement() const {
    const QStringList& key = m_pages.key;
    QString sql = m_pages.head;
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
        sql += QStringLiteral("%1 %2 ? and (%3) and ")
                   .arg(key[0], descending(0) ? QStringLiteral("<=") : QStringLiteral(">="),
                        after.join(QStringLiteral(" or ")));
        params.prepend(m_last[0]);
    }
    QStringList order;
    for (int i = 0; i < key.size(); ++i) order.append(key[i] + (descending(i) ? QStringLiteral(" desc") : QString()));
    sql += m_pages.conditions.text() + QStringLiteral(" order by ") + order.join(QStringLiteral(", ")) +
           QStringLiteral(" limit ") + QString::number(m_pageRows);
    params += m_pages.conditions.params();
    return {sql, params};
}

SqlRows ReportPager::next() {
    if (m_atEnd) return {};
    const QStringList& key = m_pages.key;
    const auto [sql, params] = pageStatement();
    SqlRows rows = m_db.OpenSQL(sql, params);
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
    rows = m_db.OpenSQL(m_pages.head + same.join(QStringLiteral(" and ")) + QStringLiteral(" and ") +
                            m_pages.conditions.text(),
                        sameParams + m_pages.conditions.params());
    if (!rows.ok()) m_atEnd = true;
    m_last = lastKey;
    return rows;
}
