#pragma once

#include <QString>
#include <QVariantList>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// Finding, reading and deleting members (hyxx with their cards and history).

// The members a search text finds, as the member list shows them: an empty
// text lists everyone; a whole number lists the cards whose number starts with
// it; any other text lists the members whose name starts with it. The text is
// trimmed first and taken literally (no wildcards).
SqlRows SearchMembers(TDataModule5& db, const QString& text);

// Rows read per page of a long member list: a few screenfuls.
inline constexpr int kMemberPageRows = 500;

// The same members read a page at a time, as the member list shows them: the
// first page now, the rest as the operator scrolls (also in the order of any
// column of the list) and the count and sums of the whole list.
PagedRows MemberPages(TDataModule5& db, const QString& text, int pageRows = kMemberPageRows);

// The member row of one card number (no row when it does not exist).
SqlRows LoadMember(TDataModule5& db, const QString& hykh);

// A condition "column starts with prefix" that keeps to the index on the
// column: a range on the prefix, plus a LIKE (escaped, so % _ \ match
// literally) where ASCII letters need their other letter case as well.
struct PrefixCondition {
    QString sql;
    QVariantList params;
};
PrefixCondition StartsWith(const QString& column, const QString& prefix);

// The first text that sorts after every text beginning with prefix (the
// prefix with its last character moved one code point up); empty when no
// such text exists.
QString PrefixUpperBound(const QString& prefix);

// Deletes the member with the card, its card row, payments, sales and sale
// lines and reminders, all or nothing. Commissions and gift exchanges of the
// member stay.
Outcome DeleteMember(TDataModule5& db, const QString& hykh);

// Whether the card of the member may be recharged: a usable stored-value or
// count card.
Outcome RechargeAllowed(TDataModule5& db, const QString& hykh);

// The seven values the member summary shows.
struct MemberSummary {
    QString hykh;
    QString hyxm;
    QString klxmc;
    QString kmc;
    QString knje;
    QString hyje;
    QString qtxx;

    static MemberSummary fromRow(const SqlRow& row);
};
