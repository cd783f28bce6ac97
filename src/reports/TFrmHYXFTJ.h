#pragma once

#include "reports/report_window.h"

class DataGrid;
class QSpinBox;

// 会员消费统计: sales, goods lines, ranking per member and each member's
// latest sale; the summary tab shows the goods of the sale clicked.
class TFrmHYXFTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmHYXFTJ(AppContext& ctx, QWidget* parent = nullptr);

    DataGrid* goodsGrid() const { return m_goods; }
    QSpinBox* daysField() const { return m_days; }

private:
    void buildSummary();
    void buildLines();
    void buildRanking();
    void buildLatest();
    void showSaleGoods(int row);

    DataGrid* m_goods = nullptr;
    QSpinBox* m_days = nullptr;
};
