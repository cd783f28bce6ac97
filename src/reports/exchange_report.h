#pragma once

#include "reports/report_query.h"

// The gift exchanges of a period: member, gift, pieces, points, operator.
ReportRun ExchangeReport(const ReportFilters& filters);
