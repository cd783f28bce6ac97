#pragma once

#include "core/outcome.h"
#include "db/schema.h"

class TDataModule5;

// Brings the open database up to the current layout. Summing years of sales
// into the report tables takes seconds on a large shop, so the work runs on a
// connection of its own off the window's thread while a small window names
// each step with a bar; the window stays painted and the program answers.
// Returns what the upgrade returned; db is left open on the upgraded data.
// `shown`, when given, hears each step on the window's thread as it is shown.
Outcome UpgradeShowingProgress(TDataModule5& db, const UpgradeProgress& shown = {});
