/*
 * Builds the member reports of the statistics window: the filtered member list, the advanced query
 * and the per-group counts of the member chart. Both lists go through memberListing, which selects
 * the same columns from hyxx and sets the same print layout; each caller then writes its own
 * subtitle. The advanced query checks each condition by the kind of its field in MemberQueryFields
 * and binds every value as a parameter, so only the field list's columns and the three comparison
 * signs enter its SQL text. CardLevelNames and MemberChartGroups read the database directly and
 * report a failed read to the caller.
 */
#include "reports/member_statistics.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/table_order.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kListColumns = QStringLiteral(
    "hykh, jrrq, hyxm, xb, klxmc, kmc, lxdz, qtxx, hyjf, hyje, knje, yddh, zjlx, zjhm, csrq, dwzy, dzyj");

// What the print layout of the member list offers: printed first, then the rest.
void setPrintColumns(ReportPrint& p) {
    p.ReportTitle = QStringLiteral("会员情况统计表");
    p.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("hyxm")},
                       {QStringLiteral("联系电话"), QStringLiteral("yddh")},
                       {QStringLiteral("加入日期"), QStringLiteral("jrrq")},
                       {QStringLiteral("会员卡类型"), QStringLiteral("klxmc")},
                       {QStringLiteral("会员卡级别"), QStringLiteral("kmc")},
                       {QStringLiteral("会员联系地址"), QStringLiteral("lxdz")},
                       {QStringLiteral("其他信息"), QStringLiteral("qtxx")},
                       {QStringLiteral("会员积分"), QStringLiteral("hyjf")},
                       {QStringLiteral("累计金额"), QStringLiteral("hyje")},
                       {QStringLiteral("卡内余额次数"), QStringLiteral("knje")},
                       {QStringLiteral("出生日期"), QStringLiteral("csrq")},
                       {QStringLiteral("职业单位"), QStringLiteral("dwzy")},
                       {QStringLiteral("电子邮件"), QStringLiteral("dzyj")},
                       {QStringLiteral("证件类型"), QStringLiteral("zjlx")},
                       {QStringLiteral("证件号码"), QStringLiteral("zjhm")}};
    p.printed = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("联系电话"),
                 QStringLiteral("加入日期"), QStringLiteral("会员卡类型")};
}

ReportRun memberListing(const ReportConditions& c) {
    ReportRun run = ListingRun(kListColumns, QStringLiteral("hyxx"), c);
    setPrintColumns(run.print);
    return run;
}

// These are the only comparison signs accepted. addCondition joins the operator's sign into the
// SQL text, so anything outside this list is refused before it gets there.
const QStringList kComparisons = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};

// Adds one condition; its description for the printout goes to `shown`.
Outcome addCondition(ReportConditions& c, QStringList& shown, const MemberQueryField& field,
                     const MemberCondition& condition) {
    const QString& column = field.column;
    // The value is trimmed once, so the bound value and the printed description both lack
    // surrounding spaces.
    const QString value = condition.value.trimmed();
    switch (field.kind) {
        case ConditionKind::Text:
        case ConditionKind::Choice:
            c.add(column + QStringLiteral("=?"), {value});
            shown << field.caption + QStringLiteral("：") + value;
            return Outcome::ok();
        case ConditionKind::Like:
            // The operator may write "%" for any digits; without it the whole number must match.
            c.add(column + QStringLiteral(" like ?"), {value});
            shown << field.caption + QStringLiteral("：") + value;
            return Outcome::ok();
        case ConditionKind::State:
            // Only the two words are accepted. The column stores 0 for 可用 and 1 for 不可用, so the
            // word is mapped before binding while the printout keeps the word.
            if (value != QStringLiteral("可用") && value != QStringLiteral("不可用"))
                return Outcome::invalid(field.caption + QStringLiteral("只能是可用或不可用！"));
            c.add(column + QStringLiteral("=?"),
                  {value == QStringLiteral("可用") ? QStringLiteral("0") : QStringLiteral("1")});
            shown << field.caption + QStringLiteral("：") + value;
            return Outcome::ok();
        case ConditionKind::Points:
        case ConditionKind::Amount: {
            if (!kComparisons.contains(condition.comparison))
                return Outcome::invalid(field.caption + QStringLiteral("的比较方式只能是 =、> 或 <！"));
            // A blank figure counts as 0.
            const std::optional<double> number = value.isEmpty() ? 0.0 : ParseNumber(value);
            // Amounts accept any number; points must be a whole number from 0 to 10000. For
            // example, 12.5 passes as an amount but fails as points (its floor is 12), and "abc"
            // fails both because ParseNumber gives nullopt.
            const bool whole = field.kind == ConditionKind::Amount ||
                               (number && *number == std::floor(*number) && *number >= 0 && *number <= 10000);
            if (!number || !whole) {
                return Outcome::invalid(field.kind == ConditionKind::Points
                                            ? field.caption + QStringLiteral("必须是0到10000之间的整数！")
                                            : field.caption + QStringLiteral("必须是数字！"));
            }
            // The checked sign goes into the text and the number is bound. For example, 累计消费 > 500
            // gives "hyje>?" with 500 bound, and shows 累计消费> followed by the formatted 500.
            c.add(column + condition.comparison + QStringLiteral("?"), {*number});
            shown << field.caption + condition.comparison + FormatNumber(*number);
            return Outcome::ok();
        }
        case ConditionKind::Period: {
            // A period that CheckPeriod refuses stops the whole query, with its message prefixed
            // by the field's caption.
            const Outcome period = CheckPeriod(condition.start, condition.end);
            if (!period) return Outcome::invalid(field.caption + QStringLiteral("：") + period.message());
            c.addPeriod(column, condition.start, condition.end);
            shown << field.caption + QStringLiteral("：") + DateText(condition.start) + QStringLiteral("至") +
                         DateText(condition.end);
            return Outcome::ok();
        }
    }
    // Reached only for a kind value outside the enum's named cases.
    return Outcome::invalid(QStringLiteral("未知的查询条件！"));
}

// column is the value each chart group is labelled with. groupBy is what the inner count groups
// by, which can be finer than the label.
struct ChartGrouping {
    QString column;
    QString groupBy;
};

// The level is counted per card type and level first: the card index is in
// that order, so the count walks the index without sorting, and the few
// pairs then add up per level.
ChartGrouping chartGrouping(MemberChartBy by) {
    switch (by) {
        case MemberChartBy::Level:
            return {QStringLiteral("kmc"), QStringLiteral("klxmc, kmc")};
        case MemberChartBy::BirthDate:
            return {QStringLiteral("csrq"), QStringLiteral("csrq")};
        case MemberChartBy::CardType:
            return {QStringLiteral("klxmc"), QStringLiteral("klxmc")};
        case MemberChartBy::Occupation:
            return {QStringLiteral("dwzy"), QStringLiteral("dwzy")};
    }
    // A value outside the enum falls back to the level grouping.
    return {QStringLiteral("kmc"), QStringLiteral("klxmc, kmc")};
}

}  // namespace

// The subtitle repeats the chosen filter texts, including an "all" entry when one was chosen.
ReportRun MemberList(const ReportFilters& f, const QString& cardName) {
    ReportConditions c;
    c.addChoice(QStringLiteral("klxmc"), f.cardType, kAllCardTypes);
    c.addChoice(QStringLiteral("kmc"), cardName, kAllCardNames);
    c.addText(QStringLiteral("hykh"), f.cardNo);
    c.addPeriod(QStringLiteral("jrrq"), f.start, f.end);
    ReportRun run = memberListing(c);
    run.print.ReportSubtitle = QStringLiteral("会员卡类型：") + f.cardType +
                               QStringLiteral("  会员卡名称：") + cardName + QStringLiteral("  加入时间：") +
                               DateText(f.start) + QStringLiteral("至") + DateText(f.end);
    return run;
}

// ok, when a pointer is given, reports whether the read succeeded. The names are taken from
// whatever rows came back, each one trimmed.
QStringList CardLevelNames(TDataModule5& db, bool* ok) {
    // Levels as the settings list them (written order), never "10" before "2".
    const SqlRows rows = db.OpenSQL(QStringLiteral("select kmc from zkk order by %1").arg(TableOrderColumn(db)));
    if (ok) *ok = rows.ok();
    QStringList names;
    for (const SqlRow row : rows) names.append(row.text(QStringLiteral("kmc")).trimmed());
    return names;
}

// Built once on first call. A MemberCondition's field is an index into this list, so inserting or
// moving an entry changes which column an index means and the order in which conditions are
// joined.
const QList<MemberQueryField>& MemberQueryFields() {
    static const QList<MemberQueryField> fields = {
        {QStringLiteral("会员卡号"), QStringLiteral("hykh"), ConditionKind::Text},
        {QStringLiteral("会员姓名"), QStringLiteral("hyxm"), ConditionKind::Text},
        {QStringLiteral("会员性别"), QStringLiteral("xb"), ConditionKind::Choice},
        {QStringLiteral("卡类型"), QStringLiteral("klxmc"), ConditionKind::Choice},
        {QStringLiteral("卡名称"), QStringLiteral("kmc"), ConditionKind::Choice},
        {QStringLiteral("会员积分"), QStringLiteral("hyjf"), ConditionKind::Points},
        {QStringLiteral("累计消费"), QStringLiteral("hyje"), ConditionKind::Amount},
        {QStringLiteral("卡内余额"), QStringLiteral("knje"), ConditionKind::Amount},
        {QStringLiteral("加入日期"), QStringLiteral("jrrq"), ConditionKind::Period},
        {QStringLiteral("出生日期"), QStringLiteral("csrq"), ConditionKind::Period},
        {QStringLiteral("联系电话"), QStringLiteral("yddh"), ConditionKind::Like},
        {QStringLiteral("会员状态"), QStringLiteral("zxzt"), ConditionKind::State},
        {QStringLiteral("联系地址"), QStringLiteral("lxdz"), ConditionKind::Text},
        {QStringLiteral("其他信息"), QStringLiteral("qtxx"), ConditionKind::Text},
        {QStringLiteral("证件类型"), QStringLiteral("zjlx"), ConditionKind::Text},
        {QStringLiteral("证件号码"), QStringLiteral("zjhm"), ConditionKind::Text},
        {QStringLiteral("单位职业"), QStringLiteral("dwzy"), ConditionKind::Text},
        {QStringLiteral("电子邮件"), QStringLiteral("dzyj"), ConditionKind::Text},
    };
    return fields;
}

AdvancedQuery AdvancedMemberQuery(const QList<MemberCondition>& conditions) {
    const QList<MemberQueryField>& fields = MemberQueryFields();
    // Copied so the caller's list stays as given. The stable sort below keeps two conditions on
    // the same field in their given order; for example, conditions on fields 5, 0, 5 join as 0, 5,
    // 5 with the two 5s unswapped.
    QList<MemberCondition> ordered = conditions;
    // The conditions join in the field list's order, whatever order they came in.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const MemberCondition& a, const MemberCondition& b) { return a.field < b.field; });
    ReportConditions c;
    QStringList shown;
    for (const MemberCondition& condition : ordered) {
        // A field index outside the list, or the first condition addCondition refuses, ends the
        // query with that outcome and an empty run, and the conditions already added are dropped
        // with it.
        if (condition.field < 0 || condition.field >= fields.size())
            return {Outcome::invalid(QStringLiteral("未知的查询条件！")), {}};
        const Outcome added = addCondition(c, shown, fields[condition.field], condition);
        if (!added) return {added, {}};
    }
    AdvancedQuery query;
    query.run = memberListing(c);
    // The printout names the conditions the list was made with.
    query.run.print.ReportSubtitle = QStringLiteral("高级查询：") + shown.join(QStringLiteral("  "));
    return query;
}

QString ChartByText(MemberChartBy by) {
    switch (by) {
        case MemberChartBy::Level:
            return QStringLiteral("按会员等级");
        case MemberChartBy::BirthDate:
            return QStringLiteral("按出生日期");
        case MemberChartBy::CardType:
            return QStringLiteral("按会员卡类型");
        case MemberChartBy::Occupation:
            return QStringLiteral("按职业单位");
    }
    return {};
}

std::optional<QList<ChartGroup>> MemberChartGroups(TDataModule5& db, MemberChartBy by) {
    // A missing value (NULL) and an empty one are the same "no value" group.
    const ChartGrouping g = chartGrouping(by);
    // The inner select counts members per groupBy, and the outer one adds those counts per label.
    // For Level, counts of (A, 金卡) 3 and (B, 金卡) 2 become one 金卡 group of 5, and groups come back
    // ordered by label.
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select sum(n) as sl, gy from (select count(*) as n, coalesce(%1,'') as gy"
                                  " from hyxx group by %2) g group by gy order by gy")
                       .arg(g.column, g.groupBy));
    // nullopt only on a failed read; a table with no members gives an empty list instead.
    if (!rows.ok()) return std::nullopt;
    QList<ChartGroup> groups;
    groups.reserve(rows.size());
    for (const SqlRow row : rows)
        groups.append({row.text(QStringLiteral("gy")), row.integer(QStringLiteral("sl"))});
    return groups;
}
