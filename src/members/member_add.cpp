/*
 * Plans and writes a new member. Helpers read levels and schemes, turn a scheme into a
 * description, and check whole numbers and levels. PlanNewMember validates the entry and works out
 * the amount credited, the bonus and any deposit points without writing. AddMember runs the plan
 * again inside a transaction, then inserts the member row, the card row, the opening payment for
 * non-discount cards, a birthday reminder and the introducer's points. ColumnValues keeps columns
 * and values in step so statements are built from the same lists.
 */
#include "members/member_add.h"

#include <cmath>

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/short_code.h"
#include "core/payment.h"
#include "core/shop_settings.h"
#include "core/table_order.h"

// Discount, like any value outside the listed cases, falls through to 折扣卡.
QString CardKindName(CardKind kind) {
    switch (kind) {
        case CardKind::StoredValue:
            return QStringLiteral("储值卡");
        case CardKind::Count:
            return QStringLiteral("计次卡");
        case CardKind::Discount:
            break;
    }
    return QStringLiteral("折扣卡");
}

// The stored name klxmc wins. klx is only consulted when the name is none of the three, and an
// unknown code gives Discount.
CardKind CardKindFromMember(const QString& klxmc, const QString& klx) {
    const QString name = klxmc.trimmed();
    if (name == QStringLiteral("储值卡")) return CardKind::StoredValue;
    if (name == QStringLiteral("计次卡")) return CardKind::Count;
    if (name == QStringLiteral("折扣卡")) return CardKind::Discount;
    const QString code = klx.trimmed();
    if (code == QLatin1String("1")) return CardKind::StoredValue;
    if (code == QLatin1String("2")) return CardKind::Count;
    return CardKind::Discount;
}

QList<LevelOption> LoadLevels(TDataModule5& db) {
    QList<LevelOption> levels;
    // Rows come in the order TableOrderColumn picks; ids and names are trimmed so later matches
    // against trimmed input succeed.
    for (const SqlRow row : db.OpenSQL(QStringLiteral("select id,kmc,zkl from zkk order by %1").arg(TableOrderColumn(db))))
        levels.append({row.text(QStringLiteral("id")).trimmed(), row.text(QStringLiteral("kmc")).trimmed(),
                       row.number(QStringLiteral("zkl"))});
    return levels;
}

QString LevelRateText(double rate) {
    return FormatNumber(rate) + QStringLiteral("折");
}

QList<SchemeOption> LoadSchemes(TDataModule5& db) {
    QList<SchemeOption> schemes;
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select id,kmc,yhzlid,yhl,ljxf,zhje from czk order by %1").arg(TableOrderColumn(db)));
    for (const SqlRow row : rows) {
        SchemeOption scheme;
        scheme.id = row.text(QStringLiteral("id")).trimmed();
        scheme.name = row.text(QStringLiteral("kmc")).trimmed();
        scheme.kind = int(row.integer(QStringLiteral("yhzlid")));
        scheme.factor = row.text(QStringLiteral("yhl")).trimmed();
        scheme.threshold = row.number(QStringLiteral("ljxf"));
        scheme.amount = row.number(QStringLiteral("zhje"));
        schemes.append(scheme);
    }
    return schemes;
}

// Scheme kinds 1 and 2 go to stored-value cards and kind 3 to count cards; a discount card gets no
// schemes.
QList<SchemeOption> SchemesFor(const QList<SchemeOption>& all, CardKind kind) {
    QList<SchemeOption> result;
    for (const SchemeOption& scheme : all) {
        const bool storedValue = scheme.kind == 1 || scheme.kind == 2;
        if ((kind == CardKind::StoredValue && storedValue) || (kind == CardKind::Count && scheme.kind == 3))
            result.append(scheme);
    }
    return result;
}

// For kind 1 with yhl "1.1" this gives 交费100元实际存入卡中110元, and a yhl that does not parse reads as 0.
// Kind 2 shows ljxf and zhje as a spend-to-cash rule, kind 3 as a price for a number of uses, and
// other kinds give an empty text.
QString SchemeDescription(const SchemeOption& scheme) {
    switch (scheme.kind) {
        case 1:
            return QStringLiteral("交费100元实际存入卡中") +
                   FormatNumber(ParseNumber(scheme.factor).value_or(0) * 100) + QStringLiteral("元");
        case 2:
            return QStringLiteral("消费") + FormatNumber(scheme.threshold) + QStringLiteral("元转换现金") +
                   FormatNumber(scheme.amount) + QStringLiteral("元");
        case 3:
            return QStringLiteral("交费") + FormatNumber(scheme.threshold) + QStringLiteral("元可消费") +
                   FormatNumber(scheme.amount) + QStringLiteral("次");
        default:
            return {};
    }
}

// Only finite values with no fraction and a magnitude up to 1e15 convert, which keeps the qint64
// cast in range: 2.0 gives 2, while 2.5 and NaN give nothing.
std::optional<qint64> WholeNumber(double value) {
    if (!std::isfinite(value) || std::floor(value) != value || std::fabs(value) > 1e15) return std::nullopt;
    return qint64(value);
}

double Rounded(double value) {
    return NormalizeMoney(value);
}

// An empty level table has its own message. Otherwise the trimmed name must equal a level name
// exactly, and levelId is written only when it is given and a level matched.
Outcome CheckLevel(const QList<LevelOption>& levels, const QString& level, QString* levelId) {
    if (levels.isEmpty())
        return Outcome::invalid(QStringLiteral("还没有设置会员卡的级别，请先在卡类型设置中添加级别！"));
    for (const LevelOption& l : levels) {
        if (l.name == level.trimmed()) {
            if (levelId) *levelId = l.id;
            return Outcome::ok();
        }
    }
    return Outcome::invalid(QStringLiteral("请选择卡的级别！"));
}

// Writes one placeholder per column, in column order, so values must follow the same order:
// columns hykh,hyxm give insert into T (hykh,hyxm) values (?,?).
QString ColumnValues::insertSql(const QString& table) const {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Produces col=? pairs in column order, followed by the where text unchanged.
QString ColumnValues::updateSql(const QString& table, const QString& where) const {
    QStringList sets;
    for (const QString& column : columns) sets << column + QStringLiteral("=?");
    return QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QLatin1Char(',')), where);
}

// The name, short code, sex, id type, join date and photo columns are always set. The birth date
// is set only when valid, and the optional text columns only when non-blank after trimming; blank
// ones are left out of the statement. An empty photo is stored as a typed null byte array.
void PutMemberDetails(const MemberDetails& d, ColumnValues& row) {
    const QString name = d.name.trimmed();
    row.set(QStringLiteral("hyxm"), name);
    row.set(QStringLiteral("xmjm"), MakeShortCode(name));
    row.set(QStringLiteral("xb"), d.sex);
    if (d.birthDate.isValid()) row.set(QStringLiteral("csrq"), d.birthDate);
    const std::pair<const char*, const QString*> optional[] = {
        {"dwzy", &d.occupation}, {"yddh", &d.mobile},  {"gddh", &d.phone}, {"dzyj", &d.email},
        {"zjhm", &d.idNumber},   {"lxdz", &d.address}, {"qtxx", &d.other},
    };
    for (const auto& [column, value] : optional)
        if (!value->trimmed().isEmpty()) row.set(QString::fromLatin1(column), value->trimmed());
    row.set(QStringLiteral("zjlx"), d.idType);
    row.set(QStringLiteral("jrrq"), d.joinDate);
    if (!d.idCardNo.trimmed().isEmpty()) row.set(QStringLiteral("idkh"), d.idCardNo.trimmed());
    row.set(QStringLiteral("photo"),
            d.photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(d.photo));
}

// Example: a rate of "100" with an amount of 250 gives 2 points, and an amount of 80 gives none. A
// rate of 0, 2.5 or text is refused, as is a fractional amount.
DepositPoints DepositPointsFor(TDataModule5& db, double amount, const QString& fieldName) {
    DepositPoints result;
    Outcome read = Outcome::ok();
    const PointsSettings settings = LoadPointsSettings(db, &read);
    if (!read.isOk()) {
        // Points worked out from default settings would credit the wrong amount.
        result.outcome = read;
        return result;
    }
    // Points apply only when storedValueMode is 1 and a rate is set; otherwise the result is ok
    // with no points.
    if (settings.storedValueMode != 1 || settings.rate.isEmpty()) return result;
    const double yuanPerPoint = ParseNumber(settings.rate).value_or(0);
    const std::optional<qint64> g = WholeNumber(yuanPerPoint);
    if (!g || *g <= 0) {
        result.outcome = Outcome::invalid(QStringLiteral("默认积分规则“消费%1元积一分”无法用于储值积分，"
                                                         "请先在积分设置中改为大于0的整数！")
                                              .arg(FormatNumber(yuanPerPoint)));
        return result;
    }
    const std::optional<qint64> a = WholeNumber(amount);
    if (!a) {
        result.outcome =
            Outcome::invalid(QStringLiteral("会员储值时积分按整数金额计算，%1必须是整数！").arg(fieldName));
        return result;
    }
    // Integer division drops the remainder (250/100 = 2); an amount below the rate, or a negative
    // one, leaves points unset.
    if (*a >= *g && *a / *g != 0) result.points = *a / *g;
    return result;
}

namespace {

// caption is the title of the message box: 错误 by default, 提示 for the amount rules.
NewMemberPlan refuse(const QString& message, const QString& caption = QStringLiteral("错误")) {
    NewMemberPlan plan;
    plan.outcome = Outcome::invalid(message);
    plan.caption = caption;
    return plan;
}

// The uses a count-card amount buys, or the refusal of the amount.
NewMemberPlan planCountCard(const SchemeOption& scheme, double amount, NewMemberPlan plan) {
    const std::optional<qint64> g = WholeNumber(scheme.threshold);
    if (!g || *g <= 0)
        return refuse(QStringLiteral("计次模式“%1”的交费金额为%2元，请先在卡类型设置中改为大于0的整数！")
                          .arg(scheme.name, FormatNumber(scheme.threshold)));
    const QString amountText = FormatNumber(amount);
    const QString thresholdText = FormatNumber(scheme.threshold);
    const std::optional<qint64> a = WholeNumber(amount);
    // Example with ljxf 100 and zhje 10: an amount of 300 credits 30 uses. 50 is refused as below
    // 100; 250 and 150.5 are refused as not a multiple; 0 passes and credits 0.
    if (a && *a != 0 && *a < *g)
        return refuse(QStringLiteral("储值金额：%1必须大于%2元").arg(amountText, thresholdText),
                      QStringLiteral("提示"));
    if (!a || *a % *g != 0)
        return refuse(QStringLiteral("储值金额：%1必须是%2的倍数").arg(amountText, thresholdText),
                      QStringLiteral("提示"));
    // recorded keeps the money paid, while credited holds the uses.
    plan.credited = Rounded(scheme.amount * double(*a / *g));
    plan.recorded = amount;
    return plan;
}

NewMemberPlan planStoredValue(const SchemeOption& scheme, double amount, NewMemberPlan plan) {
    plan.credited = amount;
    plan.recorded = amount;
    if (scheme.kind == 1) {  // deposit bonus: the card is credited amount × yhl
        const std::optional<double> factor = ParseNumber(scheme.factor);
        if (!factor || *factor <= 0)
            return refuse(QStringLiteral("优惠方式“%1”的存款优惠率不是有效的数字，请先在卡类型设置中修改！")
                              .arg(scheme.name));
        // Example with yhl 1.1: paying 100 credits 110 with a bonus of 10, and 110 is recorded.
        // Kind 2 keeps credited and recorded equal to the amount.
        plan.credited = Rounded(amount * *factor);
        plan.bonus = Rounded(plan.credited - amount);
        plan.recorded = plan.credited;
    }
    return plan;
}

}  // namespace

// Checks run in a fixed order and the first failure is returned: card number, name, matching
// passwords for scheme cards, uniqueness, then level. Discount cards stop there, with no amount,
// scheme or points.
NewMemberPlan PlanNewMember(TDataModule5& db, const NewMember& m) {
    const QString cardNo = m.cardNo.trimmed();
    const bool cardWithScheme = m.kind != CardKind::Discount;
    if (cardNo.isEmpty()) return refuse(QStringLiteral("会员卡号不能为空！"));
    if (m.details.name.trimmed().isEmpty()) return refuse(QStringLiteral("会员姓名不能为空！"));
    if (cardWithScheme && m.card.password != m.card.passwordAgain)
        return refuse(QStringLiteral("密码不一致！"));
    const SqlRows existing = db.OpenSQL(QStringLiteral("select hykh from hyxx where hykh=?"), {cardNo});
    if (!existing.ok()) {
        NewMemberPlan plan;
        plan.outcome = Outcome::dbError(existing.error());
        return plan;
    }
    if (!existing.isEmpty()) return refuse(QStringLiteral("会员卡号重复！"));

    NewMemberPlan plan;
    plan.outcome = CheckLevel(LoadLevels(db), m.card.level, &plan.levelId);
    if (!plan.outcome) return plan;
    if (!cardWithScheme) return plan;

    const QString amountText = m.amountText.trimmed();
    // A blank amount means 0, which is accepted and needs no payment. Negatives and unparseable
    // text are refused before the limit check.
    const std::optional<double> amount = amountText.isEmpty() ? 0.0 : ParseAmount(amountText);
    if (!amount || *amount < 0) return refuse(QStringLiteral("储值金额不是有效的金额！"));
    if (const Outcome limit = CheckAmount(*amount, QStringLiteral("储值金额")); !limit) {
        plan.outcome = limit;
        return plan;
    }
    plan.amount = NormalizeMoney(*amount);
    plan.needsPayment = *amount != 0;

    std::optional<SchemeOption> scheme;
    // The scheme must be one of those listed for the card kind; if names repeat, the last match is
    // used.
    for (const SchemeOption& s : SchemesFor(LoadSchemes(db), m.kind))
        if (s.name == m.scheme.trimmed()) scheme = s;
    if (!scheme)
        return refuse(m.kind == CardKind::Count ? QStringLiteral("请选择计次模式！")
                                                : QStringLiteral("请选择优惠方式！"));
    plan.schemeId = scheme->id;
    // Both helpers start from plan, so levelId, schemeId, amount and needsPayment carry through
    // unless they refuse.
    plan = m.kind == CardKind::Count ? planCountCard(*scheme, *amount, plan)
                                     : planStoredValue(*scheme, *amount, plan);
    if (!plan.outcome) return plan;

    // Points are based on the amount paid, not on the credited amount or uses.
    const DepositPoints points = DepositPointsFor(db, *amount, QStringLiteral("储值金额"));
    if (!points.outcome) {
        plan.outcome = points.outcome;
        return plan;
    }
    if (points.points) plan.depositPoints = double(*points.points);
    return plan;
}

namespace {

// Planned deposit points replace the points typed on the form, the same choice AddMember makes for
// hyxx.hyjf.
bool insertCardRow(TDataModule5& db, const NewMember& m, const NewMemberPlan& plan, const QString& fdid) {
    const QString cardNo = m.cardNo.trimmed();
    const CardFields& c = m.card;
    const double points = plan.depositPoints.value_or(c.points);
    ColumnValues row;
    row.set(QStringLiteral("hykh"), cardNo);
    // kid refers to the level for a discount card and to the scheme otherwise.
    row.set(QStringLiteral("kid"), m.kind == CardKind::Discount ? plan.levelId : plan.schemeId);
    row.set(QStringLiteral("kzt"), c.usable ? QStringLiteral("可用") : QStringLiteral("不可用"));
    row.set(QStringLiteral("khrq"), m.details.joinDate);
    if (m.kind == CardKind::Discount) {
        row.set(QStringLiteral("jf"), points);
    } else {
        row.set(QStringLiteral("mm"), c.password.trimmed());
        row.set(QStringLiteral("dqje"), plan.credited);
    }
    row.set(QStringLiteral("zdsj"), c.autoUpgrade ? QStringLiteral("1") : QStringLiteral("0"));
    row.set(QStringLiteral("bz"), c.remark.trimmed());
    row.set(QStringLiteral("jzzt"), c.hasExpiry ? 1 : 0);
    // jzrq is only written together with the flag, so a card without expiry has no date, which
    // ExpireCards and CardExpired both skip.
    if (c.hasExpiry) row.set(QStringLiteral("jzrq"), c.expiry);
    row.set(QStringLiteral("fdid"), fdid);
    const QString table = m.kind == CardKind::Discount ? QStringLiteral("hyzkk") : QStringLiteral("hyczk");
    return db.RunSQL(row.insertSql(table), row.values);
}

bool insertOpeningPayment(TDataModule5& db, const NewMember& m, const NewMemberPlan& plan,
                          const Payment& payment, const QString& operatorName, const QDateTime& now) {
    // The split of plan.amount over the four payment columns comes from the payment taken; yhje
    // gets the bonus, sjjf the recorded amount and jfje the amount paid.
    const PaymentSplit split = SplitPayment(payment, plan.amount);
    return db.RunSQL(
        QStringLiteral("insert into hyjf (hykh,yhje,sjjf,jfrq,jfje,czy,fdid,qtbz,xj,czk,xyk,djq)"
                       " values (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {m.cardNo.trimmed(), plan.bonus, plan.recorded, now, plan.amount, operatorName, FdidText(now),
         QStringLiteral("会员开户交费"), split.xj, split.czk, split.xyk, split.djq});
}

bool insertBirthdayReminder(TDataModule5& db, const NewMember& m, const QDateTime& now) {
    const ReminderSettings setting = LoadReminderSettings(db);
    // With birthday reminders off, the reminder is still written with 0 days before; a member
    // without a valid birth date gets the placeholder 0000.
    const int daysBefore = setting.birthdayOn ? setting.birthdayDays : 0;
    const QDate birth = m.details.birthDate;
    const QString birthday = birth.isValid() ? MonthDayText(birth) : QStringLiteral("0000");
    const QString birthdayText = QStringLiteral("生日提醒");
    return db.RunSQL(
        QStringLiteral("insert into tx (hykh,txlx,txlxmc,txfs,txfsmc,txsj,txnr,lxzt,ztmc,lrrq,txsjmc)"
                       " values (?,'0',?,5,?,?,?,'0','未联系',?,?)"),
        {m.cardNo.trimmed(), birthdayText, birthdayText, birthday, birthdayText, now.date(),
         QStringLiteral("生日前%1天").arg(daysBefore)});
}

bool creditIntroducer(TDataModule5& db, const QString& introducer) {
    Outcome read = Outcome::ok();
    const PointsSettings setting = LoadPointsSettings(db, &read);
    if (!read.isOk()) return false;  // not read is not "introducer points off"
    if (!setting.introducerPoints) return true;
    const int points = setting.introducerPointsValue;
    // The introducer's points go to both the member row and the discount card row, each rounded by
    // normalize_money in SQL.
    return db.RunSQL(QStringLiteral("update hyxx set hyjf=normalize_money(coalesce(hyjf,0)+?) where hykh=?"),
                     {points, introducer}) &&
           db.RunSQL(QStringLiteral("update hyzkk set jf=normalize_money(coalesce(jf,0)+?) where hykh=?"),
                     {points, introducer});
}

}  // namespace

Outcome AddMember(TDataModule5& db, const NewMember& m, const Payment& payment, const QString& operatorName,
                  const QDateTime& now) {
    // Planned again under the write lock: another till may have added the
    // same card number since the dialog checked it.
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    // Re-planning repeats every check under the transaction, so an earlier plan from the dialog is
    // never written as such.
    const NewMemberPlan plan = PlanNewMember(db, m);
    if (!plan.outcome) return plan.outcome;
    const QString fdid = FdidText(now);
    const CardFields& c = m.card;

    ColumnValues member;
    member.set(QStringLiteral("hykh"), m.cardNo.trimmed());
    PutMemberDetails(m.details, member);
    member.set(QStringLiteral("klx"), QString::number(int(m.kind)));
    member.set(QStringLiteral("klxmc"), CardKindName(m.kind));
    member.set(QStringLiteral("kmc"), c.level.trimmed());
    if (m.kind != CardKind::Discount) member.set(QStringLiteral("knje"), plan.credited);
    member.set(QStringLiteral("hyjf"), plan.depositPoints.value_or(c.points));
    // zxzt is the inverse of usable: 0 for a usable card, 1 otherwise, the same flag card_loss
    // reads as lost.
    member.set(QStringLiteral("zxzt"), c.usable ? QStringLiteral("0") : QStringLiteral("1"));
    member.set(QStringLiteral("bzxx"), c.remark.trimmed());
    member.set(QStringLiteral("gly"), operatorName);
    member.set(QStringLiteral("fdid"), fdid);
    const QString introducer = m.introducer.trimmed();
    if (!introducer.isEmpty()) member.set(QStringLiteral("fid"), introducer);

    if (!db.RunSQL(member.insertSql(QStringLiteral("hyxx")), member.values)) {
        // Where the engine lets two tills insert at once, the loser learns it here.
        if (db.lastError().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            return Outcome::invalid(QStringLiteral("会员卡号重复！"));
        return Outcome::dbError(db.lastError());
    }
    // Steps run in order: card row, opening payment for scheme cards only, birthday reminder,
    // introducer points when one was entered, then commit. The first failure skips the rest, the
    // commit included, and its error is returned.
    const bool written =
        insertCardRow(db, m, plan, fdid) &&
        (m.kind == CardKind::Discount || insertOpeningPayment(db, m, plan, payment, operatorName, now)) &&
        insertBirthdayReminder(db, m, now) && (introducer.isEmpty() || creditIntroducer(db, introducer)) &&
        tx.commit();
    return written ? Outcome::ok() : Outcome::dbError(db.lastError());
}
