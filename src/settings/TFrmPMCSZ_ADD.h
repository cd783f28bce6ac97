#pragma once

#include <QDialog>

#include "settings/goods.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct AppContext;

// 商品设置: adds a goods item, or changes the one it was given (number and
// name stay; unit, prices, quantity, category and commission change).
class TFrmPMCSZ_ADD final : public QDialog {
    Q_OBJECT
public:
    TFrmPMCSZ_ADD(AppContext& ctx, QWidget* parent);
    TFrmPMCSZ_ADD(AppContext& ctx, const GoodsItem& item, QWidget* parent);

    bool modifying() const { return m_modifying; }
    void chooseCommission(CommissionKind kind);
    GoodsItem typed() const;
    // 保存(F5).
    void save();

private:
    void build();

    AppContext& m_ctx;
    bool m_modifying = false;
    QString m_originalId;
    QString m_shownQuantity;  // 商品数量 as the dialog opened with it
    QComboBox* m_category;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_unit;
    QLineEdit* m_price;
    QLineEdit* m_cost;
    QLineEdit* m_quantity;
    QRadioButton* m_byPercent;
    QRadioButton* m_byAmount;
    QLabel* m_commissionLabel;
    QLineEdit* m_commission;
    QLabel* m_percentSign;
};
