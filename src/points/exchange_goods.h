#pragma once

#include <QString>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// One gift of the exchange catalogue (dhsp) as the operator typed it.
struct ExchangeGoods {
    QString id;      // 商品编号
    QString name;    // 商品名称
    QString stock;   // 库存数量
    QString points;  // 兑换积分 per piece
};

SqlRows LoadExchangeGoods(TDataModule5& db);
ExchangeGoods ExchangeGoodsFromRow(const SqlRow& row);

// Checks in the order the operator sees them, then inserts with the short
// code of the name.
Outcome AddExchangeGoods(TDataModule5& db, const ExchangeGoods& goods);
// Rewrites the row that had formerId; a changed number must stay unique. The
// stock is written only when it differs from shownStock (what the dialog
// showed), and refused when the stored stock moved away from shownStock
// meanwhile.
Outcome ModifyExchangeGoods(TDataModule5& db, const QString& formerId, const ExchangeGoods& goods,
                            const QString& shownStock);
Outcome DeleteExchangeGoods(TDataModule5& db, const QString& id);
