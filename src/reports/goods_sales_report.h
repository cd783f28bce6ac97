#pragma once

#include "reports/report_query.h"

// The goods sold in a period: totals per goods item, every goods line, and
// totals per category.
ReportRun GoodsSalesSummary(const ReportFilters& filters);
ReportRun GoodsSalesLines(const ReportFilters& filters);
ReportRun GoodsCategoryTotals(const ReportFilters& filters);
