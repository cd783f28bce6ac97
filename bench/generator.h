#pragma once

#include <QDate>
#include <QString>

#include "core/outcome.h"

// What a generated shop looks like: how many members joined and how many
// sales were rung up over how many years, ending on lastDay ("today" of the
// generated shop). The same options and seed give the same file.
struct GeneratorOptions {
    int members = 100000;
    int sales = 1000000;
    int years = 5;
    quint64 seed = 20111228;
    QDate lastDay;  // invalid: today
};

// Rows written, for the report of the generator.
struct GeneratorCounts {
    qint64 members = 0;
    qint64 discountCards = 0;
    qint64 storedValueCards = 0;
    qint64 countCards = 0;
    qint64 sales = 0;
    qint64 saleLines = 0;
    qint64 commissions = 0;
    qint64 payments = 0;  // opening payments and recharges
    qint64 reminders = 0;
    qint64 exchanges = 0;
    qint64 goods = 0;
};

// Writes dir/Member.dat: a new database made by the program's own schema
// code, filled with members, cards, goods, sales and the rest in one
// transaction. An existing Member.dat is refused unless overwrite is set;
// the file appears only once it is complete.
Outcome GenerateDatabase(const QString& dir, const GeneratorOptions& options, bool overwrite,
                         GeneratorCounts* counts = nullptr);
