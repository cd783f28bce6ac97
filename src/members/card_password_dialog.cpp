/*
 * Base dialog shared by the card password prompts. It builds the card number, name and masked
 * password fields with a confirm and a cancel button, and leaves only checkPassword to subclasses.
 * Subclasses add widgets to m_layout and set titles and keys after this constructor runs.
 */
#include "members/card_password_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

CardPasswordDialog::CardPasswordDialog(AppContext& ctx, const QString& hykh, const QString& hyxm,
                                       const QString& confirmText, const QString& cancelText, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_cardNo = ReadOnlyField(QStringLiteral("cardNoEdit"), hykh, this);
    m_name = ReadOnlyField(QStringLiteral("nameEdit"), hyxm, this);
    m_password = MakeEdit(QStringLiteral("passwordEdit"), this);
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(BuddyLabel(QStringLiteral("会员卡号："), m_cardNo, this), m_cardNo);
    form->addRow(BuddyLabel(QStringLiteral("会员姓名："), m_name, this), m_name);
    form->addRow(BuddyLabel(QStringLiteral("会员密码："), m_password, this), m_password);

    m_confirm = new QPushButton(confirmText, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);  // Enter in the password field confirms
    m_cancel = MakeButton(cancelText, QStringLiteral("cancelButton"), this);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 18, 24, 18);
    m_layout->addLayout(form);
    m_layout->addLayout(ButtonRow({m_confirm, m_cancel}));

    connect(m_confirm, &QPushButton::clicked, this, &CardPasswordDialog::confirmClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CardPasswordDialog::cancelClicked);
    // Focus starts in the password field, as the card number and name are read-only.
    m_password->setFocus();
}

void CardPasswordDialog::confirmClicked() {
    // checkPassword dispatches to the subclass. A refusal is reported and the typed password is
    // selected, so the next typing replaces it.
    if (!ReportOutcome(m_ctx, checkPassword(m_password->text()))) {
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    CloseSaved(m_ctx, this);
}

void CardPasswordDialog::cancelClicked() {
    CloseCancelled(m_ctx, this);
}
