#pragma once

#include <QString>

#include <optional>

#include "core/outcome.h"
#include "core/sql_rows.h"
#include "members/member_ops.h"

class TDataModule5;

// What the consumption page reads and writes: the member with its card, the
// member's sales and a sale's lines, the member list to browse and the notes.

// The member as the page shows it.
struct ConsumptionMember {
    QString hykh;
    QString hyxm;
    QString klx;    // "0" discount, "1" stored-value, "2" count card
    QString klxmc;  // card type name
    QString kmc;    // level or scheme name
    QString hyjf;   // points
    QString hyje;   // accumulated consumption
    QString knje;   // balance or uses left
    QString phones;  // mobile and fixed-line number, two blanks between them
    QString lxdz;
    QString dwzy;
    QString zjlx;
    QString zjhm;
    QString dzyj;
    QString qtxx;
    QString bzxx;
    QString kzt;  // state of the card row, empty when the member has none
    QString zkl;  // price factor of the member's level, empty when kmc names no level
    int saleCount = 0;

    bool usable() const { return kzt.trimmed() != QStringLiteral("不可用"); }
    // 卡内积分：, 卡内金额： or 卡内次数： by card kind, and what it shows.
    QString balanceCaption() const;
    QString balance() const;
};

// The member box of the sale entry (or of the count-card entry), filled from
// the member the page shows.
struct SaleEntryMember {
    QString hykh;
    QString hyxm;
    QString hyje;      // 累计金额
    QString cardKind;  // "0" discount card, "1" stored-value card, "2" count card
    QString level;     // 会员级别：
    QString firstCaption;
    QString firstFigure;  // points + "分", the card balance, or the uses left
    QString secondCaption;
    QString secondFigure;  // factor + "折", or the number of sales
    QString rate;          // the level's price factor, empty when the level is unknown
    QString levelName;     // stored-value cards: the level the card may move up from

    static SaleEntryMember from(const ConsumptionMember& m);
};

// How the search text is read: a whole number is a card number, anything
// else a name. Blanks around it do not count.
bool IsCardNumberText(const QString& text);

// The member with the card number, or nullopt when there is none. A failed
// read gives nullopt and the reason in error.
std::optional<ConsumptionMember> FindMemberByCard(TDataModule5& db, const QString& hykh, QString* error = nullptr);

// A search text that is no card number may be a phone number: digits, with
// blanks or '-' between them and a leading '+', 7 to 15 digits in all.
bool LooksLikePhoneNumber(const QString& text);

// Every member as the browse list shows them, by card number: hykh, hyxm,
// klxmc, kmc, yddh (mobile and fixed-line number), read a page at a time
// (also in the order of any of these columns) with the count of the whole
// list.
PagedRows BrowseMemberPages(TDataModule5& db, int pageRows = kMemberPageRows);
// The browse list of the members with exactly this name (blanks around it
// do not count). Several members may share a name: the cashier chooses.
SqlRows MembersNamed(TDataModule5& db, const QString& hyxm);
// The browse list of the members whose mobile number is this phone number,
// or when none has it, whose fixed-line number is. Blanks and '-' count
// neither in the stored numbers nor in the one typed.
SqlRows MembersWithPhone(TDataModule5& db, const QString& phone);

// The member's sales, oldest first: id, xfrq, xfje, sdjf, bz, czy and the
// payment parts.
SqlRows MemberSales(TDataModule5& db, const QString& hykh);

// The lines of one sale with their goods names: spid, spmc, dj, dzl, zhje,
// sl, hjje. A line whose goods left the catalogue is still listed.
SqlRows SaleLines(TDataModule5& db, const QString& saleId);

// Stores the member's notes (trimmed).
Outcome SaveMemberNotes(TDataModule5& db, const QString& hykh, const QString& notes);
