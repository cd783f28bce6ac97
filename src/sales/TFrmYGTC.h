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

// 员工提成: shares the commission of one sale line among employees; a removed
// employee's share goes back to what is left. On a line of the sale being
// entered each share is kept on the entry and booked with the sale; on the
// line of a sale already stored (a count-card use) it is booked at once, and
// removing the employee takes the booked share off the sale again.
class TFrmYGTC final : public QDialog {
    Q_OBJECT
public:
    TFrmYGTC(AppContext& ctx, SaleEntry& entry, int lineId, const QString& cardNo, QWidget* parent = nullptr);
    TFrmYGTC(AppContext& ctx, const SaleLine& storedLine, const QString& saleId, const QString& cardNo,
             QWidget* parent = nullptr);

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
    TFrmYGTC(AppContext& ctx, SaleEntry* entry, const SaleLine& line, const QString& saleId, const QString& cardNo,
             QWidget* parent);
    QWidget* buildSharesGroup();
    QWidget* buildSharePanel();
    QWidget* buildGoodsGroup();
    void showSharePanel();
    void hideSharePanel();

    AppContext& m_ctx;
    SaleEntry* m_entry;  // null on a stored sale
    QString m_saleId;    // the stored sale, or empty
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
    // The employee the open share panel names: the share goes to them even
    // when another name is clicked in the list meanwhile.
    CommissionEmployee m_panelEmployee;
    QLineEdit* m_share;
    QLabel* m_unit;
};
