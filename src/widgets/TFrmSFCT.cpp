/*
 * Builds the payment dialog and writes its result into the shared session values, which the caller
 * reads after the dialog closes. The method radio buttons call chooseMethod, which stores the
 * method code in the session and shows the parts panel only for a combined payment. Edits to the
 * amount received or to any part recompute the change. confirmClicked validates the payment, asks
 * for confirmation, fills the session parts and sets PaymentOk before accepting. Every way of
 * cancelling goes through reject, which clears PaymentOk.
 */
#include "widgets/TFrmSFCT.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/amount_limits.h"
#include "core/formatting.h"
#include "core/outcome.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/payment.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// A blank or unparsable part counts as 0.
double partValue(const QLineEdit* edit) {
    return ParseAmount(edit->text()).value_or(0.0);
}

}  // namespace

TFrmSFCT::TFrmSFCT(AppContext& ctx, double amountDue, std::optional<double> cardBalance, QWidget* parent)
    : Tmain(ctx, parent), m_due(amountDue), m_cardBalance(cardBalance) {
    setObjectName(QStringLiteral("TFrmSFCT"));
    setWindowTitle(QStringLiteral("收费窗体"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The amount as the caller has it ("80", never "80.00"): the cashier
    // compares it with the amount typed in the sale.
    m_dueText = new QLabel(FormatNumber(amountDue), this);
    m_dueText->setObjectName(QStringLiteral("amountDue"));
    m_dueText->setAccessibleName(QStringLiteral("应收金额"));
    QFont big = m_dueText->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    m_dueText->setFont(big);
    m_dueText->setStyleSheet(QStringLiteral("color: #c00000;"));

    auto* methods = new QGroupBox(QStringLiteral("选择付款方式："), this);
    methods->setObjectName(QStringLiteral("methodBox"));
    m_cash = new QRadioButton(QStringLiteral("现金付款"), methods);
    m_credit = new QRadioButton(QStringLiteral("信用卡付款"), methods);
    m_voucher = new QRadioButton(QStringLiteral("代金券付款"), methods);
    m_card = new QRadioButton(QStringLiteral("储值卡付款"), methods);
    m_combined = new QRadioButton(QStringLiteral("联合付款"), methods);
    m_cash->setObjectName(QStringLiteral("cashChoice"));
    m_credit->setObjectName(QStringLiteral("creditChoice"));
    m_voucher->setObjectName(QStringLiteral("voucherChoice"));
    m_card->setObjectName(QStringLiteral("cardChoice"));
    m_combined->setObjectName(QStringLiteral("combinedChoice"));
    auto* group = new QButtonGroup(this);
    auto* methodRow = new QHBoxLayout(methods);
    // Pairs each radio button with its method code; chooseMethod uses the same pairing to tick the
    // button for a code.
    const std::pair<QRadioButton*, QString> choices[] = {{m_cash, PaymentMethods::Cash},
                                                         {m_credit, PaymentMethods::Credit},
                                                         {m_voucher, PaymentMethods::Voucher},
                                                         {m_card, PaymentMethods::StoredValue},
                                                         {m_combined, PaymentMethods::Combined}};
    for (const auto& [button, code] : choices) {
        group->addButton(button);
        methodRow->addWidget(button);
        // code is copied in an init capture because a structured binding cannot be captured
        // directly before C++20. Only the clicked signal is connected, and setChecked does not
        // emit it, so ticking a button from code does not call chooseMethod again.
        connect(button, &QRadioButton::clicked, this, [this, code = code] { chooseMethod(code); });
    }

    m_received = amountEdit(QStringLiteral("amountReceived"));
    // The amount received starts equal to the amount due, so a plain 确定 pays it exactly with no
    // change.
    m_received->setText(FormatNumber(amountDue));
    m_changeEdit = ReadOnlyField(QStringLiteral("changeAmount"), QStringLiteral("0.00"), this);
    m_methodName = ReadOnlyField(QStringLiteral("methodName"), QStringLiteral("现金付款"), this);

    auto* form = new QFormLayout;
    form->addRow(BuddyLabel(QStringLiteral("应  收  金  额："), m_dueText, this), m_dueText);
    form->addRow(methods);
    form->addRow(BuddyLabel(QStringLiteral("实  收  金  额："), m_received, this), m_received);
    form->addRow(BuddyLabel(QStringLiteral("找  零  金  额："), m_changeEdit, this), m_changeEdit);
    form->addRow(BuddyLabel(QStringLiteral("付  款  方  式："), m_methodName, this), m_methodName);

    m_combinedPanel = new QGroupBox(this);
    m_combinedPanel->setObjectName(QStringLiteral("combinedPanel"));
    m_partCash = amountEdit(QStringLiteral("cashPart"));
    m_partCard = amountEdit(QStringLiteral("cardPart"));
    m_partCredit = amountEdit(QStringLiteral("creditPart"));
    m_partVoucher = amountEdit(QStringLiteral("voucherPart"));
    auto* parts = new QFormLayout(m_combinedPanel);
    parts->addRow(BuddyLabel(QStringLiteral("现  金  付  款："), m_partCash, m_combinedPanel), m_partCash);
    parts->addRow(BuddyLabel(QStringLiteral("储值卡  付款："), m_partCard, m_combinedPanel), m_partCard);
    parts->addRow(BuddyLabel(QStringLiteral("信用卡  付款："), m_partCredit, m_combinedPanel), m_partCredit);
    parts->addRow(BuddyLabel(QStringLiteral("代金券  付款："), m_partVoucher, m_combinedPanel),
                  m_partVoucher);
    for (QLineEdit* part : {m_partCash, m_partCard, m_partCredit, m_partVoucher})
        connect(part, &QLineEdit::textChanged, this, &TFrmSFCT::updateChange);
    connect(m_received, &QLineEdit::textChanged, this, &TFrmSFCT::updateChange);

    m_ok = MakeButton(QStringLiteral("确定(F5)"), QStringLiteral("okButton"), this);
    m_cancel = MakeButton(QStringLiteral("取消(F4)"), QStringLiteral("cancelButton"), this);
    connect(m_ok, &QPushButton::clicked, this, &TFrmSFCT::confirmClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmSFCT::cancelClicked);
    AddKey(this, Qt::Key_F5, [this] { confirmClicked(); });
    AddKey(this, Qt::Key_F4, [this] { cancelClicked(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(form);
    layout->addWidget(m_combinedPanel);
    layout->addLayout(ButtonRow({m_ok, m_cancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    EnterChain::followTabOrder(this);

    // The results start as a cash payment with no parts; the caller has set
    // PaymentOk to 0.
    m_ctx.session.PaymentMethod = PaymentMethods::Cash;
    m_ctx.session.PayCashPart = m_ctx.session.PayCardPart = 0;
    m_ctx.session.PayCreditPart = m_ctx.session.PayVoucherPart = 0;
    // Without a card balance, the stored-value choice and its part field stay disabled.
    m_card->setEnabled(m_cardBalance.has_value());
    m_partCard->setEnabled(m_cardBalance.has_value());
    m_cash->setChecked(true);
    // Cash is chosen first, so every case starts from a known method before the card checks below.
    chooseMethod(PaymentMethods::Cash);
    if (m_cardBalance) {
        // Both amounts are compared as Cents, so a balance equal to the amount due counts as
        // enough. For example, 80 due with a balance of 50 falls to the combined payment with 50
        // in the card part, leaving 30 to split among the other parts.
        if (Cents(*m_cardBalance) >= Cents(m_due)) {
            m_card->setChecked(true);
            chooseMethod(PaymentMethods::StoredValue);
        } else {
            m_combined->setChecked(true);
            chooseMethod(PaymentMethods::Combined);
            m_partCard->setText(FormatNumber(*m_cardBalance));
        }
    }
    m_received->setFocus();
    m_received->selectAll();
}

QLineEdit* TFrmSFCT::amountEdit(const QString& objectName) {
    QLineEdit* edit = MakeEdit(objectName, this);
    MakeAmountEdit(edit);
    return edit;
}

void TFrmSFCT::setReceived(const QString& text) {
    m_received->setText(text);
}
QString TFrmSFCT::methodName() const {
    return m_methodName->text();
}
QString TFrmSFCT::changeText() const {
    return m_changeEdit->text();
}

// Called both by the buttons and by the constructor, so it also ticks the matching button when the
// call comes from code.
void TFrmSFCT::chooseMethod(const QString& method) {
    m_ctx.session.PaymentMethod = method;
    m_methodName->setText(PaymentMethodName(method));
    m_combinedPanel->setVisible(method == PaymentMethods::Combined);
    const std::pair<QRadioButton*, QString> choices[] = {{m_cash, PaymentMethods::Cash},
                                                         {m_credit, PaymentMethods::Credit},
                                                         {m_voucher, PaymentMethods::Voucher},
                                                         {m_card, PaymentMethods::StoredValue},
                                                         {m_combined, PaymentMethods::Combined}};
    for (const auto& [button, code] : choices)
        if (code == method && !button->isChecked()) button->setChecked(true);
}

void TFrmSFCT::updateChange() {
    // A blank amount received leaves the change as it was; 确定 then treats
    // it as nothing received.
    if (m_received->text().trimmed().isEmpty()) return;
    // m_change holds the last change worked out from a non-blank amount.
    m_change = PaymentChange(m_received->text(), m_due);
    m_changeEdit->setText(FormatNumber(m_change));
}

void TFrmSFCT::confirmClicked() {
    Session& session = m_ctx.session;
    // The change is recomputed from the text here rather than taken from m_change, which keeps its
    // old value after the field is blanked.
    const double change = PaymentChange(m_received->text(), m_due);
    session.PaidAmount = m_received->text();
    session.ChangeAmount = m_changeEdit->text().trimmed();
    // A single method is checked against its change alone and pays the whole amount due. Only a
    // stored-value payment records that amount as its card part; the other parts stay at the 0 the
    // constructor set.
    if (session.PaymentMethod != PaymentMethods::Combined) {
        if (!ReportOutcome(m_ctx, CheckSinglePayment(change))) return;
        if (!m_ctx.prompter.question(methodName() + FormatNumber(m_due) + QStringLiteral("是否确定？"),
                                     QStringLiteral("系统提示")))
            return;
        session.PaymentOk = true;
        if (session.PaymentMethod == PaymentMethods::StoredValue) session.PayCardPart = m_due;
        accept();
        return;
    }
    // For a combined payment the question comes before the check, so a rejected split is reported
    // only after the operator has confirmed.
    if (!m_ctx.prompter.question(QStringLiteral("是否确定联合结账？"), QStringLiteral("系统提示"))) return;
    Payment parts;
    parts.method = PaymentMethods::Combined;
    parts.cash = partValue(m_partCash);
    parts.card = partValue(m_partCard);
    parts.credit = partValue(m_partCredit);
    parts.voucher = partValue(m_partVoucher);
    if (!ReportOutcome(m_ctx, CheckCombinedPayment(m_due, parts))) return;
    // The session parts are written only after the split passes the check, so a rejected split
    // leaves them at 0.
    session.PayCashPart = parts.cash;
    session.PayCardPart = parts.card;
    session.PayCreditPart = parts.credit;
    session.PayVoucherPart = parts.voucher;
    session.PaymentOk = true;
    accept();
}

void TFrmSFCT::cancelClicked() {
    reject();
}

// Every cancel path (取消, F4, Esc, closing the window) passes through here, so PaymentOk is cleared
// before the base class handles the close.
void TFrmSFCT::reject() {
    m_ctx.session.PaymentOk = false;
    Tmain::reject();
}

bool RunPaymentDialog(AppContext& ctx, double amountDue, std::optional<double> cardBalance, QWidget* parent) {
    // PaymentOk is cleared before the dialog is built, because the constructor relies on it
    // starting at 0; the dialog reports its result only through the session.
    ctx.session.PaymentOk = false;
    TFrmSFCT dialog(ctx, amountDue, cardBalance, parent);
    dialog.exec();
    return ctx.session.PaymentOk;
}
