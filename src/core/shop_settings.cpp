/*
 * Reads and writes the shop's settings tables as the typed structures declared in shop_settings.h.
 * Each load fills a struct whose defaults stay wherever a table is empty. Loads pass an optional
 * Outcome through noteRead, so a window learns of the first failed read. Each save validates
 * first, then writes inside a Transaction and commits only when every statement succeeded.
 * Single-row tables go through writeSingleRow, which inserts into an empty table and otherwise
 * updates every row, while the rules in jf keep one default (mr=1), guarded by otherDefaultExists.
 */
#include "core/shop_settings.h"

#include <QDir>
#include <QUrl>

#include <cmath>

#include "core/data_module.h"
#include "core/formatting.h"

namespace {

// Keeps the first failed read for a caller that asks: a window must not show
// (and later save back) defaults in place of figures it could not read.
void noteRead(const SqlRows& rows, Outcome* read) {
    // Only the first failure is stored: once read holds an error, later failed reads leave it as
    // it is, and a null read is ignored.
    if (read && !rows.ok() && read->isOk()) *read = Outcome::readError(rows.error());
}

const QString kDefaultExists = QStringLiteral("已经存在默认积分，请先修改");

// Unlike the rate, zero passes here; a negative amount such as -5, or text that is not a number,
// gives the message.
std::optional<QString> checkThreshold(const QString& text) {
    const auto value = ParseNumber(text.trimmed());
    if (!value || *value < 0) return QStringLiteral("累计消费金额必须是不小于0的数字");
    return std::nullopt;
}

// True when a rule other than exceptId is marked default, so a rule that already is the default
// can keep that mark when it is modified.
bool otherDefaultExists(TDataModule5& db, qint64 exceptId) {
    return !db.OpenSQL(QStringLiteral("select id from jf where mr=1 and id<>?"), {exceptId}).isEmpty();
}


// The single-row tables: change the row, or create it when the table is empty.
bool writeSingleRow(TDataModule5& db, const QString& table, const QString& columns,
                    const QVariantList& values) {
    // A failed count writes nothing and returns false. values must hold one value per name in
    // columns, in that order: for srtx with "zt,srtx" the statement is "insert into srtx (zt,srtx)
    // values (?,?)" or "update srtx set zt=?,srtx=?".
    const SqlRows rows = db.OpenSQL(QStringLiteral("select count(*) from %1").arg(table));
    if (!rows.ok()) return false;
    const QStringList names = columns.split(QLatin1Char(','));
    if (rows.scalar().toInt() == 0) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        return db.RunSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, columns, marks.join(QLatin1Char(','))),
                         values);
    }
    // The update has no where clause, so every row of the table takes the values.
    QStringList sets;
    for (const QString& name : names) sets << name + QStringLiteral("=?");
    return db.RunSQL(QStringLiteral("update %1 set %2").arg(table, sets.join(QLatin1Char(','))), values);
}

}  // namespace

// Blank text gets its own message; otherwise 3 passes, while 0, 2.5 and text that is not a number
// fail the number check.
std::optional<QString> CheckRate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("积分不能为空");
    const auto value = ParseNumber(trimmed);
    if (!value || *value < 1 || *value != std::floor(*value))
        return QStringLiteral("消费多少元积一分必须是大于0的整数");
    return std::nullopt;
}

// A failed read returns false without inserting, so an unreadable table is not given a row; the
// insert fixes id 1 and the starting switches.
bool EnsureSettingsRow(TDataModule5& db) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select id from njfsz"));
    if (!rows.ok()) return false;
    if (!rows.isEmpty()) return true;
    return db.RunSQL(
        QStringLiteral("insert into njfsz (id,cxjfsz,ifspxfjf,lijf,qyjsrjf,jsrjf,sfyxxs,xssfct,yxxgxfje)"
                       " values (1,'0',1,0,0,0,1,1,1)"));
}

PointsSettings LoadPointsSettings(TDataModule5& db, Outcome* read) {
    PointsSettings s;
    // Should several rows carry mr=1, the lowest id gives the shown rate; with none the rate stays
    // empty.
    const SqlRows rule = db.OpenSQL(QStringLiteral("select jf from jf where mr=1 order by id"));
    noteRead(rule, read);
    if (!rule.isEmpty()) s.rate = FormatNumber(rule.first().number(QStringLiteral("jf")));
    const SqlRows threshold = db.OpenSQL(QStringLiteral("select jfje from jfje"));
    noteRead(threshold, read);
    // A missing threshold row shows as a formatted 0.
    s.threshold = FormatNumber(threshold.isEmpty() ? 0 : threshold.first().number(QStringLiteral("jfje")));
    const SqlRows options = db.OpenSQL(QStringLiteral("select * from njfsz order by id"));
    noteRead(options, read);
    if (!options.isEmpty()) {
        const SqlRow row = options.first();
        s.goodsPoints = row.flag(QStringLiteral("ifspxfjf"));
        // Both fields come from this one trimmed text: "1" gives mode 1 and false, "0" gives mode
        // 0 and true, a blank gives mode 0 and false.
        const QString mode = row.text(QStringLiteral("cxjfsz")).trimmed();
        s.storedValueMode = mode == QLatin1String("1") ? 1 : 0;
        s.storedValueEarnsAtSales = mode == QLatin1String("0");
        s.introducerPoints = row.flag(QStringLiteral("qyjsrjf"));
        s.introducerPointsValue = int(row.integer(QStringLiteral("jsrjf")));
    }
    return s;
}

Outcome SavePointsSettings(TDataModule5& db, const PointsSettings& input, const PointsSettings& loaded) {
    // Compared trimmed, so " 5" against a loaded "5" counts as unchanged and is neither checked
    // nor written.
    const bool rateChanged = input.rate.trimmed() != loaded.rate.trimmed();
    const bool thresholdChanged = input.threshold.trimmed() != loaded.threshold.trimmed();
    // Validation runs only with goods points on, matching the branch below, which alone writes the
    // rate, the threshold and the introducer values.
    if (input.goodsPoints) {
        if (rateChanged) {
            if (auto message = CheckRate(input.rate)) return Outcome::invalid(*message);
        }
        if (thresholdChanged) {
            if (auto message = checkThreshold(input.threshold)) return Outcome::invalid(*message);
        }
        if (input.introducerPointsValue < 0) return Outcome::invalid(QStringLiteral("介绍人积分不能小于0"));
    }

    Transaction tx(db);
    auto run = [&db](const QString& sql, const QVariantList& params = {}) { return db.RunSQL(sql, params); };
    // The settings row is ensured first so the updates below have a row to change; the
    // stored-value mode is written whether goods points are on or off.
    bool done = EnsureSettingsRow(db) &&
                run(QStringLiteral("update njfsz set cxjfsz=?"), {QString::number(input.storedValueMode)});
    if (done && input.goodsPoints) {
        if (rateChanged) {
            // Clearing the current default before inserting leaves exactly one mr=1 row while the
            // older rules stay in jf; ParseNumber has a value here because CheckRate accepted the
            // same trimmed text above.
            done = run(QStringLiteral("update jf set mr=0 where mr=1")) &&
                   run(QStringLiteral("insert into jf (jf,mr) values (?,1)"),
                       {*ParseNumber(input.rate.trimmed())});
        }
        if (done && thresholdChanged) {
            // checkThreshold accepted this text above. jfje is handled as a single row: insert
            // when empty, update otherwise.
            const double value = *ParseNumber(input.threshold.trimmed());
            done = db.OpenSQL(QStringLiteral("select jfje from jfje")).isEmpty()
                       ? run(QStringLiteral("insert into jfje (jfje) values (?)"), {value})
                       : run(QStringLiteral("update jfje set jfje=?"), {value});
        }
        // Runs even when neither figure changed, so the introducer switches are stored on every
        // save with goods points on.
        done = done && run(QStringLiteral("update njfsz set ifspxfjf=1,qyjsrjf=?,jsrjf=?"),
                           {input.introducerPoints, input.introducerPointsValue});
    } else if (done) {
        // With goods points off only the switch is cleared; the rate, threshold and introducer
        // columns keep what they hold.
        done = run(QStringLiteral("update njfsz set ifspxfjf=0"));
    }
    // commit is attempted only after every step succeeded; any failure reports db.lastError
    // instead.
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

SqlRows LoadPointsRules(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select id,jf,mr from jf order by mr desc,id"));
}

Outcome AddPointsRule(TDataModule5& db, const QString& rateText, bool isDefault) {
    // The default check comes before the rate check here, so while another default exists that
    // refusal is given even for an invalid rate.
    if (isDefault && otherDefaultExists(db, -1)) return Outcome::invalid(kDefaultExists);
    if (auto message = CheckRate(rateText)) return Outcome::invalid(*message);
    if (!db.RunSQL(QStringLiteral("insert into jf (jf,mr) values (?,?)"),
                   {*ParseNumber(rateText.trimmed()), isDefault}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

// A second default would leave the sale and the recharge guessing which rate
// applies, so making a rule the default is refused while another one is.
Outcome ModifyPointsRule(TDataModule5& db, qint64 id, const QString& rateText, bool isDefault) {
    if (auto message = CheckRate(rateText)) return Outcome::invalid(*message);
    // Excluding id itself lets the current default be saved again with a new rate without being
    // refused.
    if (isDefault && otherDefaultExists(db, id)) return Outcome::invalid(kDefaultExists);
    if (!db.RunSQL(QStringLiteral("update jf set jf=?,mr=? where id=?"),
                   {*ParseNumber(rateText.trimmed()), isDefault, id}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome DeletePointsRule(TDataModule5& db, qint64 id) {
    if (!db.RunSQL(QStringLiteral("delete from jf where id=?"), {id}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

ReminderSettings LoadReminderSettings(TDataModule5& db, Outcome* read) {
    ReminderSettings s;
    const SqlRows birthday = db.OpenSQL(QStringLiteral("select zt,srtx from srtx"));
    noteRead(birthday, read);
    // The reminder counts as on only when zt trims to "1"; otherwise birthdayDays stays 0 whatever
    // srtx holds.
    if (!birthday.isEmpty() && birthday.first().text(QStringLiteral("zt")).trimmed() == QLatin1String("1")) {
        s.birthdayOn = true;
        s.birthdayDays = int(birthday.first().integer(QStringLiteral("srtx")));
    }
    const SqlRows daily = db.OpenSQL(QStringLiteral("select mrtx from mrtx"));
    noteRead(daily, read);
    // A missing row, or any value but "1", leaves the window off.
    s.dailyWindow =
        !daily.isEmpty() && daily.first().text(QStringLiteral("mrtx")).trimmed() == QLatin1String("1");
    return s;
}

Outcome SaveReminderSettings(TDataModule5& db, const ReminderSettings& s) {
    // Days are range-checked only when the reminder is on; switching it off stores 0 whatever
    // number was typed.
    if (s.birthdayOn && (s.birthdayDays < 0 || s.birthdayDays > 10000))
        return Outcome::invalid(QStringLiteral("生日提前天数必须在0到10000之间"));
    Transaction tx(db);
    bool done;
    if (s.birthdayOn) {
        // 0 gives the on-the-day text; 3, for example, gives the lead-time text with 3 filled in,
        // written to every tx row with txfs 5.
        const QString when = s.birthdayDays == 0 ? QStringLiteral("生日当天")
                                                 : QStringLiteral("生日前%1天").arg(s.birthdayDays);
        done = writeSingleRow(db, QStringLiteral("srtx"), QStringLiteral("zt,srtx"),
                              {QStringLiteral("1"), s.birthdayDays}) &&
               db.RunSQL(QStringLiteral("update tx set txsjmc=? where txfs=5"), {when});
    } else {
        // Switching off leaves the tx texts as they were.
        done =
            writeSingleRow(db, QStringLiteral("srtx"), QStringLiteral("zt,srtx"), {QStringLiteral("0"), 0});
    }
    done =
        done && writeSingleRow(db, QStringLiteral("mrtx"), QStringLiteral("mrtx"), {s.dailyWindow ? 1 : 0});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome SaveDailyReminderWindow(TDataModule5& db, bool show) {
    Transaction tx(db);
    // Writes mrtx alone in its own transaction, leaving srtx and tx untouched.
    if (!writeSingleRow(db, QStringLiteral("mrtx"), QStringLiteral("mrtx"), {show ? 1 : 0}) || !tx.commit())
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

SaleOptions LoadSaleOptions(TDataModule5& db, Outcome* read) {
    SaleOptions o;
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select xssfct,lijf,sfyxxs,yxxgxfje from njfsz order by id"));
    noteRead(rows, read);
    if (rows.isEmpty()) return o;
    const SqlRow row = rows.first();
    o.showPayment = row.flag(QStringLiteral("xssfct"));
    o.carryRemainder = row.flag(QStringLiteral("lijf"));
    o.sellWithoutStock = row.flag(QStringLiteral("sfyxxs"));
    o.changeAmount = row.flag(QStringLiteral("yxxgxfje"));
    return o;
}

Outcome SaveSaleOptions(TDataModule5& db, const SaleOptions& o) {
    Transaction tx(db);
    // The settings row is ensured first, so on a fresh database the update has the id 1 row to
    // change.
    const bool done = EnsureSettingsRow(db) &&
                      db.RunSQL(QStringLiteral("update njfsz set xssfct=?,lijf=?,sfyxxs=?,yxxgxfje=?"),
                                {o.showPayment, o.carryRemainder, o.sellWithoutStock, o.changeAmount});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

SmsAccount LoadSmsAccount(TDataModule5& db, Outcome* read) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select username,userpas,ywdm,wgdz from sms_pz"));
    noteRead(rows, read);
    // Without a row the account comes back with every field empty.
    if (rows.isEmpty()) return {};
    const SqlRow row = rows.first();
    return {row.text(QStringLiteral("username")).trimmed(), row.text(QStringLiteral("userpas")).trimmed(),
            row.text(QStringLiteral("ywdm")).trimmed(), row.text(QStringLiteral("wgdz")).trimmed()};
}

std::optional<QString> CheckGatewayAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        return QStringLiteral("网关地址应为 http://主机[:端口] 或 https://主机[:端口]");
    return std::nullopt;
}

Outcome SaveSmsAccount(TDataModule5& db, const SmsAccount& a) {
    QString gateway = a.gateway.trimmed();
    if (!gateway.isEmpty()) {
        if (auto message = CheckGatewayAddress(gateway)) return Outcome::invalid(*message);
        while (gateway.endsWith(QLatin1Char('/'))) gateway.chop(1);
    }
    Transaction tx(db);
    // All four fields are stored trimmed, the password included.
    const bool done = writeSingleRow(db, QStringLiteral("sms_pz"), QStringLiteral("username,userpas,ywdm,wgdz"),
                                     {a.user.trimmed(), a.password.trimmed(), a.businessCode.trimmed(), gateway});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

AutoBackupSettings LoadAutoBackupSettings(TDataModule5& db, Outcome* read) {
    AutoBackupSettings s;
    const SqlRows rows = db.OpenSQL(QStringLiteral("select qy,ml,dl,tc,rb,zb,yb,zj from zdbf"));
    noteRead(rows, read);
    // Without a row the struct's defaults stand: on, at first login and at closing, 7, 4 and 12
    // copies, no till.
    if (rows.isEmpty()) return s;
    const SqlRow row = rows.first();
    s.enabled = row.flag(QStringLiteral("qy"));
    s.folder = row.text(QStringLiteral("ml")).trimmed();
    s.atFirstLogin = row.flag(QStringLiteral("dl"));
    s.atClosing = row.flag(QStringLiteral("tc"));
    s.keepDaily = int(row.integer(QStringLiteral("rb")));
    s.keepWeekly = int(row.integer(QStringLiteral("zb")));
    s.keepMonthly = int(row.integer(QStringLiteral("yb")));
    s.till = row.text(QStringLiteral("zj")).trimmed();
    return s;
}

Outcome SaveAutoBackupSettings(TDataModule5& db, const AutoBackupSettings& s) {
    // The checks run in this order and the first that fails gives the message.
    if (s.keepDaily < 1 || s.keepWeekly < 0 || s.keepMonthly < 0)
        return Outcome::invalid(QStringLiteral("至少要保留1份每日备份"));
    if (s.enabled && !s.atFirstLogin && !s.atClosing)
        return Outcome::invalid(QStringLiteral("请选择什么时候自动备份"));
    // A folder relative to wherever the program was started from would move with it.
    if (!s.folder.trimmed().isEmpty() && QDir::isRelativePath(s.folder.trimmed()))
        return Outcome::invalid(QStringLiteral("请填写备份文件夹的完整路径"));
    Transaction tx(db);
    // zj is not among the written columns, so a claimed till stays claimed across saves.
    const bool done = writeSingleRow(db, QStringLiteral("zdbf"), QStringLiteral("qy,ml,dl,tc,rb,zb,yb"),
                                     {s.enabled ? 1 : 0, s.folder.trimmed(), s.atFirstLogin ? 1 : 0,
                                      s.atClosing ? 1 : 0, s.keepDaily, s.keepWeekly, s.keepMonthly});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

bool ClaimAutoBackupTill(TDataModule5& db, const QString& host, bool force) {
    // One statement: two tills starting together cannot both take it.
    const bool done = force ? db.RunSQL(QStringLiteral("update zdbf set zj=?"), {host})
                            : db.RunSQL(QStringLiteral("update zdbf set zj=? where coalesce(zj,'')=''"), {host});
    // Reading back decides the result: a till that lost the race finds the other host in zj and
    // gets false, and a forced claim is confirmed the same way.
    return done && LoadAutoBackupSettings(db).till == host;
}

QDate NoteProgramUse(TDataModule5& db, const QDate& today) {
    // syrq is the latest day of use, qrq the one before it.
    const SqlRows rows = db.OpenSQL(QStringLiteral("select syrq,qrq from zdbf"));
    // Without a zdbf row nothing is recorded and a null date comes back.
    if (rows.isEmpty()) return {};
    const auto day = [&rows](const char* column) {
        return QDate::fromString(rows.first().text(QLatin1String(column)).trimmed(), Qt::ISODate);
    };
    const QDate latest = day("syrq");
    // Already noted today, or the stored day is later: nothing is written and the day before is
    // returned, e.g. syrq day 10, qrq day 8, today day 10 gives day 8.
    if (latest.isValid() && latest >= today) return day("qrq");
    // A new day moves syrq into qrq: with syrq day 10 and today day 12 it writes syrq 12 and qrq
    // 10 and returns day 10, and a later call on day 12 takes the branch above and still returns
    // day 10.
    db.RunSQL(QStringLiteral("update zdbf set syrq=?,qrq=?"), {DateText(today), latest.isValid() ? DateText(latest) : QString()});
    return latest;
}
