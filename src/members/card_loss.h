#pragma once

#include <QDate>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

// Reporting a member card lost and taking the report back. The card row's
// state (kzt) and the member's state (zxzt) always change together, so the
// member list, the recharge test and the next loss report all see the same
// state.
enum class CardLossAction { Report, Cancel };

// Whether the action applies to the card now: a lost card cannot be reported
// lost again ("此卡已经挂失"), a usable one has no report to take back
// ("此卡已经是可用状态"), and taking back the report never makes a card usable
// whose expiry date has passed.
Outcome CardLossAllowed(TDataModule5& db, const QString& hykh, CardLossAction action,
                        const QDate& today = QDate::currentDate());

// Marks the card unusable (Report) or usable again (Cancel), card row and
// member row in one transaction. Checks the state again first.
Outcome ApplyCardLoss(TDataModule5& db, const QString& hykh, CardLossAction action,
                      const QDate& today = QDate::currentDate());
