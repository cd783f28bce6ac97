/*
 * Copies each sale line into a value list whose order matches the column names handed over with
 * it, so position i of every row belongs to name i.
 */
#include "sales/sale_line_rows.h"

#include "sales/sale_entry.h"

SqlRows SaleLineRows(const SaleEntry& entry) {
    QList<QVariantList> rows;
    rows.reserve(entry.lineCount());
    for (const SaleLine& l : entry.lines())
        rows.append({l.id, l.spid, l.spmc, l.dj, l.sl, l.dzl, l.zhje, l.hjje});
    // These names must keep the order of the appended values; reordering one side alone would put
    // values under the wrong column.
    return SqlRows(QStringList{QStringLiteral("id"), QStringLiteral("spid"), QStringLiteral("spmc"),
                               QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("dzl"),
                               QStringLiteral("zhje"), QStringLiteral("hjje")},
                   std::move(rows));
}
