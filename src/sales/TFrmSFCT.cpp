/*
 * Collects how a charge is paid and records the answer in the session. The dialog shows the amount
 * due and offers five payment methods; "combined" splits the amount across cash, stored-value
 * card, credit card and voucher parts. RunPaymentDialog clears PaymentOk, runs the dialog modally
 * and returns PaymentOk. The constructor resets the method and parts. confirmClicked fills
 * PaidAmount, ChangeAmount, the parts and PaymentOk once the checks and a confirmation question
 * pass. reject clears PaymentOk again. Editing the amount received or any part recomputes the
 * change, using only the amount received.
 */
#include "sales/TFrmSFCT.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/formatting.h"
#include "app/outcome.h"
#include "app/permission_check.h"
#include "app/prompter.h"
#include "app/session.h"
#include "sales/payment.h"

namespace {

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A blank or unreadable part counts as 0.0, so a combined payment may leave any part empty.
double partValue(const QLineEdit* edit) {
    return ParseNumber(edit->text()).value_or(0.0);
}

}  // namespace

TFrmSFCT::TFrmSFCT(AppContext& ctx, double amountDue, std::optional<double> cardBalance, QWidget* parent)
    : Tmain(ctx, parent), m_due(amountDue), m_cardBalance(cardBalance) {
    setObjectName(QStringLiteral("TFrmSFCT"));
    setWindowTitle(QStringLiteral("收费窗体"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_dueText = new QLabel(FormatMoney(amountDue), this);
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
    // Pairs each radio button with its payment method code; chooseMethod uses the same table to
    // keep the buttons in step with the method.
    const std::pair<QRadioButton*, QString> choices[] = {{m_cash, PaymentMethods::Cash},
                                                         {m_credit, PaymentMethods::Credit},
                                                         {m_voucher, PaymentMethods::Voucher},
                                                         {m_card, PaymentMethods::StoredValue},
                                                         {m_combined, PaymentMethods::Combined}};
    for (const auto& [button, code] : choices) {
        group->addButton(button);
        methodRow->addWidget(button);
        // The code is copied into an init-capture because a structured binding cannot be captured
        // by a lambda before C++20.
        connect(button, &QRadioButton::clicked, this, [this, code = code] { chooseMethod(code); });
    }

    m_received = amountEdit(QStringLiteral("amountReceived"));
    // The amount received starts at the amount due, so the change starts at 0.00 and an immediate
    // 确定 pays the exact amount.
    m_received->setText(FormatNumber(amountDue));
    m_changeEdit = new QLineEdit(QStringLiteral("0.00"), this);
    m_changeEdit->setObjectName(QStringLiteral("changeAmount"));
    m_changeEdit->setReadOnly(true);
    m_changeEdit->setFocusPolicy(Qt::NoFocus);
    m_methodName = new QLineEdit(QStringLiteral("现金付款"), this);
    m_methodName->setObjectName(QStringLiteral("methodName"));
    m_methodName->setReadOnly(true);
    m_methodName->setFocusPolicy(Qt::NoFocus);
    // The read-only fields take the window colour as their background, so they read as displays
    // rather than inputs.
    for (QLineEdit* shown : {m_changeEdit, m_methodName}) {
        QPalette palette = shown->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        shown->setPalette(palette);
    }

    auto* form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("应  收  金  额："), m_dueText, this), m_dueText);
    form->addRow(methods);
    form->addRow(buddyLabel(QStringLiteral("实  收  金  额："), m_received, this), m_received);
    form->addRow(buddyLabel(QStringLiteral("找  零  金  额："), m_changeEdit, this), m_changeEdit);
    form->addRow(buddyLabel(QStringLiteral("付  款  方  式："), m_methodName, this), m_methodName);

    m_combinedPanel = new QGroupBox(this);
    m_combinedPanel->setObjectName(QStringLiteral("combinedPanel"));
    m_partCash = amountEdit(QStringLiteral("cashPart"));
    m_partCard = amountEdit(QStringLiteral("cardPart"));
    m_partCredit = amountEdit(QStringLiteral("creditPart"));
    m_partVoucher = amountEdit(QStringLiteral("voucherPart"));
    auto* parts = new QFormLayout(m_combinedPanel);
    parts->addRow(buddyLabel(QStringLiteral("现  金  付  款："), m_partCash, m_combinedPanel), m_partCash);
    parts->addRow(buddyLabel(QStringLiteral("储值卡  付款："), m_partCard, m_combinedPanel), m_partCard);
    parts->addRow(buddyLabel(QStringLiteral("信用卡  付款："), m_partCredit, m_combinedPanel), m_partCredit);
    parts->addRow(buddyLabel(QStringLiteral("代金券  付款："), m_partVoucher, m_combinedPanel),
                  m_partVoucher);
    // The parts also trigger updateChange, but it recomputes only from the amount received; the
    // parts themselves are checked on 确定.
    for (QLineEdit* part : {m_partCash, m_partCard, m_partCredit, m_partVoucher})
        connect(part, &QLineEdit::textChanged, this, &TFrmSFCT::updateChange);
    connect(m_received, &QLineEdit::textChanged, this, &TFrmSFCT::updateChange);

    m_ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_cancel = new QPushButton(QStringLiteral("取消(F4)"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // No button becomes the default on focus, so Enter in an amount field does not confirm the
    // payment; eventFilter turns Enter into a focus move instead.
    for (QPushButton* b : {m_ok, m_cancel}) b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TFrmSFCT::confirmClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmSFCT::cancelClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &TFrmSFCT::confirmClicked);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this,
            &TFrmSFCT::cancelClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(form);
    layout->addWidget(m_combinedPanel);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog shrink and grow as the combined panel is hidden or
    // shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The results start as a cash payment with no parts; the caller has set
    // PaymentOk to 0.
    m_ctx.session.PaymentMethod = PaymentMethods::Cash;
    m_ctx.session.PayCashPart = m_ctx.session.PayCardPart = 0;
    m_ctx.session.PayCreditPart = m_ctx.session.PayVoucherPart = 0;
    // The stored-value choice and the card part are usable only when a card balance was passed in.
    m_card->setEnabled(m_cardBalance.has_value());
    m_partCard->setEnabled(m_cardBalance.has_value());
    m_cash->setChecked(true);
    // This sets the method name and hides the combined panel even when no card is given.
    chooseMethod(PaymentMethods::Cash);
    if (m_cardBalance) {
        // For example, a balance of 80.00 against 50.00 due preselects stored value. A balance of
        // 30.00 preselects combined, with 30.00 filled in as the card part and the remaining 20.00
        // left for the other parts.
        if (Cents(*m_cardBalance) >= Cents(m_due)) {
            m_card->setChecked(true);
            chooseMethod(PaymentMethods::StoredValue);
        } else {
            m_combined->setChecked(true);
            chooseMethod(PaymentMethods::Combined);
            m_partCard->setText(FormatNumber(*m_cardBalance));
        }
    }
    // Selecting the prefilled amount lets the operator type over it directly.
    m_received->setFocus();
    m_received->selectAll();
}

QLineEdit* TFrmSFCT::amountEdit(const QString& objectName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    // The validator accepts up to ten digits with an optional point and up to two decimals.
    // "123.45" and an empty field pass; "1.234" is refused as it is typed.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}(\\.\\d{0,2})?")), edit));
    // Only the amount fields are registered here, so their Enter keys go through eventFilter.
    edit->installEventFilter(this);
    return edit;
}

// Enter or Return in a watched field moves focus to the next field and is consumed, so it never
// reaches the dialog. Every other event goes on to Tmain.
bool TFrmSFCT::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return Tmain::eventFilter(watched, event);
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

// setChecked does not emit clicked, so syncing a button here cannot call chooseMethod again. The
// sync matters when the constructor picks a method in code.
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
    m_change = PaymentChange(m_received->text(), m_due);
    m_changeEdit->setText(FormatNumber(m_change));
}

// The change is recomputed from the text instead of using m_change, because updateChange skips a
// blank amount received. A failed check or a "no" answer returns and leaves the dialog open with
// the session untouched, apart from PaidAmount and ChangeAmount.
void TFrmSFCT::confirmClicked() {
    Session& session = m_ctx.session;
    const double change = PaymentChange(m_received->text(), m_due);
    // A blank amount received is recorded as 0.0.
    session.PaidAmount = ParseNumber(m_received->text()).value_or(0.0);
    session.ChangeAmount = change;
    if (session.PaymentMethod != PaymentMethods::Combined) {
        if (!ReportOutcome(m_ctx, CheckSinglePayment(change))) return;
        if (!m_ctx.prompter.question(methodName() + FormatNumber(m_due) + QStringLiteral("是否确定？"),
                                     QStringLiteral("系统提示")))
            return;
        session.PaymentOk = true;
        // A single stored-value payment books the whole amount due as the card part; the other
        // parts stay at the zeros set in the constructor.
        if (session.PaymentMethod == PaymentMethods::StoredValue) session.PayCardPart = m_due;
        accept();
        return;
    }
    // In combined payment the question comes before the check. The parts are written to the
    // session only after CheckCombinedPayment accepts them.
    if (!m_ctx.prompter.question(QStringLiteral("是否确定联合结账？"), QStringLiteral("系统提示"))) return;
    Payment parts;
    parts.method = PaymentMethods::Combined;
    parts.cash = partValue(m_partCash);
    parts.card = partValue(m_partCard);
    parts.credit = partValue(m_partCredit);
    parts.voucher = partValue(m_partVoucher);
    if (!ReportOutcome(m_ctx, CheckCombinedPayment(m_due, parts))) return;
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

// Every path that calls reject, 取消 and F4 included, clears PaymentOk before the dialog closes.
void TFrmSFCT::reject() {
    m_ctx.session.PaymentOk = false;
    Tmain::reject();
}

// The result is read from the session rather than from exec's return value, because PaymentOk is
// set only by confirmClicked and reject.
bool RunPaymentDialog(AppContext& ctx, double amountDue, std::optional<double> cardBalance, QWidget* parent) {
    ctx.session.PaymentOk = false;
    TFrmSFCT dialog(ctx, amountDue, cardBalance, parent);
    dialog.exec();
    return ctx.session.PaymentOk;
}
