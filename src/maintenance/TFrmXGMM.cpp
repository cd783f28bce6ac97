/*
 * Lets the logged-in operator change their own password. The constructor reads the operator's id
 * and name once, for display only, and builds three masked fields. save() passes the three typed
 * texts to ChangeOperatorPassword, which decides whether the change is accepted. On a refusal the
 * dialog stays open with a field selected for retyping. On success the session is updated and the
 * dialog closes accepted.
 */
#include "maintenance/TFrmXGMM.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "core/session.h"
#include "maintenance/operator_password.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

QLineEdit* passwordEdit(const QString& objectName, QWidget* parent) {
    QLineEdit* edit = MakeEdit(objectName, parent);
    edit->setEchoMode(QLineEdit::Password);
    // Masked with '*' whatever the style's own dot.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return edit;
}

}  // namespace

TFrmXGMM::TFrmXGMM(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmXGMM"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Read once when the dialog is built, so the id and name shown do not change while it is open.
    const OperatorAccount account = LoadOperatorAccount(ctx.db, ctx.session.CurrentOperatorId);
    auto* group = new QGroupBox(QStringLiteral("用户信息"), this);
    group->setObjectName(QStringLiteral("userGroup"));
    m_oldPassword = passwordEdit(QStringLiteral("oldPasswordEdit"), group);
    m_newPassword = passwordEdit(QStringLiteral("newPasswordEdit"), group);
    m_confirmation = passwordEdit(QStringLiteral("confirmPasswordEdit"), group);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(18, 14, 18, 14);
    AddFieldRows(grid, {
                           {QStringLiteral("编        号："), ReadOnlyField(QStringLiteral("idEdit"), account.id, group)},
                           {QStringLiteral("用  户  名："), ReadOnlyField(QStringLiteral("nameEdit"), account.name, group)},
                           {QStringLiteral("原始密码："), m_oldPassword},
                           {QStringLiteral("新  密  码："), m_newPassword},
                           {QStringLiteral("确认密码："), m_confirmation},
                       });
    grid->setColumnMinimumWidth(1, 200);

    auto* saveButton = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("btnSave"), this);
    auto* exitButton = MakeButton(QStringLiteral("退出(F4)"), QStringLiteral("btnExit"), this);
    connect(saveButton, &QPushButton::clicked, this, &TFrmXGMM::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    AddKey(this, Qt::Key_F5, [this] { save(); });
    AddKey(this, Qt::Key_F4, [this] { reject(); });
    new EnterChain({m_oldPassword, m_newPassword, m_confirmation, saveButton}, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(group);
    layout->addLayout(ButtonRow({saveButton, exitButton}));
    // Fixes the dialog at the size its contents need, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_oldPassword->setFocus();
}

// Calls to ChangeOperatorPassword with the fields' texts as typed. ReportOutcome shows any
// refusal, and a false result from it means the password was not changed.
void TFrmXGMM::save() {
    const Outcome changed = ChangeOperatorPassword(m_ctx.db, m_ctx.session.CurrentOperatorId, m_oldPassword->text(),
                                                   m_newPassword->text(), m_confirmation->text());
    if (!ReportOutcome(m_ctx, changed)) {
        // The field is chosen by matching the message text exactly. Only this one message sends
        // focus back to the old password. Any other refusal selects the new password, so this
        // string must match the one ChangeOperatorPassword returns.
        QLineEdit* retype = changed.message() == QStringLiteral("原始密码错误，不能修改！") ? m_oldPassword : m_newPassword;
        retype->setFocus();
        retype->selectAll();
        return;
    }
    // Set only after a successful change, so a refused attempt leaves the session's flag as it
    // was.
    m_ctx.session.EmptyPassword = m_newPassword->text().isEmpty();
    m_ctx.prompter.information(QStringLiteral("修改成功！"), QStringLiteral("正确"));
    accept();
}
