#pragma once

#include <QDialog>

#include "settings/goods.h"

class QLineEdit;
struct AppContext;

// 商品类别设置: adds a goods category, or changes the number and discount of
// the one it was given (its name stays, so its short code stays valid).
class TFrmSPLBSZ final : public QDialog {
    Q_OBJECT
public:
    TFrmSPLBSZ(AppContext& ctx, QWidget* parent);
    TFrmSPLBSZ(AppContext& ctx, const GoodsCategory& category, QWidget* parent);

    bool modifying() const { return m_modifying; }
    // 保存(F5).
    void save();

private:
    void build();

    AppContext& m_ctx;
    bool m_modifying = false;
    QString m_originalId;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_discount;
};
