/*
 * Lets an operator log in: a list of the operator names stored in the database, with none chosen,
 * and a password field. Enter in the list moves to the password, and Enter in the password tries
 * the login, like the 登 录 button. A failed login is reported and the dialog stays open; a good one
 * is applied to the session and accepts the dialog. Callers read LoggedIn after exec.
 */
#include "app/TFormLogin.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/session.h"

TFormLogin::TFormLogin(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFormLogin"));
    setWindowTitle(QStringLiteral("星澜会员管理系统 - 操作员登录"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* title = new QLabel(QStringLiteral("星澜会员管理系统 V.6"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("operatorList"));
    m_operator->setEditable(false);
    m_operator->addItems(OperatorNames(ctx.db));
    // Nothing is chosen at first, so currentText is empty until the operator picks a name, and
    // Login gets that empty name if none is picked.
    m_operator->setCurrentIndex(-1);
    m_operator->setMinimumWidth(200);

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    auto* operatorLabel = new QLabel(QStringLiteral("操作员："), this);
    operatorLabel->setBuddy(m_operator);
    auto* passwordLabel = new QLabel(QStringLiteral("密　码："), this);
    passwordLabel->setBuddy(m_password);
    form->addRow(operatorLabel, m_operator);
    form->addRow(passwordLabel, m_password);

    m_login = new QPushButton(QStringLiteral("登 录"), this);
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("exitButton"));
    // Neither button is the default, so Enter does not press one; the event filter decides what
    // Enter does.
    m_login->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_login, &QPushButton::clicked, this, &TFormLogin::loginClicked);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    m_operator->installEventFilter(this);
    m_password->installEventFilter(this);
    m_operator->setFocus();
}

// Returning true consumes Enter in the two fields; every other event goes on to the base filter.
bool TFormLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_operator) {
                m_password->setFocus();
                return true;
            }
            if (watched == m_password) {
                loginClicked();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Login receives the current time along with the name and password. Only on success is the session
// changed, m_loggedIn set and the dialog accepted.
void TFormLogin::loginClicked() {
    const LoginResult result =
        Login(m_ctx.db, m_operator->currentText(), m_password->text(), QDateTime::currentDateTime());
    if (!result.outcome) {
        ReportOutcome(m_ctx, result.outcome);
        return;
    }
    ApplyLogin(m_ctx.session, result);
    m_loggedIn = true;
    accept();
}
