#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// The goods search of the sale windows: by name while the operator types a
// Chinese name, otherwise by number; both match from the start. An empty text
// lists every goods.
SqlRows SearchGoods(TDataModule5& db, const QString& text, bool byName);

// Special goods earn a fixed number of points per piece instead of points by
// amount (0: no points at all). Rows carry the engine's address of the row as
// "rid", since the same goods may be listed twice.
SqlRows LoadSpecialGoods(TDataModule5& db);
Outcome AddSpecialGoods(TDataModule5& db, const QString& goodsId, const QString& pointsText);
Outcome SetSpecialGoodsPoints(TDataModule5& db, const QVariant& rid, const QString& pointsText);
Outcome DeleteSpecialGoods(TDataModule5& db, const QVariant& rid);

// The sale multiplies by these points as a whole number.
std::optional<QString> CheckSpecialPoints(const QString& text);
