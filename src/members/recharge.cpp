/*
 * Loads a stored-value or count card's scheme, works out what a payment credits, validates a
 * recharge and saves it. LoadRechargeCard fills a RechargeCard. RechargeCredited gives the
 * credited amount for a typed payment. PlanRecharge checks the scheme and both typed amounts and
 * works out deposit points. SaveRecharge reruns PlanRecharge, then adds to the balance, points and
 * dqje and inserts a hyjf payment row in one transaction. Kind 1 multiplies the payment by a
 * factor, kind 3 sells whole packages, and any other kind credits what was paid.
 */
#include "members/recharge.h"

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "members/member_add.h"
#include "core/payment.h"

Outcome LoadRechargeCard(TDataModule5& db, const QString& hykh, RechargeCard& card) {
    const QString cardNo = hykh.trimmed();
    // Inner joins: a member with no hyczk row, or whose kid matches no scheme, yields no row and
    // is reported as having no scheme.
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select a.hyxm,a.knje,c.kmc,c.yhzlid,c.yhl,c.ljxf,c.zhje from hyxx a"
                                  " join hyczk b on b.hykh=a.hykh join czk c on c.id=b.kid where a.hykh=?"),
                   {cardNo});
    if (!rows.ok()) return Outcome::readError(rows.error());
    if (rows.isEmpty())
        return Outcome::invalid(
            QStringLiteral("没有找到会员卡%1的储值卡或计次卡方案，不能充值！").arg(cardNo));
    const SqlRow row = rows.first();
    SchemeOption scheme;
    scheme.name = row.text(QStringLiteral("kmc")).trimmed();
    scheme.kind = int(row.integer(QStringLiteral("yhzlid")));
    scheme.factor = row.text(QStringLiteral("yhl")).trimmed();
    scheme.threshold = row.number(QStringLiteral("ljxf"));
    scheme.amount = row.number(QStringLiteral("zhje"));

    card = RechargeCard();
    card.cardNo = cardNo;
    card.name = row.text(QStringLiteral("hyxm")).trimmed();
    card.balance = row.number(QStringLiteral("knje"));
    card.schemeName = scheme.name;
    card.kind = scheme.kind;
    // For kind 1, factor is yhl parsed as a number (0 when it is not one, which PlanRecharge then
    // refuses) and second is 0. For other kinds, factor is ljxf and second is zhje; for kind 3
    // these are the package price and the uses each package buys.
    card.factor = scheme.kind == 1 ? ParseNumber(scheme.factor).value_or(0) : scheme.threshold;
    card.second = scheme.kind == 1 ? 0 : scheme.amount;
    card.description = SchemeDescription(scheme);
    return Outcome::ok();
}

QString RechargeHint(const RechargeCard& card) {
    if (card.kind != 3) return {};
    return QStringLiteral("提示：充值金额必须是") + FormatNumber(card.factor) + QStringLiteral("元的倍数");
}

std::optional<double> RechargeCredited(const RechargeCard& card, const QString& paidText) {
    const std::optional<double> paid = ParseAmount(paidText);
    if (!paid) return std::nullopt;
    // For example, paid 100 with factor 1.1 credits 110.
    if (card.kind == 1) return Rounded(*paid * card.factor);
    if (card.kind != 3) return *paid;
    const std::optional<qint64> a = WholeNumber(*paid);
    const std::optional<qint64> g = WholeNumber(card.factor);
    if (!a || !g || *g <= 0) return std::nullopt;  // no whole packages; a scheme of 0 buys nothing
    // With factor 50 and second 10: 150 buys 3 packages and credits 30. 0 credits 0. 30 (below one
    // package) and 120 (not a multiple) give nullopt.
    if ((*a >= *g || *a == 0) && *a % *g == 0) return Rounded(double(*a / *g) * card.second);
    return std::nullopt;
}

RechargePlan PlanRecharge(TDataModule5& db, const RechargeCard& card, const RechargeRequest& request) {
    RechargePlan plan;
    // The scheme is checked before the typed amounts, so a misconfigured scheme is reported
    // whatever the operator typed.
    if (card.kind == 3 && (!WholeNumber(card.factor) || card.factor <= 0)) {
        plan.outcome = Outcome::invalid(
            QStringLiteral("计次模式“%1”的交费金额为%2元，请先在卡类型设置中改为大于0的整数！")
                .arg(card.schemeName, FormatNumber(card.factor)));
        return plan;
    }
    if (card.kind == 1 && card.factor <= 0) {
        plan.outcome = Outcome::invalid(
            QStringLiteral("优惠方式“%1”的存款优惠率不是有效的数字，请先在卡类型设置中修改！")
                .arg(card.schemeName));
        return plan;
    }
    const std::optional<double> paid = ParseAmount(request.paidText);
    // Unparsable or negative amounts are refused; zero passes.
    if (!paid || *paid < 0) {
        plan.outcome = Outcome::invalid(QStringLiteral("请输入充值金额！"));
        return plan;
    }
    if (const Outcome limit = CheckAmount(*paid, QStringLiteral("充值金额")); !limit) {
        plan.outcome = limit;
        return plan;
    }
    if (card.kind == 3) {
        // Whole packages only, as when the member was added: 实际充值 would
        // otherwise still show the uses of an amount typed before.
        const std::optional<qint64> a = WholeNumber(*paid);
        // The dereference relies on the check above, which confirmed that factor is a whole number
        // above zero.
        const qint64 g = *WholeNumber(card.factor);
        const QString paidText = FormatNumber(*paid);
        // With factor 50, paid 30 fails here as less than one package, and 120 fails below as not
        // a multiple. 0 passes both checks because 0 % 50 is 0.
        if (a && *a != 0 && *a < g) {
            plan.outcome =
                Outcome::invalid(QStringLiteral("充值金额：%1必须大于%2元").arg(paidText, FormatNumber(card.factor)));
            return plan;
        }
        if (!a || *a % g != 0) {
            plan.outcome =
                Outcome::invalid(QStringLiteral("充值金额：%1必须是%2的倍数").arg(paidText, FormatNumber(card.factor)));
            return plan;
        }
    }
    // The credited amount is the typed text, only parsed and limit-checked here. It is not
    // recomputed with RechargeCredited.
    const std::optional<double> credited = ParseAmount(request.creditedText);
    if (!credited) {
        plan.outcome = Outcome::invalid(QStringLiteral("实际充值不是有效的数字！"));
        return plan;
    }
    if (const Outcome limit = CheckAmount(*credited, QStringLiteral("实际充值")); !limit) {
        plan.outcome = limit;
        return plan;
    }
    // Points come from the amount paid, not the amount credited; a missing value counts as 0.
    const DepositPoints points = DepositPointsFor(db, *paid, QStringLiteral("充值金额"));
    if (!points.outcome) {
        plan.outcome = points.outcome;
        return plan;
    }
    plan.paid = NormalizeMoney(*paid);
    plan.credited = NormalizeMoney(*credited);
    plan.points = points.points.value_or(0);
    return plan;
}

Outcome SaveRecharge(TDataModule5& db, const RechargeCard& card, const RechargeRequest& request,
                     const Payment& payment, const QString& operatorName, const QDateTime& now) {
    const RechargePlan plan = PlanRecharge(db, card, request);
    if (!plan.outcome) return plan.outcome;
    // For kind 1, paid 100 and credited 110 record a bonus of 10 and 110 as sjjf. Other kinds
    // record the paid amount and no bonus. The payment methods are split over the paid amount.
    const bool bonus = card.kind == 1;
    const double bonusAmount = bonus ? Rounded(plan.credited - plan.paid) : 0.0;
    const double recorded = bonus ? plan.credited : plan.paid;
    const PaymentSplit split = SplitPayment(payment, plan.paid);

    Transaction tx(db);
    // The payment row is the recharge's own: its card, moment and operator.
    tx.confirmBy(QStringLiteral("select 1 as saved from hyjf where hykh=? and fdid=? and czy=?"),
                 {card.cardNo, FdidText(now), operatorName},
                 QStringLiteral("会员卡号 %1 的充值记录（%2）").arg(card.cardNo, DateTimeText(now)));
    // coalesce makes a null balance or null points start from 0.
    if (!tx.active() ||
        !db.RunSQL(
            QStringLiteral("update hyxx set knje=normalize_money(coalesce(knje,0)+?),"
                           "hyjf=normalize_money(coalesce(hyjf,0)+?) where hykh=?"),
            {plan.credited, double(plan.points), card.cardNo}))
        return Outcome::dbError(db.lastError());
    // No member row: the function returns before the commit, so nothing is committed.
    if (db.rowsAffected() == 0)
        return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(card.cardNo));
    // The && chain stops at the first failing statement and skips the commit, and the error
    // reported is db.lastError.
    const bool written =
        db.RunSQL(QStringLiteral("update hyczk set dqje=normalize_money(coalesce(dqje,0)+?) where hykh=?"),
                  {plan.credited, card.cardNo}) &&
        db.RunSQL(QStringLiteral("insert into hyjf (hykh,yhje,sjjf,jfrq,jfje,czy,fdid,qtbz,xj,czk,xyk,djq)"
                                 " values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {card.cardNo, bonusAmount, recorded, now, plan.paid, operatorName, FdidText(now),
                   request.remark.trimmed(), split.xj, split.czk, split.xyk, split.djq}) &&
        tx.commit();
    return written ? Outcome::ok() : Outcome::dbError(db.lastError());
}
