#pragma once

#include "reports/report_window.h"
#include "widgets/grid_column.h"

// 商品消费统计: totals per goods item, every goods line, totals per category.
class TFrmSPXFTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmSPXFTJ(AppContext& ctx, QWidget* parent = nullptr);
};

// The columns of a list of goods lines, shared with 综合统计.
QList<GridColumn> GoodsSalesLineColumns();
