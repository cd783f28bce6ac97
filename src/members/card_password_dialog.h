#pragma once

#include <QDialog>

#include "core/outcome.h"

class QFormLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct AppContext;

// The body of the dialogs that ask for a password before a card is changed:
// 会员卡号 and 会员姓名 shown, 会员密码 typed, a confirm and a cancel button.
// Enter in the password field confirms. A password the check refuses is
// reported and selected for retyping; a confirmed one sets Saved := 1 and
// accepts; 取消 sets Saved := 0; closing the window otherwise leaves Saved.
class CardPasswordDialog : public QDialog {
    Q_OBJECT
public:
    void confirmClicked();
    void cancelClicked();

protected:
    CardPasswordDialog(AppContext& ctx, const QString& hykh, const QString& hyxm, const QString& confirmText,
                       const QString& cancelText, QWidget* parent);
    virtual Outcome checkPassword(const QString& typed) const = 0;

    AppContext& m_ctx;
    QLineEdit* m_cardNo;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    // The fields, then the buttons.
    QVBoxLayout* m_layout;
};
