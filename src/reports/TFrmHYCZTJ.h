#pragma once

#include "reports/report_window.h"

// 会员充值统计: the card recharges of a period with their member.
class TFrmHYCZTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmHYCZTJ(AppContext& ctx, QWidget* parent = nullptr);
};
