/*
 * Clears the selected kinds of stored data in one transaction: goods lists, member points and
 * accumulated amounts, sales within a date range and exchange records within a date range. Every
 * statement goes through run, which skips the remaining statements once one fails. Nothing is
 * committed unless all of them succeeded.
 */
#include "settings/other_settings.h"

#include "core/data_module.h"
#include "core/formatting.h"


Outcome ClearData(TDataModule5& db, const ClearOptions& o) {
    // A ticked range needs both dates to be valid; the dates of an unticked range are not checked.
    if ((o.sales && (!o.salesFrom.isValid() || !o.salesTo.isValid())) ||
        (o.exchanges && (!o.exchangesFrom.isValid() || !o.exchangesTo.isValid())))
        return Outcome::invalid(QStringLiteral("请输入正确的日期"));
    Transaction tx(db);
    bool done = true;
    auto run = [&](const QString& sql, const QVariantList& params = {}) {
        done = done && db.RunSQL(sql, params);
    };
    if (o.goods) run(QStringLiteral("delete from sp"));
    if (o.exchangeGoods) run(QStringLiteral("delete from dhsp"));
    if (o.points) {
        // Points and accumulated amounts only: a stored-value card keeps its balance.
        run(QStringLiteral("update hyxx set hyjf=0,hyje=0"));
        run(QStringLiteral("update hyzkk set jf=0,ljje=0"));
        run(QStringLiteral("update hyczk set ljje=0"));
    }
    if (o.sales) {
        const QVariantList period{PeriodStart(o.salesFrom), PeriodEnd(o.salesTo)};
        // The sale lines and the xfbd rows are deleted before xfxx, since their subqueries select
        // the sales by date from xfxx.
        run(QStringLiteral(
                "delete from xfsp where xfid in (select trim(id) from xfxx where xfrq>=? and xfrq<=?)"),
            period);
        run(QStringLiteral("delete from xfbd where xfid in (select trim(id) from xfxx where xfrq>=? and xfrq<=?)"),
            period);
        run(QStringLiteral("delete from xfxx where xfrq>=? and xfrq<=?"), period);
    }
    if (o.exchanges)
        run(QStringLiteral("delete from dhspjl where dhrq>=? and dhrq<=?"),
            {PeriodStart(o.exchangesFrom), PeriodEnd(o.exchangesTo)});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
