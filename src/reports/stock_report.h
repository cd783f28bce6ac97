#pragma once

#include "reports/report_query.h"

// The goods in stock with their stock value, and the stock-in and return
// movements of a period (a return has a negative quantity).
ReportRun StockOnHand(const ReportFilters& filters);
ReportRun StockMovements(const ReportFilters& filters);
