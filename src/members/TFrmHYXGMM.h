#pragma once

#include "members/card_password_dialog.h"

class QCheckBox;

// Asks for the card password (or, with 使用admin登录 ticked, the
// administrator's password) before a stored-value or count-card member is
// changed. Confirmed: Saved := 1 and the dialog is accepted; 取消 sets
// Saved := 0; closing the window otherwise leaves Saved as it was.
class TFrmHYXGMM final : public CardPasswordDialog {
    Q_OBJECT
public:
    TFrmHYXGMM(AppContext& ctx, const QString& hykh, const QString& hyxm, QWidget* parent);

private:
    Outcome checkPassword(const QString& typed) const override;

    QString m_hykh;
    QCheckBox* m_useAdmin;
};
