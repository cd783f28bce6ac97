#pragma once

#include <QDate>

#include "core/outcome.h"

class TDataModule5;

// Every usable card that has an expiry date before today becomes "不可用",
// stored-value and count cards first, then discount cards.
Outcome ExpireCards(TDataModule5& db, const QDate& today);
