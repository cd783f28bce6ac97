#pragma once

#include <functional>

#include "core/sql_rows.h"
#include "widgets/Tmain.h"

class DataGrid;
class QLineEdit;
class QPushButton;

// 事件提醒: the reminders with their members, today's due ones, and adding,
// changing, deleting and filtering reminders; 发送短信 opens the SMS window.
class TFrmSJTX final : public Tmain {
    Q_OBJECT
public:
    TFrmSJTX(AppContext& ctx, QWidget* parent);

    DataGrid* grid() const { return m_grid; }
    QLineEdit* cardEdit() const { return m_card; }

    void dueClicked();     // 当日提醒
    void allClicked();     // 全部提醒
    void searchClicked();  // 查询, Enter in the card field
    void addClicked();     // 增加提醒内容
    void modifyClicked();  // 修改提醒内容, double click
    void deleteClicked();  // 删除提醒内容
    void filterClicked();  // 提醒内容过滤
    void smsClicked();     // 发送短信

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDue();
    void showRows(const std::function<SqlRows()>& query);
    void startDialog();
    void showStoredMember();
    QPushButton* addButton(const QString& text, const char* name, void (TFrmSJTX::*slot)());

    QLineEdit* m_card;
    QPushButton* m_search;
    DataGrid* m_grid;
};
