#pragma once

#include <QDialog>

#include "sales/sale_entry.h"

class DataGrid;
class QLineEdit;
class QSpinBox;
struct AppContext;

// 选择消费商品: picks several goods for the sale being entered, each priced at
// the member's rate with its commissions. 保存 hands the picked lines to the
// sale; leaving any other way throws them away with their commissions.
class TFrmXZXFSP final : public QDialog {
    Q_OBJECT
public:
    TFrmXZXFSP(AppContext& ctx, SaleEntry& sale, const QString& cardNo, const QString& memberRate,
               QWidget* parent = nullptr);

    DataGrid* goodsGrid() const { return m_goods; }
    DataGrid* pickedGrid() const { return m_pickedGrid; }
    QLineEdit* searchEdit() const { return m_search; }
    QSpinBox* quantityBox() const { return m_quantity; }
    const SaleEntry& picked() const { return m_picked; }

    void addClicked();     // 增加商品(F3)
    void removeClicked();  // 删除(Ctrl+D)
    void saveClicked();    // 保存(F5)

private:
    QWidget* buildGoodsGroup();
    QWidget* buildPickedGroup();
    void showPicked();

    AppContext& m_ctx;
    SaleEntry& m_sale;
    SaleEntry m_picked;
    QString m_cardNo;
    QString m_rate;

    QLineEdit* m_search;
    QSpinBox* m_quantity;
    DataGrid* m_goods;
    DataGrid* m_pickedGrid;
};
