/*
 * Sets each usable card that has its expiry flag on and a date before today to 不可用, in both card
 * tables inside one transaction.
 */
#include "members/card_expiry.h"

#include "core/data_module.h"
#include "core/formatting.h"

Outcome ExpireCards(TDataModule5& db, const QDate& today) {
    const QString day = DateText(today);
    Transaction tx(db);
    for (const char* table : {"hyczk", "hyzkk"}) {
        // jzrq holds the date as entered (yyyy-MM-dd); an empty one never expires.
        const QString sql = QStringLiteral(
                                "update %1 set kzt='不可用' where kzt='可用' and jzzt=1 and jzrq<>'' and ?>jzrq")
                                .arg(QLatin1String(table));
        // A failure in either table returns before the commit.
        if (!db.RunSQL(sql, {day})) return Outcome::dbError(db.lastError());
    }
    if (!tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
