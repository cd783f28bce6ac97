#pragma once

#include "widgets/Tmain.h"
#include "settings/catalogue_ui.h"

class DataGrid;
class QComboBox;
class QLineEdit;

// 商品设置: goods categories, exchange goods and goods, with the goods
// filters and the stock in and return dialog.
class TFrmSPSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmSPSZ(AppContext& ctx, QWidget* parent);

    DataGrid* categoryGrid() const { return m_categories; }
    DataGrid* exchangeGrid() const { return m_exchange; }
    DataGrid* goodsGrid() const { return m_goods; }
    QComboBox* categoryFilter() const { return m_categoryFilter; }
    QLineEdit* idFilter() const { return m_idFilter; }

    void addCategory();
    void modifyCategory();
    void deleteCategory();
    void addExchangeGoods();
    void modifyExchangeGoods();
    void deleteExchangeGoods();
    void addGoods();
    void modifyGoods();
    void deleteGoods();
    void stockInAndReturn();

    // How the dialogs are shown (modally by default).
    ShowDialog showDialog = ExecDialog();

private:
    void reloadCategories();
    void reloadExchangeGoods();
    // The whole list; the filters go back to showing everything.
    void reloadAllGoods();
    void filterByCategory();
    void filterById();

    DataGrid* m_categories;
    DataGrid* m_exchange;
    DataGrid* m_goods;
    QComboBox* m_categoryFilter;
    QLineEdit* m_idFilter;
};
