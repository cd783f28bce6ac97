#pragma once

#include <functional>

#include "reports/report_window.h"

class MemberChart;
class QComboBox;
class QPushButton;
class TFrmHYQKTJ_GJCX;

// 会员情况统计: the member list by card type, card name and joining days,
// the advanced query over the members' attributes, and the bar chart of the
// members per level, birth date, card type or occupation.
class TFrmHYQKTJ final : public ReportWindow {
    Q_OBJECT
public:
    explicit TFrmHYQKTJ(AppContext& ctx, QWidget* parent = nullptr);

    // 高级查询: the dialog, then its conditions into the list; the list keeps
    // its rows when the dialog was closed or nothing was checked.
    void advancedQuery();
    // 统计: the chart of the chosen grouping; nothing without a choice.
    void drawChart();
    void saveChart();   // 保存图片
    void printChart();  // 打印图表

    QComboBox* cardNameBox() const { return m_cardName; }
    QComboBox* chartChoice() const { return m_chartBy; }
    MemberChart* chart() const { return m_chart; }

    // Seams for tests: how the advanced query dialog is shown, where the
    // picture goes (empty: not saved) and how the chart is printed.
    std::function<void(TFrmHYQKTJ_GJCX&)> showAdvanced;
    std::function<QString(const QString& proposed)> chooseImageFile;
    std::function<void(MemberChart&)> printChartWith;

private:
    void buildList();
    void buildChart();

    QComboBox* m_cardName = nullptr;
    QComboBox* m_chartBy = nullptr;
    MemberChart* m_chart = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
};
