#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
struct AppContext;

// 商品进退货: records a quantity of one goods item coming into stock or going
// back to the supplier, and moves the item's stock by it.
class TFrmSPJTH final : public QDialog {
    Q_OBJECT
public:
    // goodsId is the item selected on the goods page.
    TFrmSPJTH(AppContext& ctx, const QString& goodsId, QWidget* parent);

    void chooseReturn(bool isReturn);
    // 保存(F5): a quantity of 0 (or none) closes without storing anything.
    void save();

private:
    AppContext& m_ctx;
    QString m_goodsId;
    QRadioButton* m_in;
    QRadioButton* m_return;
    QLineEdit* m_quantity;
    QLineEdit* m_remark;
};
