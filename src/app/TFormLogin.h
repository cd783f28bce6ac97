#pragma once

#include <QDialog>

#include "core/login.h"

class QComboBox;
class QLineEdit;
class QPushButton;
struct AppContext;

// The login dialog: at start-up and for each shift hand-over. It is accepted
// only after a successful login; leaving it any other way means the program
// ends (the caller quits).
class TFormLogin final : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(AppContext& ctx, QWidget* parent = nullptr);

    bool LoggedIn() const { return m_loggedIn; }

    // 登 录: checks the operator and, on success, fills the session.
    void loginClicked();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext& m_ctx;
    bool m_loggedIn = false;
    QComboBox* m_operator;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_exit;
};
