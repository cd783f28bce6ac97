#pragma once

#include <QDialog>

#include "members/card_loss.h"

class QLineEdit;
class QPushButton;
struct AppContext;

// Asks for the card password before a card is reported lost or the report is
// taken back. Confirmed: Saved := 1 and the dialog is accepted; 取消 sets
// Saved := 0; closing the window otherwise leaves Saved as it was.
class TFrmHYKGS final : public QDialog {
    Q_OBJECT
public:
    TFrmHYKGS(AppContext& ctx, CardLossAction action, const QString& hykh, const QString& hyxm,
              QWidget* parent);

    void confirmClicked();  // 确定(F5)
    void cancelClicked();   // 取消(F4)

private:
    AppContext& m_ctx;
    QLineEdit* m_cardNo;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};
