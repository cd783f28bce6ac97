#pragma once

#include "reports/takings_window.h"

class DateField;
class QTimeEdit;

// 交班统计: before the till is handed over, the sales and card recharges of
// a period given to the second, whoever recorded them, and the takings of
// that period by payment kind.
class TFrmJBTJ final : public TakingsWindow {
    Q_OBJECT
public:
    explicit TFrmJBTJ(AppContext& ctx, QWidget* parent = nullptr);

    bool compute() override;

    DateField* startDate() const { return m_startDate; }
    DateField* endDate() const { return m_endDate; }
    QTimeEdit* startTime() const { return m_startTime; }
    QTimeEdit* endTime() const { return m_endTime; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    DateField* m_startDate;
    DateField* m_endDate;
    QTimeEdit* m_startTime;
    QTimeEdit* m_endTime;
    bool m_shown = false;
};
