#pragma once

#include <QString>

#include "core/outcome.h"

class TDataModule5;

// The password checks before a card is reported lost and before a
// stored-value or count-card member is changed. Each answers ok, or the
// refusal "密码不正确！". A member without a card row has no password, so no
// password matches it.

// Card password before a loss report or its cancellation: the stored and the
// typed password are compared with surrounding blanks removed.
Outcome CheckCardLossPassword(TDataModule5& db, const QString& hykh, const QString& typed);

// Card password before a member is changed: compared exactly.
Outcome CheckMemberPassword(TDataModule5& db, const QString& hykh, const QString& typed);

// The administrator's operator password (stored hashed), in place of the
// card password before a member is changed.
Outcome CheckAdminPassword(TDataModule5& db, const QString& typed);
