#pragma once

#include <QDialog>

#include "settings/card_types.h"

class QLineEdit;
class QPushButton;
struct AppContext;

// 折扣卡设置: adds a discount level, or changes the one it was given. A save
// stores the row itself and sets Session::Saved to 1; the caller reloads.
class TFrmZKKSZ final : public QDialog {
    Q_OBJECT
public:
    // Add mode: empty fields, 折扣率 1.00.
    TFrmZKKSZ(AppContext& ctx, QWidget* parent);
    // Modify mode: the fields show the level; saving rewrites the row that
    // had level.id, without the checks of adding.
    TFrmZKKSZ(AppContext& ctx, const DiscountLevel& level, QWidget* parent);

    bool modifying() const { return m_modifying; }
    DiscountLevel typed() const;
    // 保存(F5).
    void save();

private:
    void build();

    AppContext& m_ctx;
    bool m_modifying = false;
    QString m_originalId;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_rate;
    QLineEdit* m_from;
    QLineEdit* m_to;
};
