#pragma once

#include <QDate>
#include <QString>

#include "app/outcome.h"

class TDataModule5;

// Birthday reminder (srtx) and the daily reminder window at start-up (mrtx).
struct ReminderSettings {
    bool birthdayOn = false;
    int birthdayDays = 0;  // days before the birthday, 0 on the day
    bool dailyWindow = false;
};
ReminderSettings LoadReminderSettings(TDataModule5& db);
// Switching the birthday reminder on also renames the 提醒时间 of every
// birthday reminder (tx.txfs 5) to the new lead time.
Outcome SaveReminderSettings(TDataModule5& db, const ReminderSettings& settings);

// The four options the sale reads (njfsz). Without a settings row all are on.
struct SaleOptions {
    bool showPayment = true;       // xssfct 收费确定时显示收费找零窗体
    bool carryRemainder = true;    // lijf 消费时积分剩余金额累计到下次积分
    bool sellWithoutStock = true;  // sfyxxs 商品库存为零时允许销售
    bool changeAmount = true;      // yxxgxfje 会员增加消费时允许修改消费金额
};
SaleOptions LoadSaleOptions(TDataModule5& db);
Outcome SaveSaleOptions(TDataModule5& db, const SaleOptions& options);

// The SMS gateway account (sms_pz).
struct SmsAccount {
    QString user;
    QString password;
    QString businessCode;
};
SmsAccount LoadSmsAccount(TDataModule5& db);
Outcome SaveSmsAccount(TDataModule5& db, const SmsAccount& account);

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
