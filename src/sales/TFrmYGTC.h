#pragma once

#include <QDialog>
#include <QHash>
#include <QList>

#include "sales/commission.h"
#include "sales/sale_entry.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
struct AppContext;

// 员工提成: shares the commission of one line of the sale being entered among
// employees. Each share is kept on the entry at once and booked with the sale;
// a removed employee's share goes back to what is left.
class TFrmYGTC final : public QDialog {
    Q_OBJECT
public:
    TFrmYGTC(AppContext& ctx, SaleEntry& entry, int lineId, const QString& cardNo, QWidget* parent = nullptr);

    QListWidget* employeeList() const { return m_all; }
    QTreeWidget* shareList() const { return m_chosen; }
    QLineEdit* shareEdit() const { return m_share; }
    QLabel* statusLabel() const { return m_status; }
    const CommissionShares& shares() const { return m_shares; }

    void addClicked();        // 添加
    void removeClicked();     // 删除
    void saveShareClicked();  // 保存 in the share panel
    void cancelShareClicked();

private:
    QWidget* buildSharesGroup();
    QWidget* buildSharePanel();
    QWidget* buildGoodsGroup();
    void showSharePanel();
    void hideSharePanel();

    AppContext& m_ctx;
    SaleEntry& m_entry;
    int m_lineId;
    SaleLine m_line;
    QString m_cardNo;
    CommissionShares m_shares;
    QList<CommissionEmployee> m_employees;

    QListWidget* m_all;
    QTreeWidget* m_chosen;
    QPushButton* m_add;
    QPushButton* m_remove;
    QGroupBox* m_panel;
    QLabel* m_status;
    QLabel* m_shareLabel;
    QLabel* m_employee;
    QLineEdit* m_share;
    QLabel* m_unit;
};
