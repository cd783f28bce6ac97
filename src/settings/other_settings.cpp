#include "settings/other_settings.h"

#include "app/data_module.h"
#include "app/formatting.h"
#include "points/points_rules.h"

namespace {

// The single-row tables: change the row, or create it when the table is empty.
bool writeSingleRow(TDataModule5& db, const QString& table, const QString& columns,
                    const QVariantList& values) {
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
    QStringList sets;
    for (const QString& name : names) sets << name + QStringLiteral("=?");
    return db.RunSQL(QStringLiteral("update %1 set %2").arg(table, sets.join(QLatin1Char(','))), values);
}

}  // namespace

ReminderSettings LoadReminderSettings(TDataModule5& db) {
    ReminderSettings s;
    const SqlRows birthday = db.OpenSQL(QStringLiteral("select zt,srtx from srtx"));
    if (!birthday.isEmpty() && birthday.first().text(QStringLiteral("zt")).trimmed() == QLatin1String("1")) {
        s.birthdayOn = true;
        s.birthdayDays = int(birthday.first().integer(QStringLiteral("srtx")));
    }
    const SqlRows daily = db.OpenSQL(QStringLiteral("select mrtx from mrtx"));
    s.dailyWindow =
        !daily.isEmpty() && daily.first().text(QStringLiteral("mrtx")).trimmed() == QLatin1String("1");
    return s;
}

Outcome SaveReminderSettings(TDataModule5& db, const ReminderSettings& s) {
    if (s.birthdayOn && (s.birthdayDays < 0 || s.birthdayDays > 10000))
        return Outcome::invalid(QStringLiteral("生日提前天数必须在0到10000之间"));
    Transaction tx(db);
    bool done;
    if (s.birthdayOn) {
        const QString when = s.birthdayDays == 0 ? QStringLiteral("生日当天")
                                                 : QStringLiteral("生日前%1天").arg(s.birthdayDays);
        done = writeSingleRow(db, QStringLiteral("srtx"), QStringLiteral("zt,srtx"),
                              {QStringLiteral("1"), s.birthdayDays}) &&
               db.RunSQL(QStringLiteral("update tx set txsjmc=? where txfs=5"), {when});
    } else {
        done =
            writeSingleRow(db, QStringLiteral("srtx"), QStringLiteral("zt,srtx"), {QStringLiteral("0"), 0});
    }
    done =
        done && writeSingleRow(db, QStringLiteral("mrtx"), QStringLiteral("mrtx"), {s.dailyWindow ? 1 : 0});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

SaleOptions LoadSaleOptions(TDataModule5& db) {
    SaleOptions o;
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select xssfct,lijf,sfyxxs,yxxgxfje from njfsz order by id"));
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
    const bool done = EnsureSettingsRow(db) &&
                      db.RunSQL(QStringLiteral("update njfsz set xssfct=?,lijf=?,sfyxxs=?,yxxgxfje=?"),
                                {o.showPayment, o.carryRemainder, o.sellWithoutStock, o.changeAmount});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

SmsAccount LoadSmsAccount(TDataModule5& db) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select username,userpas,ywdm from sms_pz"));
    if (rows.isEmpty()) return {};
    const SqlRow row = rows.first();
    return {row.text(QStringLiteral("username")).trimmed(), row.text(QStringLiteral("userpas")).trimmed(),
            row.text(QStringLiteral("ywdm")).trimmed()};
}

Outcome SaveSmsAccount(TDataModule5& db, const SmsAccount& a) {
    Transaction tx(db);
    const bool done = writeSingleRow(db, QStringLiteral("sms_pz"), QStringLiteral("username,userpas,ywdm"),
                                     {a.user.trimmed(), a.password.trimmed(), a.businessCode.trimmed()});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome ClearData(TDataModule5& db, const ClearOptions& o) {
    if ((o.sales && (!o.salesFrom.isValid() || !o.salesTo.isValid())) ||
        (o.exchanges && (!o.exchangesFrom.isValid() || !o.exchangesTo.isValid())))
        return Outcome::invalid(QStringLiteral("请输入正确的日期"));
    Transaction tx(db);
    bool done = true;
    auto run = [&](const QString& sql, const QVariantList& params = {}) {
        done = done && db.RunSQL(sql, params);
    };
    if (o.goods) run(QStringLiteral("delete from sp"));
    if (o.exchangeGoods) run(QStringLiteral("delete from dhsp"));
    if (o.points) {
        // Points and accumulated amounts only: a stored-value card keeps its balance.
        run(QStringLiteral("update hyxx set hyjf=0,hyje=0"));
        run(QStringLiteral("update hyzkk set jf=0,ljje=0"));
        run(QStringLiteral("update hyczk set ljje=0"));
    }
    if (o.sales) {
        const QVariantList period{PeriodStart(o.salesFrom), PeriodEnd(o.salesTo)};
        run(QStringLiteral(
                "delete from xfsp where xfid in (select trim(id) from xfxx where xfrq>=? and xfrq<=?)"),
            period);
        run(QStringLiteral("delete from xfxx where xfrq>=? and xfrq<=?"), period);
    }
    if (o.exchanges)
        run(QStringLiteral("delete from dhspjl where dhrq>=? and dhrq<=?"),
            {PeriodStart(o.exchangesFrom), PeriodEnd(o.exchangesTo)});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
