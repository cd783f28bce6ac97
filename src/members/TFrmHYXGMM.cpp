/*
 * Specialises the card password dialog for changing a member. A bold prompt goes above the fields,
 * and a 使用admin登录 check box with its note goes between the fields and the buttons. The box decides
 * which password checkPassword tests.
 */
#include "members/TFrmHYXGMM.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "members/member_password.h"

TFrmHYXGMM::TFrmHYXGMM(AppContext& ctx, const QString& hykh, const QString& hyxm, QWidget* parent)
    : CardPasswordDialog(ctx, hykh, hyxm, QStringLiteral("确定"), QStringLiteral("取消"), parent),
      m_hykh(hykh) {
    setObjectName(QStringLiteral("TFrmHYXGMM"));
    setWindowTitle(QStringLiteral("会员修改密码"));

    auto* prompt = new QLabel(QStringLiteral("请输入储值卡的密码"), this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    QFont promptFont = prompt->font();
    promptFont.setBold(true);
    prompt->setFont(promptFont);
    m_password->setMinimumWidth(240);

    m_useAdmin = new QCheckBox(QStringLiteral("使用admin登录"), this);
    m_useAdmin->setObjectName(QStringLiteral("useAdminCheck"));
    auto* note = new QLabel(QStringLiteral("选中使用admin登录，输入admin密码也可以修改会员信息"), this);
    note->setObjectName(QStringLiteral("adminNoteLabel"));
    // Tab runs from the password to the check box and then to confirm, so the inserted box is not
    // skipped.
    setTabOrder(m_password, m_useAdmin);
    setTabOrder(m_useAdmin, m_confirm);

    // The prompt above the fields, the check box and its note between them
    // and the buttons.
    m_layout->setSpacing(12);
    // The base layout holds the form at 0 and the button row at 1; inserting at 0, then 2, then 3
    // yields prompt, form, check box, note, buttons.
    m_layout->insertWidget(0, prompt);
    m_layout->insertWidget(2, m_useAdmin);
    m_layout->insertWidget(3, note);
}

Outcome TFrmHYXGMM::checkPassword(const QString& typed) const {
    // Either password is compared exactly as typed.
    return m_useAdmin->isChecked() ? CheckAdminPassword(m_ctx.db, typed)
                                   : CheckMemberPassword(m_ctx.db, m_hykh, typed);
}
