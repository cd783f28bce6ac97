#pragma once

#include <QDate>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

enum class StockMove { In, Return };

// Records a stock movement of one goods item in spjh (positive for stock
// in, negative for a return) and moves sp.sl by the same quantity. No check
// against the stock: a return larger than the stock leaves a negative one.
// The quantity must lie from 0 to the amount limit (core/amount_limits.h).
Outcome RecordStockMovement(TDataModule5& db, const QString& goodsId, StockMove move, double quantity,
                            const QString& operatorName, const QString& remark, const QDate& today);
