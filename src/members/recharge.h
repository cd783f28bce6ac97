#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/outcome.h"

class TDataModule5;
struct Payment;

// A stored-value or count card with its scheme, as the recharge dialog needs it.
struct RechargeCard {
    QString cardNo;
    QString name;
    double balance = 0;  // knje
    QString schemeName;
    int kind = 0;       // yhzlid: 1 deposit bonus, 2 consumption to cash, 3 count card
    double factor = 0;  // kind 1: yhl; kinds 2 and 3: ljxf
    double second = 0;  // kinds 2 and 3: zhje
    QString description;
};

Outcome LoadRechargeCard(TDataModule5& db, const QString& hykh, RechargeCard& card);

// "提示：充值金额必须是50元的倍数" for a count card, empty otherwise.
QString RechargeHint(const RechargeCard& card);

// 实际充值 for a typed 充值金额: the amount times the factor, the amount itself,
// or the uses of the packages bought; nullopt when it stays as it is (a count
// card amount that buys no whole number of packages).
std::optional<double> RechargeCredited(const RechargeCard& card, const QString& paidText);

struct RechargeRequest {
    QString paidText;      // 充值金额
    QString creditedText;  // 实际充值 (may have been overwritten)
    QString remark;
};

// Checks done before the payment is taken; what will be written.
struct RechargePlan {
    Outcome outcome = Outcome::ok();
    double paid = 0;
    double credited = 0;
    qint64 points = 0;
};
RechargePlan PlanRecharge(TDataModule5& db, const RechargeCard& card, const RechargeRequest& request);

// Raises the balance and the points and records the payment, all or nothing.
Outcome SaveRecharge(TDataModule5& db, const RechargeCard& card, const RechargeRequest& request,
                     const Payment& payment, const QString& operatorName, const QDateTime& now);
