#pragma once

#include <QList>
#include <QStringList>

class TDataModule5;

// The tables of per-day sums that the report totals read instead of every
// sale, line and recharge of a period, each kept by triggers on the tables
// it sums.
enum class DaySumsTable {
    Goods,            // xfrhz: goods sold per day and item
    MemberSales,      // hyxfrhz: members' sales per day, card kind and operator
    MemberLines,      // hyxfmxrhz: their lines per day, card kind, operator and item
    SaleTakings,      // xfskrhz: takings of sales per day and operator
    RechargeTakings,  // jfskrhz: takings of recharges per day and operator
};

QList<DaySumsTable> AllDaySums();

// Makes the table anew, empty, with the triggers that keep it from then on.
bool CreateDaySums(TDataModule5& db, DaySumsTable table);

// Makes the tables' rows afresh from the rows they sum (whatever they held
// is replaced). Used once the rows are in: by an upgrade that made the
// tables and by a bulk load that set the triggers aside.
bool FillDaySums(TDataModule5& db, const QList<DaySumsTable>& tables);

// The same as statements ("delete from t", then the fill of t), for a
// connection of the engine's own.
QStringList DaySumsFillSql();
