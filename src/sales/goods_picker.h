#pragma once

#include <QString>

#include <functional>

#include "core/sql_rows.h"

class DataGrid;
class QLineEdit;
class QSpinBox;
class QWidget;
class SaleEntry;
struct AppContext;

// What the two sale windows share when goods are picked: the search as the
// operator types, and turning the chosen goods into a priced line with its
// commissions.

// Lists in grid the goods the search box finds: by name while a Chinese name
// is being typed before the cursor, otherwise by number or short code.
void ShowFoundGoods(AppContext& ctx, DataGrid* grid, const QLineEdit* box);

// The quantity box of the goods panels: whole pieces from 1 to 10000. Enter
// in it runs onEnter (adds the goods chosen).
QSpinBox* MakeQuantityBox(const QString& objectName, QWidget* parent, std::function<void()> onEnter);

// Adds a line of the goods at the quantity to target, priced at the member's
// rate, then opens the commission dialog for it. counted holds every line the
// stock check must count besides the new one. Refusals are shown (the stock
// check focuses the quantity box); false when nothing was added.
bool AddGoodsLine(AppContext& ctx, SaleEntry& target, const SaleEntry& counted, const SqlRow& goods,
                  QSpinBox* quantity, const QString& memberRate, const QString& cardNo, QWidget* parent);
