#pragma once

#include <QDialog>

#include "core/sql_rows.h"

class QComboBox;
class QLineEdit;
class ScheduleEditor;
struct AppContext;

// 修改提醒内容: the schedule, content, contact state and result of the
// reminder of a list row. Stores Saved = 1 and the member's card in
// ReminderFilter.
class TFrmXGTXNR final : public QDialog {
    Q_OBJECT
public:
    // row: a reminder row of the event reminder page (tx columns with the
    // member's hyxm and csrq).
    TFrmXGTXNR(AppContext& ctx, const SqlRow& row, QWidget* parent = nullptr);

    void save();  // 保存(F5)

    ScheduleEditor* scheduleEditor() const { return m_schedule; }

private:
    AppContext& m_ctx;
    qint64 m_id;
    QLineEdit* m_card;
    QLineEdit* m_name;
    QComboBox* m_state;
    ScheduleEditor* m_schedule;
    QLineEdit* m_content;
    QLineEdit* m_result;
};
