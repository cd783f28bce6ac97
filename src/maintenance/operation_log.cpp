/*
 * Reads sj and rznr from rz between PeriodStart(start) and PeriodEnd(end), both bounds included,
 * ordered by sj.
 */
#include "maintenance/operation_log.h"

#include "core/data_module.h"
#include "core/formatting.h"

SqlRows LoadOperationLog(TDataModule5& db, const QDate& start, const QDate& end) {
    return db.OpenSQL(QStringLiteral("select sj,rznr from rz where sj>=? and sj<=? order by sj"),
                      {PeriodStart(start), PeriodEnd(end)});
}
