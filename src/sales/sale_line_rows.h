#pragma once

#include "core/sql_rows.h"

class SaleEntry;

// The lines of a sale being entered as rows for a grid: id, spid, spmc, dj,
// sl, dzl, zhje, hjje, in entry order.
SqlRows SaleLineRows(const SaleEntry& entry);
