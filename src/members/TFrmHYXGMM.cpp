#include "members/TFrmHYXGMM.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/permission_check.h"
#include "app/session.h"
#include "widgets/field_keys.h"
#include "members/member_password.h"

TFrmHYXGMM::TFrmHYXGMM(AppContext& ctx, const QString& hykh, const QString& hyxm, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_hykh(hykh) {
    setObjectName(QStringLiteral("TFrmHYXGMM"));
    setWindowTitle(QStringLiteral("会员修改密码"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* prompt = new QLabel(QStringLiteral("请输入储值卡的密码"), this);
    prompt->setObjectName(QStringLiteral("promptLabel"));
    QFont promptFont = prompt->font();
    promptFont.setBold(true);
    prompt->setFont(promptFont);

    m_cardNo = ReadOnlyField(QStringLiteral("cardNoEdit"), hykh, this);
    m_name = ReadOnlyField(QStringLiteral("nameEdit"), hyxm, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(240);

    auto* form = new QFormLayout;
    const auto addRow = [this, form](const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addRow(QStringLiteral("会员卡号："), m_cardNo);
    addRow(QStringLiteral("会员姓名："), m_name);
    addRow(QStringLiteral("会员密码："), m_password);

    m_useAdmin = new QCheckBox(QStringLiteral("使用admin登录"), this);
    m_useAdmin->setObjectName(QStringLiteral("useAdminCheck"));
    auto* note = new QLabel(QStringLiteral("选中使用admin登录，输入admin密码也可以修改会员信息"), this);
    note->setObjectName(QStringLiteral("adminNoteLabel"));

    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_confirm->setDefault(true);  // Enter in the password field confirms
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(prompt);
    layout->addLayout(form);
    layout->addWidget(m_useAdmin);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(m_confirm, &QPushButton::clicked, this, &TFrmHYXGMM::confirmClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmHYXGMM::cancelClicked);
    m_password->setFocus();
}

void TFrmHYXGMM::confirmClicked() {
    // Either password is compared exactly as typed.
    const Outcome outcome = m_useAdmin->isChecked()
                                ? CheckAdminPassword(m_ctx.db, m_password->text())
                                : CheckMemberPassword(m_ctx.db, m_hykh, m_password->text());
    if (!ReportOutcome(m_ctx, outcome)) {
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    m_ctx.session.Saved = 1;
    accept();
}

void TFrmHYXGMM::cancelClicked() {
    m_ctx.session.Saved = 0;
    reject();
}
