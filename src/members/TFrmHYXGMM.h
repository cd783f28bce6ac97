#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct AppContext;

// Asks for the card password (or, with 使用admin登录 ticked, the
// administrator's password) before a stored-value or count-card member is
// changed. Confirmed: Saved := 1 and the dialog is accepted; 取消 sets
// Saved := 0; closing the window otherwise leaves Saved as it was.
class TFrmHYXGMM final : public QDialog {
    Q_OBJECT
public:
    TFrmHYXGMM(AppContext& ctx, const QString& hykh, const QString& hyxm, QWidget* parent);

    void confirmClicked();  // 确定
    void cancelClicked();   // 取消

private:
    AppContext& m_ctx;
    QString m_hykh;
    QLineEdit* m_cardNo;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QCheckBox* m_useAdmin;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};
