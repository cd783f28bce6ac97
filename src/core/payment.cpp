/*
 * Maps payment method codes to names and record columns, reads the payment the dialog left in the
 * session, and checks what was received against what is due. Comparisons are made in whole cents
 * through Cents, so float rests such as 0.1 + 0.2 do not decide whether a payment balances.
 */
#include "core/payment.h"

#include <cmath>

#include "core/amount_limits.h"
#include "core/formatting.h"
#include "core/outcome.h"
#include "core/session.h"

QString PaymentMethodName(const QString& method) {
    if (method == PaymentMethods::StoredValue) return QStringLiteral("储值卡付款");
    if (method == PaymentMethods::Credit) return QStringLiteral("信用卡付款");
    if (method == PaymentMethods::Voucher) return QStringLiteral("代金券付款");
    if (method == PaymentMethods::Combined) return QStringLiteral("联合付款");
    // Any code not matched, empty included, is named as cash, the same fallback SplitPayment uses.
    return QStringLiteral("现金付款");
}

PaymentSplit SplitPayment(const Payment& payment, double amount) {
    PaymentSplit split;
    // For a combined payment the amount is ignored; the four parts are stored as given.
    if (payment.method == PaymentMethods::Combined) {
        split.xj = payment.cash;
        split.czk = payment.card;
        split.xyk = payment.credit;
        split.djq = payment.voucher;
    } else if (payment.method == PaymentMethods::StoredValue) {
        split.czk = amount;
    } else if (payment.method == PaymentMethods::Credit) {
        split.xyk = amount;
    } else if (payment.method == PaymentMethods::Voucher) {
        split.djq = amount;
    } else {
        split.xj = amount;
    }
    return split;
}

Payment PaymentFromSession(const Session& session) {
    Payment payment;
    // An empty method in the session counts as cash.
    payment.method = session.PaymentMethod.isEmpty() ? PaymentMethods::Cash : session.PaymentMethod;
    payment.cash = session.PayCashPart;
    payment.card = session.PayCardPart;
    payment.credit = session.PayCreditPart;
    payment.voucher = session.PayVoucherPart;
    return payment;
}

qint64 Cents(double amount) {
    // llround takes halves away from zero: 0.125 gives 12.5 cents, rounded to 13; -0.125 gives
    // -13.
    return std::llround(amount * 100.0);
}

double PaymentChange(const QString& receivedText, double due) {
    // Text ParseAmount gives no value for counts as 0. Example: due 12.5, received "20" gives 2000
    // - 1250 = 750 cents, a change of 7.5.
    const double received = ParseAmount(receivedText).value_or(0.0);
    return double(Cents(received) - Cents(due)) / 100.0;
}

Outcome CheckSinglePayment(double change) {
    // A change of -0.004 rounds to 0 cents and is accepted.
    if (Cents(change) < 0) return Outcome::invalid(QStringLiteral("实收金额不能小于应收金额！"));
    return Outcome::ok();
}

Outcome CheckCombinedPayment(double due, const Payment& parts) {
    // Parts 0.1 and 0.2 give 10 + 20 = 30 cents, equal to Cents(0.3).
    const qint64 sum = Cents(parts.cash) + Cents(parts.card) + Cents(parts.credit) + Cents(parts.voucher);
    if (sum != Cents(due)) return Outcome::invalid(QStringLiteral("实收金额不等于应收金额！"));
    return Outcome::ok();
}
