#pragma once

#include <QDate>
#include <QString>

#include "core/outcome.h"

class TDataModule5;

// What 清除数据库设置 removes. Periods include their whole end day.
struct ClearOptions {
    bool sales = false;
    QDate salesFrom, salesTo;
    bool exchanges = false;
    QDate exchangesFrom, exchangesTo;
    bool points = false;  // points and accumulated amounts, never card balances
    bool goods = false;
    bool exchangeGoods = false;
};
Outcome ClearData(TDataModule5& db, const ClearOptions& options);
