#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/outcome.h"
#include "core/payment.h"

class SaleEntry;
class TDataModule5;

// A discount-card or stored-value sale as the sale entry hands it over.
struct SaleRequest {
    QString cardNo;
    QString amountText;  // 此次消费金额; blank counts as 0
    QString rateText;    // points rate: yuan per point, from the rate list
    QString note;        // 消费备注
};

// What a sale will do, worked out before any question is asked: every check
// done, the figures read. The window asks its questions from it, then calls
// SettleSale with it.
struct SalePlan {
    Outcome outcome = Outcome::ok();
    bool storedValue = false;  // stored-value card (otherwise a discount card)
    double amount = 0;
    double balance = 0;        // the card balance before the sale (stored-value cards)
    bool showPayment = false;  // the payment dialog is to be shown
    // A stored-value card short of the amount: "储值卡付款：100元，现金付款：20元？"
    // (caption "提示"), asked when the payment dialog is not shown; empty
    // otherwise.
    QString shortBalanceQuestion;
};

// Checks, in this order, each stopping with its message: the member exists
// and holds a usable discount or stored-value card, the amount is a plain
// number from 0 to the amount limit, the points rate is a whole number from 1
// to that limit, each line's quantity and total lie within it, a
// consumption-bonus scheme's 累计消费 is a positive whole number, special
// goods points are whole, the stock of every goods covers all of its lines.
SalePlan PlanSale(TDataModule5& db, const SaleRequest& request, const SaleEntry& entry);

// What the receipt and the page need of a stored sale.
struct SaleResult {
    Outcome outcome = Outcome::ok();
    QString saleId;
    double points = 0;    // sdjf: points of the sale, special goods included
    double discount = 0;  // saved on list prices, to the cent
    PaymentSplit split;   // xj, czk, xyk, djq as stored
    QDateTime moment;     // xfrq
};

// Stores the sale with everything it does, in one transaction: the sale
// record under the day's next number, its lines, the stock, the points (rate,
// threshold, carry-over, special goods), a stored-value card's consumption
// bonus and charge, the member's level when the card follows its points,
// and the pending commissions. payment is what the payment dialog returned,
// or nullopt when it was not shown (a stored-value card then pays what it
// holds and the rest is cash, as the plan's question said). Every check of
// PlanSale is made again inside the transaction, and each part of a combined
// payment must lie within the amount limit; a card balance that changed
// since the plan is refused. A refusal or a failure writes nothing and
// leaves the entry as it was.
SaleResult SettleSale(TDataModule5& db, const SaleRequest& request, const SaleEntry& entry,
                      const SalePlan& plan, const std::optional<Payment>& payment,
                      const QString& operatorName, const QDateTime& now);

// What deleting a sale needs from the operator: refused (the message says
// why), or a question to ask first when the points the sale earned were spent
// meanwhile and the member's points would fall below zero ("该消费所得的10分已
// 被使用，删除后会员积分将由3分变为-7分。是否仍然删除？", caption "提示").
struct SaleDeletionPlan {
    Outcome outcome = Outcome::ok();
    QString question;
};
SaleDeletionPlan PlanSaleDeletion(TDataModule5& db, const QString& saleId);

// Deletes a stored sale and reverses exactly what it did, in one
// transaction: the changes its settlement recorded (points, accumulated
// amount, carry, a stored-value card's charge net of its consumption bonus
// and the scheme's running total, a count card's uses) come off the member
// and the card, a level it moved to goes back unless something moved it
// since, the goods go back into stock, the lines, commissions and record go.
// A sale stored before sales kept that record is reversed by its row (its
// points and amount, the card part of a stored-value card, the uses of a
// count card); one on a consumption-bonus scheme is refused, since its bonus
// is not known. Refused as well: a card balance that would fall below zero,
// and points that would, unless agreedQuestion is the plan's question for
// the figures as they are inside the transaction.
Outcome DeleteSale(TDataModule5& db, const QString& saleId, const QString& agreedQuestion = {});
