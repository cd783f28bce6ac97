#pragma once

#include <QDialog>

class MemberPickPanel;
class QLineEdit;
class ScheduleEditor;
struct AppContext;

// 添加提醒内容: a reminder for a member found by card number or name.
// Stores Saved = 1 and the member's card in ReminderFilter.
class TFrmTJTXNR final : public QDialog {
    Q_OBJECT
public:
    TFrmTJTXNR(AppContext& ctx, QWidget* parent = nullptr);

    void search();  // 查询(Ctrl+F)
    void save();    // 保存(F5)

    MemberPickPanel* pickPanel() const { return m_pick; }
    ScheduleEditor* scheduleEditor() const { return m_schedule; }

private:
    AppContext& m_ctx;
    QLineEdit* m_search;
    QLineEdit* m_card;
    QLineEdit* m_name;
    ScheduleEditor* m_schedule;
    QLineEdit* m_content;
    MemberPickPanel* m_pick;
};
