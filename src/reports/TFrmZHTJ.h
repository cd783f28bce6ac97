#pragma once

#include "reports/takings_window.h"

class DateField;
class QComboBox;
class QRadioButton;

// 综合统计: the goods lines sold and the card recharges of whole days, and
// the takings of those days by payment kind, for one operator or all.
class TFrmZHTJ final : public TakingsWindow {
    Q_OBJECT
public:
    explicit TFrmZHTJ(AppContext& ctx, QWidget* parent = nullptr);

    bool compute() override;

    QRadioButton* singleDay() const { return m_singleDay; }
    QRadioButton* thisMonth() const { return m_thisMonth; }
    QRadioButton* range() const { return m_range; }
    DateField* startField() const { return m_start; }
    DateField* endField() const { return m_end; }
    QComboBox* operators() const { return m_operators; }

private:
    // The period options set the date fields, so they always hold the
    // period that 统计 uses.
    void periodChosen();

    QRadioButton* m_singleDay;
    QRadioButton* m_thisMonth;
    QRadioButton* m_range;
    DateField* m_start;
    DateField* m_end;
    QComboBox* m_operators;
};
