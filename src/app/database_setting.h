#pragma once

#include <QString>

#include "core/outcome.h"

// The settings file beside Member.dat that points a till at a shared server:
//   [database]
//   url=postgresql://kasse@server:5432/shop?sslmode=require
QString DatabaseSettingsFileName();

// The server this till works on: the --database option, else url= in the
// [database] group of xinglan.ini in the data folder, else none (*url empty:
// the Member.dat file of the data folder). A password written in xinglan.ini
// is refused: it would lie there in plain text; libpq takes it from
// ~/.pgpass or PGPASSWORD instead.
Outcome ChooseServer(const QString& optionUrl, const QString& dataDir, QString* url);
