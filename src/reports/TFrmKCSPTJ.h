#pragma once

#include "reports/report_window.h"

// 库存商品统计: the goods in stock and the stock movements of a period.
class TFrmKCSPTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmKCSPTJ(AppContext& ctx, QWidget* parent = nullptr);
};
