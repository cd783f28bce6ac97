#pragma once

#include <QDialog>

#include "points/exchange_goods.h"

class QLineEdit;
struct AppContext;

// 兑换商品设置: adds an exchange goods, or changes the one it was given. On a
// successful save it stores the row itself and sets Session::Saved to 1; the
// caller reloads its list when Saved is 1.
class TFrmDHSPSZ final : public QDialog {
    Q_OBJECT
public:
    // Add mode: empty fields.
    TFrmDHSPSZ(AppContext& ctx, QWidget* parent);
    // Modify mode: the fields show the goods; saving rewrites the row that had
    // goods.id.
    TFrmDHSPSZ(AppContext& ctx, const ExchangeGoods& goods, QWidget* parent);

    bool modifying() const { return m_modifying; }
    void save();

private:
    void build();
    ExchangeGoods typed() const;

    AppContext& m_ctx;
    bool m_modifying = false;
    QString m_formerId;
    QString m_shownStock;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_stock;
    QLineEdit* m_points;
};
