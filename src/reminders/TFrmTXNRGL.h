#pragma once

#include <QDialog>

#include "reminders/reminder_ops.h"

class QComboBox;
class DateField;
struct AppContext;

// 提醒内容过滤: kind, contact state and a range of entry dates. On 保存 it
// sets Saved = 1 and query() holds the filter.
class TFrmTXNRGL final : public QDialog {
    Q_OBJECT
public:
    TFrmTXNRGL(AppContext& ctx, QWidget* parent = nullptr);

    void save();  // 保存(F5)
    const ReminderQuery& query() const { return m_query; }

private:
    AppContext& m_ctx;
    QComboBox* m_kind;
    QComboBox* m_state;
    DateField* m_from;
    DateField* m_to;
    ReminderQuery m_query;
};
