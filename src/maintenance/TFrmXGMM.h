#pragma once

#include <QDialog>

class QLineEdit;
struct AppContext;

// 修改密码: the logged-in operator changes his or her own password. 保存(F5)
// stores it and closes with "修改成功！"; a refusal keeps the dialog open.
class TFrmXGMM final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmXGMM(AppContext& ctx, QWidget* parent = nullptr);

    void save();

private:
    AppContext& m_ctx;
    QLineEdit* m_oldPassword;
    QLineEdit* m_newPassword;
    QLineEdit* m_confirmation;
};
