#pragma once

#include "reports/report_window.h"

// 兑换商品统计: the gift exchanges of a period.
class TFrmDHSPTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmDHSPTJ(AppContext& ctx, QWidget* parent = nullptr);
};
