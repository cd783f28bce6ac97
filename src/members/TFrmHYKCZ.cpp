#include "members/TFrmHYKCZ.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/formatting.h"
#include "app/permission_check.h"
#include "app/session.h"
#include "members/member_form.h"
#include "sales/TFrmSFCT.h"
#include "sales/payment.h"

namespace {

QLineEdit* shownValue(const QString& objectName, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    MakeReadOnly(edit);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

TFrmHYKCZ::TFrmHYKCZ(AppContext& ctx, const QString& hykh, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmHYKCZ"));
    setWindowTitle(QStringLiteral("会员卡充值"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    runPayment = [this](double amount) { return RunPaymentDialog(m_ctx, amount, std::nullopt, this); };

    const Outcome read = LoadRechargeCard(ctx.db, hykh, m_card);
    m_loaded = read.isOk();

    auto* cardNo = shownValue(QStringLiteral("cardNo"), m_card.cardNo, this);
    auto* name = shownValue(QStringLiteral("memberName"), m_card.name, this);
    auto* balance = shownValue(QStringLiteral("balance"), FormatNumber(m_card.balance), this);
    auto* scheme = shownValue(QStringLiteral("schemeDescription"), m_card.description, this);
    auto* hint = new QLabel(RechargeHint(m_card), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    hint->setVisible(!hint->text().isEmpty());
    m_paid = new QLineEdit(this);
    m_paid->setObjectName(QStringLiteral("paidAmount"));
    MakeAmountEdit(m_paid);
    m_credited = new QLineEdit(this);
    m_credited->setObjectName(QStringLiteral("creditedAmount"));
    MakeAmountEdit(m_credited);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("remark"));

    auto* form = new QFormLayout;
    auto addRow = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
        return label;
    };
    addRow(QStringLiteral("会员卡号："), cardNo);
    addRow(QStringLiteral("会员姓名："), name);
    addRow(QStringLiteral("卡内余额："), balance);
    addRow(QStringLiteral("优惠方式："), scheme);
    form->addRow(hint);
    addRow(QStringLiteral("充值金额："), m_paid);
    m_creditedLabel =
        addRow(m_card.kind == 3 ? QStringLiteral("充值次数:") : QStringLiteral("实际充值："), m_credited);
    addRow(QStringLiteral("备注信息："), m_remark);

    m_save = new QPushButton(QStringLiteral("确定(F5)"), this);
    m_save->setObjectName(QStringLiteral("okButton"));
    m_cancel = new QPushButton(QStringLiteral("取消(F4)"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {m_save, m_cancel}) b->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &TFrmHYKCZ::saveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmHYKCZ::cancelClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &TFrmHYKCZ::saveClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this,
            &TFrmHYKCZ::cancelClicked);
    connect(m_paid, &QLineEdit::textChanged, this, &TFrmHYKCZ::paidChanged);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    (new EnterNavigation(this))->watchAll(this);
    m_paid->setFocus();
    if (!m_loaded) {
        ReportOutcome(ctx, read);
        m_save->setEnabled(false);
    }
}

void TFrmHYKCZ::paidChanged() {
    if (m_paid->text().trimmed().isEmpty()) return;
    if (const std::optional<double> credited = RechargeCredited(m_card, m_paid->text()))
        m_credited->setText(FormatNumber(*credited));
}

void TFrmHYKCZ::saveClicked() {
    if (!m_loaded) return;
    const RechargeRequest request{m_paid->text(), m_credited->text(), m_remark->text()};
    const RechargePlan plan = PlanRecharge(m_ctx.db, m_card, request);
    if (!ReportOutcome(m_ctx, plan.outcome)) return;
    m_ctx.session.PaymentOk = false;
    if (!runPayment(plan.paid)) return;
    const Outcome saved = SaveRecharge(m_ctx.db, m_card, request, PaymentFromSession(m_ctx.session),
                                       m_ctx.session.CurrentOperator, QDateTime::currentDateTime());
    if (!ReportOutcome(m_ctx, saved)) return;
    m_ctx.session.Saved = 1;
    accept();
}

void TFrmHYKCZ::cancelClicked() {
    m_ctx.session.Saved = 0;
    reject();
}
