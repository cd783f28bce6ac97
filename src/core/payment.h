#pragma once

#include <QString>

#include <optional>

class Outcome;
struct Session;

// How a payment was made, as the payment dialog hands it back: the method
// code ("1" cash, "2" stored-value card, "3" credit card, "4" voucher,
// "5" combined) and, for a combined payment, the four parts.
struct Payment {
    QString method = QStringLiteral("1");
    double cash = 0;
    double card = 0;
    double credit = 0;
    double voucher = 0;
};

// The payment columns of a record (xj, czk, xyk, djq).
struct PaymentSplit {
    double xj = 0;
    double czk = 0;
    double xyk = 0;
    double djq = 0;
};

namespace PaymentMethods {
inline const QString Cash = QStringLiteral("1");
inline const QString StoredValue = QStringLiteral("2");
inline const QString Credit = QStringLiteral("3");
inline const QString Voucher = QStringLiteral("4");
inline const QString Combined = QStringLiteral("5");
}  // namespace PaymentMethods

// 现金付款, 储值卡付款, 信用卡付款, 代金券付款, 联合付款.
QString PaymentMethodName(const QString& method);

// A single-method payment puts the whole amount in its column; a combined one
// puts each part in its own.
PaymentSplit SplitPayment(const Payment& payment, double amount);

// The payment the dialog left in the session.
Payment PaymentFromSession(const Session& session);

// Change for a single payment: received − due, rounded to the cent. A blank
// amount received counts as nothing received.
double PaymentChange(const QString& receivedText, double due);

// 确定 of a single payment: refused while the change is negative.
Outcome CheckSinglePayment(double change);

// 确定 of a combined payment: the parts (blank = 0) must add up to the amount
// due. Compared to the cent, so that 0.1 + 0.2 pays 0.3.
Outcome CheckCombinedPayment(double due, const Payment& parts);

// Amounts are handled in whole cents where they are compared.
qint64 Cents(double amount);
