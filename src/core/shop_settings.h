#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "core/outcome.h"
#include "core/printer_settings.h"
#include "core/sql_rows.h"

class TDataModule5;

// The shop's settings as typed values. Every operation and window reads and
// writes them here; nothing else queries the settings tables (njfsz, jf,
// jfje, srtx, mrtx, sms_pz) or printer.ini.

// What the points settings page shows: the default rate, the threshold and
// the points switches of njfsz.
struct PointsSettings {
    QString rate;                   // yuan per point of the default rule; empty when there is none
    QString threshold;              // accumulated amount after which points start
    bool goodsPoints = true;        // ifspxfjf
    int storedValueMode = 0;        // cxjfsz: 0 points at sales, 1 points at recharge
    // cxjfsz exactly "0". A blank or missing setting (a file adopted from
    // the old program) earns at neither: the page shows it as mode 0 until
    // it is saved.
    bool storedValueEarnsAtSales = false;
    bool introducerPoints = false;  // qyjsrjf
    int introducerPointsValue = 0;  // jsrjf
};

PointsSettings LoadPointsSettings(TDataModule5& db, Outcome* read = nullptr);

// Stores the page. The rate and the threshold are written only when they
// differ from what was loaded; a new rate becomes the one default rule and the
// old rules stay as further choices. With goods points switched off only the
// switch and the stored-value mode are written.
Outcome SavePointsSettings(TDataModule5& db, const PointsSettings& input, const PointsSettings& loaded);

// A sale divides by the rate: it must be a positive whole number. The message
// when it is not, or nullopt.
std::optional<QString> CheckRate(const QString& text);

// The rules of the rates dialog: id, jf, mr.
SqlRows LoadPointsRules(TDataModule5& db);
// A new rule; refused while another rule is the default and this one would be too.
Outcome AddPointsRule(TDataModule5& db, const QString& rateText, bool isDefault);
Outcome ModifyPointsRule(TDataModule5& db, qint64 id, const QString& rateText, bool isDefault);
Outcome DeletePointsRule(TDataModule5& db, qint64 id);

// njfsz holds one row (id 1); the settings windows create it when it is missing.
bool EnsureSettingsRow(TDataModule5& db);

// Birthday reminder (srtx) and the daily reminder window at start-up (mrtx).
struct ReminderSettings {
    bool birthdayOn = false;
    int birthdayDays = 0;  // days before the birthday, 0 on the day
    bool dailyWindow = false;
};
// The loads below fall back to the defaults where a read fails; a window that
// shows the figures passes read to learn of the failure (a read error).
ReminderSettings LoadReminderSettings(TDataModule5& db, Outcome* read = nullptr);
// Switching the birthday reminder on also renames the 提醒时间 of every
// birthday reminder (tx.txfs 5) to the new lead time.
Outcome SaveReminderSettings(TDataModule5& db, const ReminderSettings& settings);
// The daily window's own box switches only mrtx.
Outcome SaveDailyReminderWindow(TDataModule5& db, bool show);

// The four options the sale reads (njfsz). Without a settings row all are on.
struct SaleOptions {
    bool showPayment = true;       // xssfct 收费确定时显示收费找零窗体
    bool carryRemainder = true;    // lijf 消费时积分剩余金额累计到下次积分
    bool sellWithoutStock = true;  // sfyxxs 商品库存为零时允许销售
    bool changeAmount = true;      // yxxgxfje 会员增加消费时允许修改消费金额
};
SaleOptions LoadSaleOptions(TDataModule5& db, Outcome* read = nullptr);
Outcome SaveSaleOptions(TDataModule5& db, const SaleOptions& options);

// The SMS gateway account (sms_pz) and where the gateway is.
struct SmsAccount {
    QString user;
    QString password;
    QString businessCode;
    QString gateway;  // scheme, host and port, e.g. http://sms.example.com:8080; empty until set
};
SmsAccount LoadSmsAccount(TDataModule5& db, Outcome* read = nullptr);
// Refuses a gateway address that is not http:// or https:// with a host
// (and at most a port); stores it without a trailing "/".
Outcome SaveSmsAccount(TDataModule5& db, const SmsAccount& account);
// The message for an unusable gateway address, or nullopt.
std::optional<QString> CheckGatewayAddress(const QString& address);

// Automatic backups (zdbf). A new or upgraded database has them on, at the
// first login of a day and at closing.
struct AutoBackupSettings {
    bool enabled = true;
    QString folder;  // empty: the folder BACKUP beside Member.dat
    bool atFirstLogin = true;
    bool atClosing = true;
    int keepDaily = 7;
    int keepWeekly = 4;
    int keepMonthly = 12;
    QString till;  // on a server: the till (host name) that makes them; empty until one does
};
AutoBackupSettings LoadAutoBackupSettings(TDataModule5& db, Outcome* read = nullptr);
// Refuses keeping fewer than one daily copy, or no moment to back up at
// while the backups are on. The till is left as it is.
Outcome SaveAutoBackupSettings(TDataModule5& db, const AutoBackupSettings& settings);
// On a server: makes host the till that backs up (the first till to ask
// when none is named yet, or any till when force is set). True when host is
// that till afterwards.
bool ClaimAutoBackupTill(TDataModule5& db, const QString& host, bool force = false);
// Notes that the program is used on today's date and returns the date it
// was used before (null the first time): a day of use should have a backup.
QDate NoteProgramUse(TDataModule5& db, const QDate& today);
