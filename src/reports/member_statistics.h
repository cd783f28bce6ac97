#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/outcome.h"
#include "reports/report_query.h"

class TDataModule5;

// The "all" entry of the card-name drop-down.
inline const QString kAllCardNames = QStringLiteral("所有名称");

// The member list of the statistics window: card type, card name (level or
// scheme), card number and a period of joining days.
ReportRun MemberList(const ReportFilters& filters, const QString& cardName);

// The trimmed level names of zkk, for the card-name drop-downs.
QStringList CardLevelNames(TDataModule5& db, bool* ok = nullptr);

// The member attributes the advanced query offers, in the order its
// conditions are joined. Only these columns ever enter its SQL text.
enum class ConditionKind { Text, Like, Choice, Points, Amount, Period, State };
struct MemberQueryField {
    QString caption;
    QString column;
    ConditionKind kind;
};
const QList<MemberQueryField>& MemberQueryFields();

// One checked condition: the field's index in MemberQueryFields, the text
// or drop-down value, the comparison ("=", ">" or "<") of a number and the
// two days of a period.
struct MemberCondition {
    int field = -1;
    QString value;
    QString comparison = QStringLiteral("=");
    QDate start;
    QDate end;
};

// The members meeting every checked condition, each value bound. Refused
// with the operator's message when a number, comparison, state or period
// cannot be used.
struct AdvancedQuery {
    Outcome outcome = Outcome::ok();
    ReportRun run;
};
AdvancedQuery AdvancedMemberQuery(const QList<MemberCondition>& conditions);

// The chart: the number of members per level, birth date, card type or
// occupation, all members counted.
enum class MemberChartBy { Level, BirthDate, CardType, Occupation };
QString ChartByText(MemberChartBy by);  // "按会员等级" …
struct ChartGroup {
    QString label;
    qint64 count = 0;
};
// Members without a value form one group with an empty label. nullopt when
// the read failed (db.lastError() tells why).
std::optional<QList<ChartGroup>> MemberChartGroups(TDataModule5& db, MemberChartBy by);
