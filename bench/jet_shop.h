#pragma once

#include <QString>

#include "core/outcome.h"

// Writes a generated Member.dat again as the old program kept it: a Jet 4
// file with the old program's tables and columns only, in its forms (Jet
// dates, yes/no columns, money as currency, operator passwords in plain
// text). Rows are copied table by table in their order, streamed, so the
// import can be tried on the same shop and its result compared table by
// table with the database generated directly.
Outcome WriteJetShop(const QString& memberDat, const QString& jetFile);
