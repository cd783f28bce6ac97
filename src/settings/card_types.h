#pragma once

#include <QString>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// Discount levels (zkk) of discount cards and card schemes (czk) of
// stored-value and count cards: the reference data a member's card points to.

// A level as typed in its dialog.
struct DiscountLevel {
    QString id;   // 编号
    QString kmc;  // 等级名称
    QString zkl;  // 折扣率, 0.8 = 80 %
    QString sx;   // 积分区间(起)
    QString xx;   // 积分区间(止)
};

SqlRows LoadDiscountLevels(TDataModule5& db);
// Checks (duplicate number first, then the empty fields) and inserts.
Outcome AddDiscountLevel(TDataModule5& db, const DiscountLevel& level);
// Writes the five fields back to the level loaded with number originalId.
Outcome UpdateDiscountLevel(TDataModule5& db, const QString& originalId, const DiscountLevel& level);
Outcome DeleteDiscountLevel(TDataModule5& db, const QString& id);
// Members whose card is on the level (by its number or, for the member row, its name).
int MembersUsingLevel(TDataModule5& db, const QString& id);

enum class SchemeKind { Deposit = 1, CashBack = 2, CountCard = 3 };

// "存款优惠", "消费金额转现金", "计次卡".
QString SchemeKindText(SchemeKind kind);
// The kind of a stored yhzl text (compared trimmed); nullopt-like 0 when unknown.
int SchemeKindOf(const QString& yhzl);

// A scheme as its dialog shows it. A deposit bonus is entered as the amount
// credited for a deposit of 100 (120 for yhl 1.2).
struct CardScheme {
    QString id;   // 编号, up to 6 characters
    QString kmc;  // 优惠名称, up to 10 characters
    SchemeKind kind = SchemeKind::Deposit;
    QString credit;  // kind 1: credited per 100 paid
    QString ljxf;    // kind 2: 累计消费; kind 3: 交费
    QString zhje;    // kind 2: 转换现金; kind 3: uses per ljxf
};

// Schemes with the derived column shuoming (优惠说明) appended.
SqlRows LoadCardSchemes(TDataModule5& db);
// The 优惠说明 text of a scheme row.
QString SchemeDescription(const QString& yhzl, const QVariant& yhl, const QVariant& ljxf,
                          const QVariant& zhje);
// The dialog's view of a stored scheme row.
CardScheme SchemeFromRow(const SqlRow& row);

// Checks (empty number, empty name, duplicate, then the values a sale or a
// recharge divides by) and inserts.
Outcome AddCardScheme(TDataModule5& db, const CardScheme& scheme);
// Writes the scheme back to the row loaded with number originalId; its kind
// stays. The values are checked as when adding.
Outcome UpdateCardScheme(TDataModule5& db, const QString& originalId, const CardScheme& scheme);
Outcome DeleteCardScheme(TDataModule5& db, const QString& id);
int MembersUsingScheme(TDataModule5& db, const QString& id);
