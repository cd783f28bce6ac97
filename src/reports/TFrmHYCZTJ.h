#pragma once

#include "reports/report_window.h"
#include "widgets/grid_column.h"

// 会员充值统计: the card recharges of a period with their member.
class TFrmHYCZTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmHYCZTJ(AppContext& ctx, QWidget* parent = nullptr);
};

// The columns of a list of recharges, shared with 综合统计.
QList<GridColumn> RechargeColumns();
