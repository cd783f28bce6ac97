#pragma once

#include <QDateTime>
#include <QString>

#include "members/member_add.h"

// A member as the modify dialog shows it.
struct MemberForEdit {
    QString cardNo;
    CardKind kind = CardKind::Discount;
    MemberDetails details;
    CardFields card;
    QString schemeName;  // stored-value and count cards
    double balance = 0;  // knje: money or uses left
    // The card fields as read: a save writes only the figures the operator
    // changed, and refuses when one of those was changed meanwhile elsewhere.
    CardFields loaded;
};

// Reads the member, its card row and its scheme.
Outcome LoadMemberForEdit(TDataModule5& db, const QString& hykh, MemberForEdit& member);

// Stores the changes to the member and its card row, all or nothing. The card
// number, type, scheme and balance are never changed here. Points, level and
// state are written only when the operator changed them; such a change is
// refused when another till changed the same figure since it was loaded.
Outcome SaveMemberChanges(TDataModule5& db, const MemberForEdit& member, const QString& operatorName,
                          const QDateTime& now);
