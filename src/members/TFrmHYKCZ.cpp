/*
 * Builds the 会员卡充值 dialog around a card read once by LoadRechargeCard. It shows the card facts
 * read-only, a hint, and three edits for the amount paid, the amount credited and a remark. Typing
 * a paid amount fills the credited field through RechargeCredited. 确定 or F5 plans the recharge,
 * takes the payment through runPayment, and only then writes it with SaveRecharge. A card that
 * could not be read is reported once and leaves the dialog open with 确定 disabled, and saveClicked
 * also returns early for it.
 */
#include "members/TFrmHYKCZ.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/session.h"
#include "widgets/TFrmSFCT.h"
#include "core/payment.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmHYKCZ::TFrmHYKCZ(AppContext& ctx, const QString& hykh, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmHYKCZ"));
    setWindowTitle(QStringLiteral("会员卡充值"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The default payment step is kept in a member so it can be replaced before saveClicked runs;
    // it shows the payment dialog for the given amount.
    runPayment = [this](double amount) { return RunPaymentDialog(m_ctx, amount, std::nullopt, this); };

    // The fields below are filled from m_card even when the read failed, so they show whatever
    // LoadRechargeCard left in it.
    const Outcome read = LoadRechargeCard(ctx.db, hykh, m_card);
    m_loaded = read.isOk();

    auto* cardNo = ReadOnlyField(QStringLiteral("cardNo"), m_card.cardNo, this);
    auto* name = ReadOnlyField(QStringLiteral("memberName"), m_card.name, this);
    auto* balance = ReadOnlyField(QStringLiteral("balance"), FormatNumber(m_card.balance), this);
    auto* scheme = ReadOnlyField(QStringLiteral("schemeDescription"), m_card.description, this);
    auto* hint = new QLabel(RechargeHint(m_card), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    // The hint row is only visible when RechargeHint returns text for this card.
    hint->setVisible(!hint->text().isEmpty());
    m_paid = MakeEdit(QStringLiteral("paidAmount"), this);
    MakeAmountEdit(m_paid);
    m_credited = MakeEdit(QStringLiteral("creditedAmount"), this);
    MakeAmountEdit(m_credited);
    m_remark = MakeEdit(QStringLiteral("remark"), this);

    auto* form = new QFormLayout;
    auto addRow = [&](const QString& caption, QWidget* field) {
        QLabel* label = BuddyLabel(caption, field, this);
        form->addRow(label, field);
        return label;
    };
    addRow(QStringLiteral("会员卡号："), cardNo);
    addRow(QStringLiteral("会员姓名："), name);
    addRow(QStringLiteral("卡内余额："), balance);
    addRow(QStringLiteral("优惠方式："), scheme);
    form->addRow(hint);
    addRow(QStringLiteral("充值金额："), m_paid);
    // The label is kept in m_creditedLabel; a card of kind 3 labels the second amount as a number
    // of uses instead of money.
    m_creditedLabel =
        addRow(m_card.kind == 3 ? QStringLiteral("充值次数:") : QStringLiteral("实际充值："), m_credited);
    addRow(QStringLiteral("备注信息："), m_remark);

    m_save = MakeButton(QStringLiteral("确定(F5)"), QStringLiteral("okButton"), this);
    m_cancel = MakeButton(QStringLiteral("取消(F4)"), QStringLiteral("cancelButton"), this);
    connect(m_save, &QPushButton::clicked, this, &TFrmHYKCZ::saveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmHYKCZ::cancelClicked);
    AddKey(this, Qt::Key_F5, [this] { saveClicked(); });
    AddKey(this, Qt::Key_F4, [this] { cancelClicked(); });
    connect(m_paid, &QLineEdit::textChanged, this, &TFrmHYKCZ::paidChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({m_save, m_cancel}));
    setMinimumWidth(380);
    EnterChain::followTabOrder(this);
    m_paid->setFocus();
    // The failure is reported after the layout is built; disabling 确定 is backed by the m_loaded
    // check in saveClicked, which the F5 key reaches directly.
    if (!m_loaded) {
        ReportOutcome(ctx, read);
        m_save->setEnabled(false);
    }
}

// A blank amount leaves the credited field as it is, as does an amount RechargeCredited gives no
// value for, so a hand-typed 实际充值 stays until a usable paid amount is entered.
void TFrmHYKCZ::paidChanged() {
    if (m_paid->text().trimmed().isEmpty()) return;
    if (const std::optional<double> credited = RechargeCredited(m_card, m_paid->text()))
        m_credited->setText(FormatNumber(*credited));
}

// PlanRecharge validates the typed request before any payment, and PaymentOk is cleared so a
// result left from an earlier payment is not reused. SaveRecharge runs only after runPayment
// confirms; a refusal or a declined payment leaves the dialog open with the fields as typed.
void TFrmHYKCZ::saveClicked() {
    if (!m_loaded) return;
    const RechargeRequest request{m_paid->text(), m_credited->text(), m_remark->text()};
    const RechargePlan plan = PlanRecharge(m_ctx.db, m_card, request);
    if (!ReportOutcome(m_ctx, plan.outcome)) return;
    m_ctx.session.PaymentOk = false;
    if (!runPayment(plan.paid)) return;
    // The payment details are read back from the session the payment step filled, not from
    // runPayment's return value, which only says whether to go on.
    const Outcome saved = SaveRecharge(m_ctx.db, m_card, request, PaymentFromSession(m_ctx.session),
                                       m_ctx.session.CurrentOperator, QDateTime::currentDateTime());
    if (!ReportOutcome(m_ctx, saved)) return;
    CloseSaved(m_ctx, this);
}

void TFrmHYKCZ::cancelClicked() {
    CloseCancelled(m_ctx, this);
}
