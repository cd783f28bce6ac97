#pragma once

#include "reports/report_window.h"

// 商品消费统计: totals per goods item, every goods line, totals per category.
class TFrmSPXFTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmSPXFTJ(AppContext& ctx, QWidget* parent = nullptr);
};
