#include "members/TFrmHYKGS.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/permission_check.h"
#include "app/session.h"
#include "widgets/field_keys.h"
#include "members/member_password.h"

TFrmHYKGS::TFrmHYKGS(AppContext& ctx, CardLossAction action, const QString& hykh, const QString& hyxm,
                     QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmHYKGS"));
    setWindowTitle(action == CardLossAction::Report ? QStringLiteral("会员卡挂失")
                                                    : QStringLiteral("会员卡解除挂失"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_cardNo = ReadOnlyField(QStringLiteral("cardNoEdit"), hykh, this);
    m_name = ReadOnlyField(QStringLiteral("nameEdit"), hyxm, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(200);

    auto* form = new QFormLayout;
    const auto addRow = [this, form](const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addRow(QStringLiteral("会员卡号："), m_cardNo);
    addRow(QStringLiteral("会员姓名："), m_name);
    addRow(QStringLiteral("会员密码："), m_password);

    m_confirm = new QPushButton(QStringLiteral("确定(F5)"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_cancel = new QPushButton(QStringLiteral("取消(F4)"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm->setDefault(true);  // Enter in the password field confirms
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_confirm, &QPushButton::clicked, this, &TFrmHYKGS::confirmClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmHYKGS::cancelClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &TFrmHYKGS::confirmClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this,
            &TFrmHYKGS::cancelClicked);
    m_password->setFocus();
}

void TFrmHYKGS::confirmClicked() {
    if (!ReportOutcome(m_ctx, CheckCardLossPassword(m_ctx.db, m_cardNo->text(), m_password->text()))) {
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    m_ctx.session.Saved = 1;
    accept();
}

void TFrmHYKGS::cancelClicked() {
    m_ctx.session.Saved = 0;
    reject();
}
