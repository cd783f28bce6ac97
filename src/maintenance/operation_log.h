#pragma once

#include <QDate>

#include "core/sql_rows.h"

class TDataModule5;

// The lines of the operation log (sj, rznr) from the start of start to the
// midnight after end, oldest first.
SqlRows LoadOperationLog(TDataModule5& db, const QDate& start, const QDate& end);
