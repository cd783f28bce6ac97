#include "sales/settlement.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <utility>

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/shop_settings.h"
#include "members/member_add.h"
#include "points/special_goods.h"
#include "sales/commission.h"
#include "sales/goods_pricing.h"
#include "sales/sale_entry.h"
#include "sales/sale_number.h"

namespace {

// The member and card figures a sale reads and changes.
struct MemberFigures {
    QString klx;
    QString kmc;
    double hyjf = 0;
    double hyje = 0;
    double knje = 0;
    double syje = 0;
    QString cardLevel;           // kid of the card row
    bool followsPoints = false;  // zdsj "1"
};

// A stored-value scheme that turns consumption into cash (kind 2).
struct ConsumptionBonus {
    qint64 every = 0;   // ljxf: whole yuan per bonus
    double bonus = 0;   // zhje
    double carried = 0; // the card's zhlj
};

// Everything a sale decides on, read afresh for the plan and again inside
// the settlement's transaction.
struct SaleFacts {
    Outcome outcome = Outcome::ok();
    bool storedValue = false;
    double amount = 0;
    qint64 rate = 1;
    MemberFigures member;
    PointsSettings points;
    SaleOptions options;
    double threshold = 0;
    std::optional<ConsumptionBonus> bonus;
    QHash<QString, qint64> specialPoints;  // goods number -> points per piece
};

Outcome readMember(TDataModule5& db, const QString& cardNo, MemberFigures& m) {
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select klx,kmc,hyjf,hyje,knje,syje from hyxx where hykh=?"), {cardNo});
    if (!rows.ok()) return Outcome::readError(rows.error());
    if (rows.isEmpty()) return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(cardNo));
    const SqlRow row = rows.first();
    m.klx = row.text(QStringLiteral("klx")).trimmed();
    m.kmc = row.text(QStringLiteral("kmc")).trimmed();
    m.hyjf = row.number(QStringLiteral("hyjf"));
    m.hyje = row.number(QStringLiteral("hyje"));
    m.knje = row.number(QStringLiteral("knje"));
    m.syje = row.number(QStringLiteral("syje"));
    if (m.klx == QLatin1String("2"))
        return Outcome::invalid(QStringLiteral("计次卡会员请使用计次消费，不能在此增加消费！"));
    const QString card = m.klx == QLatin1String("1") ? QStringLiteral("hyczk") : QStringLiteral("hyzkk");
    const SqlRows cards =
        db.OpenSQL(QStringLiteral("select kzt,kid,zdsj from %1 where hykh=?").arg(card), {cardNo});
    if (!cards.ok()) return Outcome::readError(cards.error());
    if (cards.isEmpty()) return Outcome::ok();
    const SqlRow c = cards.first();
    if (c.text(QStringLiteral("kzt")).trimmed() == QStringLiteral("不可用"))
        return Outcome::invalid(QStringLiteral("该卡会员不可用，不能消费！"));
    m.cardLevel = c.text(QStringLiteral("kid")).trimmed();
    m.followsPoints = c.text(QStringLiteral("zdsj")).trimmed() == QLatin1String("1");
    return Outcome::ok();
}

Outcome readAmountAndRate(const SaleRequest& request, SaleFacts& f) {
    // Blank is 0; text that is no amount is refused like an amount out of range.
    const QString text = request.amountText.trimmed();
    const double amount = text.isEmpty() ? 0.0 : ParseAmount(text).value_or(std::nan(""));
    const Outcome checked = CheckAmount(amount, QStringLiteral("消费金额"));
    if (!checked) return checked;
    f.amount = NormalizeMoney(amount);
    if (auto message = CheckRate(request.rateText))
        return Outcome::invalid(QStringLiteral("积分比率：") + *message + QStringLiteral("！"));
    // A whole number that passes the rate's own check may still be beyond
    // what a point count can hold.
    const double rate = *ParseNumber(request.rateText.trimmed());
    if (const Outcome limit = CheckAmount(rate, QStringLiteral("积分比率"), 1); !limit) return limit;
    f.rate = qint64(rate);
    return Outcome::ok();
}

// Line totals come from stored prices; one far beyond any till's sums would
// overflow the member's figures.
Outcome checkLineAmounts(const SaleEntry& entry) {
    for (const SaleLine& line : entry.lines()) {
        const QString name = QStringLiteral("商品“%1”的").arg(line.spmc);
        if (const Outcome limit = CheckAmount(double(line.sl), name + QStringLiteral("消费数量"), 1); !limit)
            return limit;
        if (const Outcome limit = CheckAmount(line.hjje, name + QStringLiteral("消费金额")); !limit) return limit;
    }
    return Outcome::ok();
}

// The parts of a combined payment as typed in the payment dialog; a single
// method carries the sale's amount, checked already.
Outcome checkPaymentParts(const std::optional<Payment>& payment) {
    if (!payment || payment->method != PaymentMethods::Combined) return Outcome::ok();
    const std::pair<double, const char*> parts[] = {
        {payment->cash, "现金付款"},
        {payment->card, "储值卡付款"},
        {payment->credit, "信用卡付款"},
        {payment->voucher, "代金券付款"},
    };
    for (const auto& [value, name] : parts)
        if (const Outcome limit = CheckAmount(value, QString::fromUtf8(name)); !limit) return limit;
    return Outcome::ok();
}

// The payment as it will be stored must pay the amount to the cent, and a
// card part must be on the card as read inside the transaction: the payment
// dialog checks the same, but a sale paid by nothing or by money the card
// does not hold must never be stored whoever calls.
Outcome checkSplit(const SaleFacts& f, const PaymentSplit& split) {
    const qint64 paid = Cents(split.xj) + Cents(split.czk) + Cents(split.xyk) + Cents(split.djq);
    if (paid != Cents(f.amount))
        return Outcome::invalid(QStringLiteral("付款合计%1元与消费金额%2元不符，不能消费！")
                                    .arg(FormatNumber(double(paid) / 100.0), FormatNumber(f.amount)));
    if (Cents(split.czk) > 0 && !f.storedValue)
        return Outcome::invalid(QStringLiteral("折扣卡会员不能用储值卡付款！"));
    if (Cents(split.czk) > Cents(f.member.knje))
        return Outcome::invalid(QStringLiteral("储值卡付款%1元超过卡内余额%2元，不能消费！")
                                    .arg(FormatNumber(split.czk), FormatNumber(f.member.knje)));
    return Outcome::ok();
}

// The consumption bonus of a stored-value card's scheme, when it has one.
Outcome readBonus(TDataModule5& db, const QString& cardNo, SaleFacts& f) {
    if (!f.storedValue) return Outcome::ok();
    const SqlRows scheme =
        db.OpenSQL(QStringLiteral("select b.kmc,b.yhzlid,b.ljxf,b.zhje,a.zhlj from hyczk a join czk b on b.id=a.kid"
                                  " where a.hykh=?"),
                   {cardNo});
    if (!scheme.ok()) return Outcome::readError(scheme.error());
    if (scheme.isEmpty() || scheme.first().text(QStringLiteral("yhzlid")).trimmed() != QLatin1String("2"))
        return Outcome::ok();
    const SqlRow s = scheme.first();
    const std::optional<qint64> every = WholeNumber(s.number(QStringLiteral("ljxf")));
    if (!every || *every <= 0)
        return Outcome::invalid(
            QStringLiteral("优惠方式“%1”的累计消费金额为%2元，请先在卡类型设置中改为大于0的整数！")
                .arg(s.text(QStringLiteral("kmc")).trimmed(), FormatNumber(s.number(QStringLiteral("ljxf")))));
    f.bonus = ConsumptionBonus{*every, s.number(QStringLiteral("zhje")), s.number(QStringLiteral("zhlj"))};
    return Outcome::ok();
}

Outcome readSpecialPoints(TDataModule5& db, const SaleEntry& entry, SaleFacts& f) {
    for (const SaleLine& line : entry.lines()) {
        if (f.specialPoints.contains(line.spid)) continue;
        const SqlRows special = db.OpenSQL(QStringLiteral("select jf from tssp where spid=?"), {line.spid});
        if (!special.ok()) return Outcome::readError(special.error());
        if (special.isEmpty()) continue;
        const double points = special.first().number(QStringLiteral("jf"));
        if (CheckSpecialPoints(FormatNumber(points)))
            return Outcome::invalid(QStringLiteral("特殊商品“%1”的积分%2不是整数，请先在积分设置中修改！")
                                        .arg(line.spmc, FormatNumber(points)));
        f.specialPoints.insert(line.spid, qint64(points));
    }
    return Outcome::ok();
}

// Every line of a goods counts against its stock.
Outcome checkStock(TDataModule5& db, const SaleEntry& entry, const SaleFacts& f) {
    if (f.options.sellWithoutStock) return Outcome::ok();
    QSet<QString> checked;
    for (const SaleLine& line : entry.lines()) {
        if (checked.contains(line.spid)) continue;
        checked.insert(line.spid);
        const Outcome covered = CheckStockCovers(db, line.spid, entry.quantityOf(line.spid));
        if (covered.kind() == Outcome::Kind::Invalid)
            return Outcome::invalid(QStringLiteral("商品“%1”：").arg(line.spmc) + covered.message());
        if (!covered) return covered;
    }
    return Outcome::ok();
}

// The checks in the order the operator meets them; the first refusal stops.
SaleFacts gatherFacts(TDataModule5& db, const SaleRequest& request, const SaleEntry& entry) {
    SaleFacts f;
    const QString cardNo = request.cardNo.trimmed();
    f.outcome = readMember(db, cardNo, f.member);
    if (!f.outcome) return f;
    f.storedValue = f.member.klx == QLatin1String("1");
    // Defaults in place of settings that could not be read would sell
    // without stock or earn the wrong points.
    f.points = LoadPointsSettings(db, &f.outcome);
    f.options = LoadSaleOptions(db, &f.outcome);
    if (!f.outcome) return f;
    f.threshold = ParseNumber(f.points.threshold).value_or(0.0);
    f.outcome = readAmountAndRate(request, f);
    if (f.outcome) f.outcome = checkLineAmounts(entry);
    if (f.outcome) f.outcome = readBonus(db, cardNo, f);
    if (f.outcome) f.outcome = readSpecialPoints(db, entry, f);
    if (f.outcome) f.outcome = checkStock(db, entry, f);
    return f;
}

QString shortBalanceQuestion(const SaleFacts& f) {
    if (!f.storedValue || f.member.knje >= f.amount) return {};
    return QStringLiteral("储值卡付款：%1元，现金付款：%2元？")
        .arg(FormatNumber(f.member.knje), FormatNumber(NormalizeMoney(f.amount - f.member.knje)));
}

// What the lines contribute: special points, the amount that earns points by
// amount, the discount on list prices.
struct LineFigures {
    qint64 special = 0;
    double eligible = 0;
    double discount = 0;
};

LineFigures lineFigures(const SaleFacts& f, const SaleEntry& entry) {
    LineFigures lf;
    for (const SaleLine& line : entry.lines()) {
        lf.discount += line.dj * double(line.sl) - line.hjje;
        const auto special = f.specialPoints.constFind(line.spid);
        if (special != f.specialPoints.constEnd())
            lf.special += *special * line.sl;
        else
            lf.eligible += line.hjje;
    }
    lf.eligible = NormalizeMoney(lf.eligible);
    lf.discount = std::round(lf.discount * 100.0) / 100.0;
    return lf;
}

// The member's figures after the sale, worked out from what was read inside
// the transaction and written back as absolute values.
struct NewFigures {
    qint64 points = 0;  // P, the sale's sdjf
    double hyjf = 0;
    double hyje = 0;
    double knje = 0;
    double syje = 0;
    double zhlj = 0;
};

// Points by amount: whole yuan only; with the carry-over the yuan short of a
// point wait for the next sale.
void earnByAmount(const SaleFacts& f, double eligible, NewFigures& n) {
    if (f.options.carryRemainder) {
        // A carry below zero (a deleted sale took back yuan that had already
        // counted towards a point) is made good before anything earns again.
        const qint64 whole = qint64(std::floor(NormalizeMoney(f.member.syje + eligible)));
        const qint64 earned = whole > 0 ? whole / f.rate : 0;
        n.points += earned;
        n.syje = double(whole - earned * f.rate);
    } else {
        n.points += qint64(std::floor(eligible)) / f.rate;
    }
    n.hyjf = NormalizeMoney(f.member.hyjf + double(n.points));
    n.hyje = NormalizeMoney(f.member.hyje + f.amount);
}

NewFigures newFigures(const SaleFacts& f, const LineFigures& lf, double cardPart) {
    NewFigures n;
    n.points = lf.special;
    n.hyjf = f.member.hyjf;
    n.hyje = f.member.hyje;
    n.knje = f.member.knje;
    n.syje = f.member.syje;
    if (!f.storedValue) {
        if (f.points.goodsPoints) {
            // Below the threshold the amount still counts towards it, but earns nothing.
            if (f.threshold >= f.amount + f.member.hyje)
                n.hyje = NormalizeMoney(f.member.hyje + f.amount);
            else
                earnByAmount(f, lf.eligible, n);
        }
        return n;
    }
    if (f.points.storedValueEarnsAtSales) earnByAmount(f, lf.eligible, n);
    if (f.bonus) {
        // As with the points carry, a running total below zero is made good
        // first.
        const double total = NormalizeMoney(f.amount + f.bonus->carried);
        const qint64 times = std::max<qint64>(0, qint64(std::floor(total)) / f.bonus->every);
        n.zhlj = NormalizeMoney(total - double(f.bonus->every * times));
        n.knje = NormalizeMoney(n.knje + f.bonus->bonus * double(times));
    }
    n.knje = NormalizeMoney(n.knje - cardPart);
    return n;
}

PaymentSplit roundedSplit(PaymentSplit s) {
    s.xj = NormalizeMoney(s.xj);
    s.czk = NormalizeMoney(s.czk);
    s.xyk = NormalizeMoney(s.xyk);
    s.djq = NormalizeMoney(s.djq);
    return s;
}

// How the sale is paid. Without the payment dialog a discount card pays
// cash and a stored-value card pays what it holds, the rest in cash.
PaymentSplit splitFor(const SaleFacts& f, const std::optional<Payment>& payment) {
    if (payment) return roundedSplit(SplitPayment(*payment, f.amount));
    PaymentSplit s;
    if (!f.storedValue) {
        s.xj = f.amount;
    } else if (f.member.knje >= f.amount) {
        s.czk = f.amount;
    } else {
        s.czk = f.member.knje;
        s.xj = NormalizeMoney(f.amount - f.member.knje);
    }
    return s;
}

// Running total of the member's card sales, continued from the member's own
// latest sale.
Outcome runningTotal(TDataModule5& db, const QString& cardNo, double amount, double* total) {
    const SqlRows last =
        db.OpenSQL(QStringLiteral("select je from xfxx where hykh=? order by id desc limit 1"), {cardNo});
    if (!last.ok()) return Outcome::readError(last.error());
    const bool none = last.isEmpty() || last.first().text(QStringLiteral("je")).trimmed().isEmpty();
    *total = none ? amount : NormalizeMoney(last.first().number(QStringLiteral("je")) + amount);
    return Outcome::ok();
}

// What a chain of writes came to: the driver's text of the one that failed.
Outcome written(TDataModule5& db, bool done) { return done ? Outcome::ok() : Outcome::dbError(db.lastError()); }

// A level the sale moved the member to: the names (hyxx.kmc) and, for a
// discount card, the card's level (kid) before and after.
struct LevelChange {
    QString oldKmc, newKmc, oldKid, newKid;
};

// A discount card takes the level its points lie in (lowest start first),
// up or down; a stored-value card only moves up, to a level starting at or
// above its own whose start lies strictly below its points.
Outcome moveLevel(TDataModule5& db, const QString& cardNo, const SaleFacts& f, const NewFigures& n,
                  std::optional<LevelChange>* change) {
    if (!f.member.followsPoints) return Outcome::ok();
    if (!f.storedValue) {
        const double points = n.hyjf;
        const SqlRows level = db.OpenSQL(
            QStringLiteral("select id,kmc from zkk where sx<=? and xx>=? order by sx limit 1"), {points, points});
        if (!level.ok()) return Outcome::readError(level.error());
        if (level.isEmpty()) return Outcome::ok();
        const QString id = level.first().text(QStringLiteral("id")).trimmed();
        if (id == f.member.cardLevel) return Outcome::ok();
        const QString kmc = level.first().text(QStringLiteral("kmc")).trimmed();
        *change = LevelChange{f.member.kmc, kmc, f.member.cardLevel, id};
        return written(db, db.RunSQL(QStringLiteral("update hyxx set kmc=? where hykh=?"), {kmc, cardNo}) &&
                               db.RunSQL(QStringLiteral("update hyzkk set kid=? where hykh=?"), {id, cardNo}));
    }
    const SqlRows level = db.OpenSQL(
        QStringLiteral("select kmc from zkk where sx>=(select min(sx) from zkk where kmc=?) and sx<? and xx>=?"
                       " order by sx limit 1"),
        {f.member.kmc, n.hyjf, n.hyjf});
    if (!level.ok()) return Outcome::readError(level.error());
    if (level.isEmpty()) return Outcome::ok();
    const QString kmc = level.first().text(QStringLiteral("kmc")).trimmed();
    if (kmc == f.member.kmc) return Outcome::ok();
    *change = LevelChange{f.member.kmc, kmc, {}, {}};
    return written(db, db.RunSQL(QStringLiteral("update hyxx set kmc=? where hykh=?"), {kmc, cardNo}));
}

QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Keeps what the sale did to the member and the card as changes, so that
// deleting it gives back exactly that and nothing it did not do.
bool recordEffect(TDataModule5& db, const QString& saleId, const QString& cardNo, const SaleFacts& f,
                  const NewFigures& n, const std::optional<LevelChange>& level) {
    const LevelChange l = level.value_or(LevelChange{});
    return db.RunSQL(
        QStringLiteral("insert into xfbd (xfid,hykh,klx,hyjf,hyje,syje,knje,zhlj,ykmc,xkmc,ykid,xkid)"
                       " values (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {saleId, cardNo, f.member.klx, NormalizeMoney(n.hyjf - f.member.hyjf),
         NormalizeMoney(n.hyje - f.member.hyje), NormalizeMoney(n.syje - f.member.syje),
         f.storedValue ? NormalizeMoney(n.knje - f.member.knje) : 0.0,
         f.bonus ? NormalizeMoney(n.zhlj - f.bonus->carried) : 0.0, textOrNull(l.oldKmc), textOrNull(l.newKmc),
         textOrNull(l.oldKid), textOrNull(l.newKid)});
}

bool writeLines(TDataModule5& db, const QString& saleId, const QString& cardNo, const SaleEntry& entry) {
    for (const SaleLine& line : entry.lines()) {
        const bool written =
            db.RunSQL(QStringLiteral("insert into xfsp (xfid,hykh,spid,dj,sl,hjje,dzl,zhje) values (?,?,?,?,?,?,?,?)"),
                      {saleId, cardNo, line.spid, line.dj, line.sl, line.hjje,
                       ParseNumber(line.dzl).value_or(0.0), line.zhje}) &&
            db.RunSQL(QStringLiteral("update sp set sl=coalesce(sl,0)-? where id=?"), {line.sl, line.spid});
        if (!written) return false;
    }
    return true;
}

bool writeMember(TDataModule5& db, const QString& cardNo, const SaleFacts& f, const NewFigures& n) {
    if (!f.storedValue) {
        return db.RunSQL(QStringLiteral("update hyxx set hyjf=?,hyje=?,syje=? where hykh=?"),
                         {n.hyjf, n.hyje, n.syje, cardNo}) &&
               db.RunSQL(QStringLiteral("update hyzkk set jf=?,ljje=? where hykh=?"), {n.hyjf, n.hyje, cardNo});
    }
    if (!db.RunSQL(QStringLiteral("update hyxx set hyjf=?,hyje=?,knje=?,syje=? where hykh=?"),
                   {n.hyjf, n.hyje, n.knje, n.syje, cardNo}))
        return false;
    if (f.bonus && !db.RunSQL(QStringLiteral("update hyczk set zhlj=? where hykh=?"), {n.zhlj, cardNo}))
        return false;
    return db.RunSQL(QStringLiteral("update hyczk set dqje=?,ljje=? where hykh=?"), {n.knje, n.hyje, cardNo});
}

}  // namespace

SalePlan PlanSale(TDataModule5& db, const SaleRequest& request, const SaleEntry& entry) {
    const SaleFacts f = gatherFacts(db, request, entry);
    SalePlan plan;
    plan.outcome = f.outcome;
    if (!f.outcome) return plan;
    plan.storedValue = f.storedValue;
    plan.amount = f.amount;
    plan.balance = f.member.knje;
    plan.showPayment = f.options.showPayment;
    plan.shortBalanceQuestion = shortBalanceQuestion(f);
    return plan;
}

SaleResult SettleSale(TDataModule5& db, const SaleRequest& request, const SaleEntry& entry, const SalePlan& plan,
                      const std::optional<Payment>& payment, const QString& operatorName, const QDateTime& now) {
    SaleResult result;
    result.outcome = checkPaymentParts(payment);
    if (!result.outcome) return result;
    const QString cardNo = request.cardNo.trimmed();
    Transaction tx(db);
    if (!tx.active()) {
        result.outcome = Outcome::dbError(db.lastError());
        return result;
    }
    const SaleFacts f = gatherFacts(db, request, entry);
    if (!f.outcome) {
        result.outcome = f.outcome;
        return result;
    }
    // The operator agreed to a split of card and cash; another till may have
    // used the card since.
    if (f.storedValue && !payment && shortBalanceQuestion(f) != plan.shortBalanceQuestion) {
        result.outcome = Outcome::invalid(QStringLiteral("卡内余额已变动，现为%1元，请重新收费确定！")
                                              .arg(FormatNumber(f.member.knje)));
        return result;
    }
    const PaymentSplit split = splitFor(f, payment);
    result.outcome = checkSplit(f, split);
    if (!result.outcome) return result;
    QString saleId;
    result.outcome = TakeSaleId(db, now.date(), &saleId);
    if (!result.outcome) return result;
    ConfirmSaleBy(tx, saleId, now);
    const LineFigures lf = lineFigures(f, entry);
    const NewFigures n = newFigures(f, lf, split.czk);
    double total = 0;
    if (f.storedValue) result.outcome = runningTotal(db, cardNo, f.amount, &total);
    if (!result.outcome) return result;
    result.outcome = written(
        db, db.RunSQL(QStringLiteral("insert into xfxx (id,hykh,xfje,dzhje,xfrq,czy,fdid,bz,xj,czk,xyk,djq,je,sdjf)"
                                     " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      {saleId, cardNo, f.amount, f.amount, now, operatorName, FdidText(now), request.note.trimmed(),
                       split.xj, split.czk, split.xyk, split.djq, f.storedValue ? QVariant(total) : QVariant(),
                       double(n.points)}) &&
                writeLines(db, saleId, cardNo, entry) && writeMember(db, cardNo, f, n));
    std::optional<LevelChange> level;
    if (result.outcome) result.outcome = moveLevel(db, cardNo, f, n, &level);
    if (result.outcome)
        result.outcome = written(db, recordEffect(db, saleId, cardNo, f, n, level) &&
                                         BookCommissions(db, saleId, entry.commissions()) && tx.commit());
    if (!result.outcome) return result;
    result.saleId = saleId;
    result.points = double(n.points);
    result.discount = lf.discount;
    result.split = split;
    result.moment = now;
    return result;
}

namespace {

Outcome restoreStock(TDataModule5& db, const QString& saleId) {
    const SqlRows lines = db.OpenSQL(QStringLiteral("select spid,sl from xfsp where xfid=?"), {saleId});
    if (!lines.ok()) return Outcome::readError(lines.error());
    for (const SqlRow line : lines) {
        if (!db.RunSQL(QStringLiteral("update sp set sl=coalesce(sl,0)+? where id=?"),
                       {line.number(QStringLiteral("sl")), line.text(QStringLiteral("spid"))}))
            return Outcome::dbError(db.lastError());
    }
    return Outcome::ok();
}

// What deleting a sale takes back: the changes the sale made to the member
// and the card, and the member's figures now.
struct Reversal {
    Outcome outcome = Outcome::ok();
    QString cardNo;
    QString kind;  // the card kind the sale was made on
    double hyjf = 0, hyje = 0, syje = 0, knje = 0, zhlj = 0;
    LevelChange level;
    double points = 0;   // the member's points now
    double balance = 0;  // the card's balance now
    // When the points would fall below zero: "该消费所得的10分已被使用，删除后
    // 会员积分将由3分变为-7分", asked as a question, or named in the refusal.
    QString spentPoints;
    QString question() const {
        return spentPoints.isEmpty() ? QString() : spentPoints + QStringLiteral("。是否仍然删除？");
    }
};

Reversal refused(Outcome outcome) {
    Reversal r;
    r.outcome = std::move(outcome);
    return r;
}

// A sale stored before sales kept what they did is reversed as its row says:
// its points and amount, and the card part back on a stored-value card, the
// uses on a count card. Whether a consumption-bonus scheme paid a bonus on it
// cannot be known, and giving the card part back without taking the bonus
// would make money out of nothing, so such a sale is refused.
Outcome reversalFromSaleRow(TDataModule5& db, const SqlRow& sale, Reversal& r) {
    const double amount = sale.number(QStringLiteral("xfje"));
    if (r.kind == QLatin1String("2")) {
        r.knje = -amount;
        return Outcome::ok();
    }
    r.hyjf = sale.number(QStringLiteral("sdjf"));
    r.hyje = amount;
    if (r.kind == QLatin1String("0")) return Outcome::ok();
    r.knje = -sale.number(QStringLiteral("czk"));
    const SqlRows scheme = db.OpenSQL(
        QStringLiteral("select b.yhzlid from hyczk a join czk b on b.id=a.kid where a.hykh=?"), {r.cardNo});
    if (!scheme.ok()) return Outcome::readError(scheme.error());
    if (!scheme.isEmpty() && scheme.first().text(QStringLiteral("yhzlid")).trimmed() == QLatin1String("2"))
        return Outcome::invalid(
            QStringLiteral("流水单号为%1的消费没有记录当时所得的消费返现，删除后无法准确退回卡内金额，不能删除！")
                .arg(sale.text(QStringLiteral("id")).trimmed()));
    return Outcome::ok();
}

void reversalFromRecord(const SqlRow& record, Reversal& r) {
    r.kind = record.text(QStringLiteral("klx")).trimmed();
    r.hyjf = record.number(QStringLiteral("hyjf"));
    r.hyje = record.number(QStringLiteral("hyje"));
    r.syje = record.number(QStringLiteral("syje"));
    r.knje = record.number(QStringLiteral("knje"));
    r.zhlj = record.number(QStringLiteral("zhlj"));
    r.level = LevelChange{record.text(QStringLiteral("ykmc")), record.text(QStringLiteral("xkmc")),
                          record.text(QStringLiteral("ykid")), record.text(QStringLiteral("xkid"))};
}

// Reads what deleting the sale would take back, with every check: the sale
// and its member exist, the card is usable, a card balance never falls below
// zero. Points may, once the operator agreed: the question says how far.
Reversal readReversal(TDataModule5& db, const QString& saleId) {
    const SqlRows sale = db.OpenSQL(QStringLiteral("select id,hykh,xfje,sdjf,czk from xfxx where id=?"), {saleId});
    if (!sale.ok()) return refused(Outcome::readError(sale.error()));
    if (sale.isEmpty()) return refused(Outcome::invalid(QStringLiteral("没有找到流水单号为%1的消费！").arg(saleId)));
    Reversal r;
    r.cardNo = sale.first().text(QStringLiteral("hykh")).trimmed();
    const SqlRows member = db.OpenSQL(QStringLiteral("select klx,hyjf,knje from hyxx where hykh=?"), {r.cardNo});
    if (!member.ok()) return refused(Outcome::readError(member.error()));
    if (member.isEmpty())
        return refused(Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(r.cardNo)));
    r.points = member.first().number(QStringLiteral("hyjf"));
    r.balance = member.first().number(QStringLiteral("knje"));
    const SqlRows record = db.OpenSQL(QStringLiteral("select * from xfbd where xfid=?"), {saleId});
    if (!record.ok()) return refused(Outcome::readError(record.error()));
    if (!record.isEmpty()) {
        reversalFromRecord(record.first(), r);
    } else {
        r.kind = member.first().text(QStringLiteral("klx")).trimmed();
        if (const Outcome o = reversalFromSaleRow(db, sale.first(), r); !o) return refused(o);
    }
    const SqlRows card = db.OpenSQL(r.kind == QLatin1String("0") ? QStringLiteral("select kzt from hyzkk where hykh=?")
                                                                 : QStringLiteral("select kzt from hyczk where hykh=?"),
                                    {r.cardNo});
    if (!card.ok()) return refused(Outcome::readError(card.error()));
    if (card.isEmpty())
        return refused(Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员卡！").arg(r.cardNo)));
    if (card.first().text(QStringLiteral("kzt")).trimmed() == QStringLiteral("不可用"))
        return refused(Outcome::invalid(QStringLiteral("该卡会员不可用，不能删除消费！")));

    const double balanceAfter = NormalizeMoney(r.balance - r.knje);
    if (r.knje > 0 && Cents(balanceAfter) < 0)
        return refused(Outcome::invalid(
            QStringLiteral("删除该消费要扣回它所得的消费返现，卡内余额将由%1元变为%2元，不能删除！请先充值。")
                .arg(FormatNumber(r.balance), FormatNumber(balanceAfter))));
    const double pointsAfter = NormalizeMoney(r.points - r.hyjf);
    if (r.hyjf > 0 && pointsAfter < 0)
        r.spentPoints = QStringLiteral("该消费所得的%1分已被使用，删除后会员积分将由%2分变为%3分")
                            .arg(FormatNumber(r.hyjf), FormatNumber(r.points), FormatNumber(pointsAfter));
    return r;
}

// Each figure gets the opposite of the sale's change added.
bool writeReversal(TDataModule5& db, const Reversal& r) {
    const QString card = r.cardNo;
    bool done = db.RunSQL(QStringLiteral("update hyxx set hyjf=normalize_money(coalesce(hyjf,0)+?),"
                                         "hyje=normalize_money(coalesce(hyje,0)+?),"
                                         "syje=normalize_money(coalesce(syje,0)+?) where hykh=?"),
                          {-r.hyjf, -r.hyje, -r.syje, card});
    if (r.kind == QLatin1String("0")) {
        done = done && db.RunSQL(QStringLiteral("update hyzkk set jf=normalize_money(coalesce(jf,0)+?),"
                                                "ljje=normalize_money(coalesce(ljje,0)+?) where hykh=?"),
                                 {-r.hyjf, -r.hyje, card});
    } else {
        done = done &&
               db.RunSQL(QStringLiteral("update hyxx set knje=normalize_money(coalesce(knje,0)+?) where hykh=?"),
                         {-r.knje, card}) &&
               db.RunSQL(QStringLiteral("update hyczk set dqje=normalize_money(coalesce(dqje,0)+?),"
                                        "ljje=normalize_money(coalesce(ljje,0)+?),"
                                        "zhlj=normalize_money(coalesce(zhlj,0)+?) where hykh=?"),
                         {-r.knje, -r.hyje, -r.zhlj, card});
    }
    // The level goes back only where nothing moved it since.
    if (!r.level.newKmc.isEmpty())
        done = done && db.RunSQL(QStringLiteral("update hyxx set kmc=? where hykh=? and kmc=?"),
                                 {r.level.oldKmc, card, r.level.newKmc});
    if (!r.level.newKid.isEmpty())
        done = done && db.RunSQL(QStringLiteral("update hyzkk set kid=? where hykh=? and kid=?"),
                                 {r.level.oldKid, card, r.level.newKid});
    return done;
}

}  // namespace

SaleDeletionPlan PlanSaleDeletion(TDataModule5& db, const QString& saleId) {
    const Reversal r = readReversal(db, saleId.trimmed());
    return {r.outcome, r.question()};
}

Outcome DeleteSale(TDataModule5& db, const QString& saleId, const QString& agreedQuestion) {
    const QString id = saleId.trimmed();
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    const Reversal r = readReversal(db, id);
    if (!r.outcome) return r.outcome;
    // The operator agreed to these figures, or to none; points spent at
    // another till since make a different question.
    if (r.question() != agreedQuestion && !r.spentPoints.isEmpty())
        return Outcome::invalid(r.spentPoints + QStringLiteral("，请确认后再删除！"));

    tx.confirmBy(QStringLiteral("select 1 as gone where not exists (select 1 from xfxx where id=?)"), {id},
                 QStringLiteral("会员消费记录中的流水单号 %1").arg(id));
    // A count card's use never took goods from the stock.
    if (r.kind != QLatin1String("2"))
        if (const Outcome restored = restoreStock(db, id); !restored) return restored;
    const bool done = db.RunSQL(QStringLiteral("delete from xfsp where xfid=?"), {id}) &&
                      db.RunSQL(QStringLiteral("delete from ygtc where xsid=?"), {id}) && writeReversal(db, r) &&
                      db.RunSQL(QStringLiteral("delete from xfbd where xfid=?"), {id}) &&
                      db.RunSQL(QStringLiteral("delete from xfxx where id=?"), {id}) && tx.commit();
    return written(db, done);
}
