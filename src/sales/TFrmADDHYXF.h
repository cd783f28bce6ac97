#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "sales/consumption_page.h"
#include "sales/sale_entry.h"

class DataGrid;
class DateField;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct AppContext;
struct SaleResult;

// 增加会员消费: the sale of a discount-card or stored-value member. The goods
// lines and their commissions stay in this window until 收费确定 settles the
// sale; then the receipt is printed and the window closes with
// ConsumptionSaved set.
class TFrmADDHYXF final : public QDialog {
    Q_OBJECT
public:
    // addGoods opens the goods dialog of the catalogue (新增商品); without it
    // the button is disabled.
    TFrmADDHYXF(AppContext& ctx, const SaleEntryMember& member, std::function<void(QWidget*)> addGoods = {},
                QWidget* parent = nullptr);

    // Takes the payment of the amount (a stored-value card offers its
    // balance); true when it was confirmed and the session holds it. The
    // payment dialog unless replaced.
    std::function<bool(double amount, std::optional<double> cardBalance)> runPayment;

    const SaleEntry& entry() const { return m_entry; }
    DataGrid* linesGrid() const { return m_lines; }
    DataGrid* goodsGrid() const { return m_goods; }
    QLineEdit* searchEdit() const { return m_search; }
    QLineEdit* amountEdit() const { return m_amount; }
    QComboBox* rateBox() const { return m_rate; }

    void findClicked();         // 查找(Ctrl+F), and Enter in the search box
    void browseClicked();       // 浏览(Ctrl+L): the goods selection dialog
    void deleteLineClicked();   // 删除(Ctrl+D)
    void addLineClicked();      // 确定 in the search panel, or a double click on a goods
    void settleClicked();       // 收费确定(F5)
    void closeClicked();        // 关闭返回(F4)
    void reject() override;     // Esc

private:
    QWidget* buildSaleGroup();
    QWidget* buildLinesGroup();
    QWidget* buildSearchPanel();
    void linesChanged();
    void printReceipt(const SaleResult& result, bool paidThroughDialog);

    AppContext& m_ctx;
    SaleEntryMember m_member;
    std::function<void(QWidget*)> m_addGoods;
    SaleEntry m_entry;

    QLineEdit* m_amount;
    QPushButton* m_settle;
    QComboBox* m_rate;
    DateField* m_date;
    QLineEdit* m_note;
    QCheckBox* m_print;
    QLineEdit* m_search;
    DataGrid* m_lines;
    QLabel* m_total;
    QFrame* m_searchPanel;
    DataGrid* m_goods;
    QSpinBox* m_quantity;
};
