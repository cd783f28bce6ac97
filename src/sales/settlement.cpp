#include "sales/settlement.h"

#include <QHash>
#include <QRegularExpression>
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

// The amount as the amount field holds it: digits with at most one decimal
// point (no sign, no exponent); blank is 0.
std::optional<double> plainAmount(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (text.isEmpty()) return 0.0;
    if (!plain.match(text).hasMatch()) return std::nullopt;
    return ParseNumber(text);
}

Outcome readAmountAndRate(const SaleRequest& request, SaleFacts& f) {
    // Text that is no plain number is refused like an amount out of range.
    const double amount = plainAmount(request.amountText.trimmed()).value_or(std::nan(""));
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
        const qint64 whole = qint64(std::floor(NormalizeMoney(f.member.syje + eligible)));
        n.points += whole / f.rate;
        n.syje = double(whole % f.rate);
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
    if (f.points.storedValueMode == 0) earnByAmount(f, lf.eligible, n);
    if (f.bonus) {
        const double total = NormalizeMoney(f.amount + f.bonus->carried);
        const qint64 times = qint64(std::floor(total)) / f.bonus->every;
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

// A discount card takes the level its points lie in (lowest start first),
// up or down; a stored-value card only moves up, to a level starting at or
// above its own whose start lies strictly below its points.
// What a chain of writes came to: the driver's text of the one that failed.
Outcome written(TDataModule5& db, bool done) { return done ? Outcome::ok() : Outcome::dbError(db.lastError()); }

Outcome moveLevel(TDataModule5& db, const QString& cardNo, const SaleFacts& f, const NewFigures& n) {
    if (!f.member.followsPoints) return Outcome::ok();
    if (!f.storedValue) {
        const double points = n.hyjf;
        const SqlRows level = db.OpenSQL(
            QStringLiteral("select id,kmc from zkk where sx<=? and xx>=? order by sx limit 1"), {points, points});
        if (!level.ok()) return Outcome::readError(level.error());
        if (level.isEmpty()) return Outcome::ok();
        const QString id = level.first().text(QStringLiteral("id")).trimmed();
        if (id == f.member.cardLevel) return Outcome::ok();
        return written(db, db.RunSQL(QStringLiteral("update hyxx set kmc=? where hykh=?"),
                                     {level.first().text(QStringLiteral("kmc")).trimmed(), cardNo}) &&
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
    return written(db, db.RunSQL(QStringLiteral("update hyxx set kmc=? where hykh=?"), {kmc, cardNo}));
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
    if (f.storedValue && Cents(split.czk) > Cents(f.member.knje)) {
        result.outcome = Outcome::invalid(QStringLiteral("储值卡付款%1元超过卡内余额%2元，不能消费！")
                                              .arg(FormatNumber(split.czk), FormatNumber(f.member.knje)));
        return result;
    }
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
    if (result.outcome) result.outcome = moveLevel(db, cardNo, f, n);
    if (result.outcome) result.outcome = written(db, BookCommissions(db, saleId, entry.commissions()) && tx.commit());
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

// The member and the card give back the sale's points and amount; a
// stored-value card gets back what it paid.
bool reverseFigures(TDataModule5& db, const QString& cardNo, bool storedValue, const SqlRow& sale,
                    const SqlRow& member, const SqlRow& card) {
    const double points = sale.number(QStringLiteral("sdjf"));
    const double amount = sale.number(QStringLiteral("xfje"));
    const double cardPart = sale.number(QStringLiteral("czk"));
    const double hyjf = NormalizeMoney(member.number(QStringLiteral("hyjf")) - points);
    const double hyje = NormalizeMoney(member.number(QStringLiteral("hyje")) - amount);
    const double ljje = NormalizeMoney(card.number(QStringLiteral("ljje")) - amount);
    if (!storedValue) {
        return db.RunSQL(QStringLiteral("update hyxx set hyjf=?,hyje=? where hykh=?"), {hyjf, hyje, cardNo}) &&
               db.RunSQL(QStringLiteral("update hyzkk set ljje=?,jf=? where hykh=?"),
                         {ljje, NormalizeMoney(card.number(QStringLiteral("jf")) - points), cardNo});
    }
    return db.RunSQL(QStringLiteral("update hyxx set hyjf=?,hyje=?,knje=? where hykh=?"),
                     {hyjf, hyje, NormalizeMoney(member.number(QStringLiteral("knje")) + cardPart), cardNo}) &&
           db.RunSQL(QStringLiteral("update hyczk set ljje=?,dqje=? where hykh=?"),
                     {ljje, NormalizeMoney(card.number(QStringLiteral("dqje")) + cardPart), cardNo});
}

}  // namespace

Outcome DeleteSale(TDataModule5& db, const QString& saleId) {
    const QString id = saleId.trimmed();
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    const SqlRows sale = db.OpenSQL(QStringLiteral("select hykh,xfje,sdjf,czk from xfxx where id=?"), {id});
    if (!sale.ok()) return Outcome::readError(sale.error());
    if (sale.isEmpty()) return Outcome::invalid(QStringLiteral("没有找到流水单号为%1的消费！").arg(id));
    const QString cardNo = sale.first().text(QStringLiteral("hykh")).trimmed();
    const SqlRows member =
        db.OpenSQL(QStringLiteral("select klx,hyjf,hyje,knje from hyxx where hykh=?"), {cardNo});
    if (!member.ok()) return Outcome::readError(member.error());
    if (member.isEmpty()) return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(cardNo));
    const QString kind = member.first().text(QStringLiteral("klx")).trimmed();
    if (kind == QLatin1String("2")) return Outcome::invalid(QStringLiteral("计次卡不能删除消费！"));
    const bool storedValue = kind == QLatin1String("1");
    const SqlRows card = db.OpenSQL(storedValue ? QStringLiteral("select kzt,ljje,dqje from hyczk where hykh=?")
                                                : QStringLiteral("select kzt,ljje,jf from hyzkk where hykh=?"),
                                    {cardNo});
    if (!card.ok()) return Outcome::readError(card.error());
    if (card.isEmpty()) return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员卡！").arg(cardNo));
    if (card.first().text(QStringLiteral("kzt")).trimmed() == QStringLiteral("不可用"))
        return Outcome::invalid(QStringLiteral("该卡会员不可用，不能删除消费！"));

    tx.confirmBy(QStringLiteral("select 1 as gone where not exists (select 1 from xfxx where id=?)"), {id},
                 QStringLiteral("会员消费记录中的流水单号 %1").arg(id));
    if (const Outcome restored = restoreStock(db, id); !restored) return restored;
    const bool done = db.RunSQL(QStringLiteral("delete from xfsp where xfid=?"), {id}) &&
                      db.RunSQL(QStringLiteral("delete from ygtc where xsid=?"), {id}) &&
                      reverseFigures(db, cardNo, storedValue, sale.first(), member.first(), card.first()) &&
                      db.RunSQL(QStringLiteral("delete from xfxx where id=?"), {id}) && tx.commit();
    return written(db, done);
}
