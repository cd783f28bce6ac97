#pragma once

#include "reports/report_query.h"

// The card recharges of a period with their member.
ReportRun RechargeReport(const ReportFilters& filters);
