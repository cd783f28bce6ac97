#pragma once

#include "members/card_loss.h"
#include "members/card_password_dialog.h"

// Asks for the card password before a card is reported lost or the report is
// taken back. Confirmed: Saved := 1 and the dialog is accepted; 取消 sets
// Saved := 0; closing the window otherwise leaves Saved as it was.
// 确定(F5) and 取消(F4).
class TFrmHYKGS final : public CardPasswordDialog {
    Q_OBJECT
public:
    TFrmHYKGS(AppContext& ctx, CardLossAction action, const QString& hykh, const QString& hyxm,
              QWidget* parent);

private:
    Outcome checkPassword(const QString& typed) const override;
};
