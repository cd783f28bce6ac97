#include "db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtDebug>

#include <functional>

#include "core/data_location.h"
#include "core/data_module.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "db/day_sums.h"

namespace {

// Column kinds: text → TEXT, number and money → REAL, yes/no → INTEGER 0/1,
// counter → INTEGER PRIMARY KEY AUTOINCREMENT, image → BLOB, date → TEXT
// "yyyy-MM-dd", date/time → TEXT "yyyy-MM-dd HH:mm:ss".
const char* const kTables[] = {
    // Members and their cards.
    "create table hyxx (id integer primary key autoincrement, hykh text not null, hyxm text, xmjm text,"
    " xb text, csrq text, dwzy text, yddh text, gddh text, dzyj text, zjlx text, zjhm text, lxdz text,"
    " qtxx text, klx text, klxmc text, kmc text, hyjf real default 0, hyje real default 0, knje real,"
    " syje real default 0, zxzt text default '0', bzxx text, bz text, jrrq text, idkh text, gly text,"
    " fdid text, fid text, photo blob)",
    "create table hyczk (hykh text not null, kid text, kzt text default '可用', khrq text, mm text,"
    " dqje real default 0, ljje real default 0, zhlj real default 0, bz text, jzzt integer default 0,"
    " jzrq text, zdsj text default '0', fdid text)",
    "create table hyzkk (hykh text not null, kid text, kzt text default '可用', khrq text, jf real default 0,"
    " ljje real default 0, bz text, jzzt integer default 0, jzrq text, zdsj text default '0', fdid text)",
    "create table czk (id varchar(6) not null, kmc varchar(10), yhzl varchar(12), yhzlid integer,"
    " yhl varchar(4), ljxf real, zhje real, yetx real)",
    "create table zkk (id text not null, kmc text, zkl real, sx real, xx real)",
    "create table hyjf (hykh text not null, jfrq text, jfje real, yhje real, sjjf real, czy text, qtbz text,"
    " xj real default 0, czk real default 0, xyk real default 0, djq real default 0, fdid text)",
    // Points and sale settings.
    "create table jf (id integer primary key autoincrement, jf real, mr integer default 0)",
    "create table njfsz (id integer primary key, cxjfsz text, ifspxfjf integer, lijf integer,"
    " qyjsrjf integer, jsrjf real, sfyxxs integer, xssfct integer, yxxgxfje integer)",
    "create table jfje (jfje real)",
    // Operators, permissions, log and the single-row settings.
    "create table gly (id text not null, glymc text, mm text)",
    "create table qx (glyid text not null, %PERMISSIONS%)",
    "create table rz (rznr text, sj text)",
    "create table srtx (zt text, srtx real)",
    "create table mrtx (mrtx integer)",
    "create table sms_pz (username text, userpas text, ywdm text)",
    // Goods, sales and stock.
    "create table sp (id text not null, spmc text, jm text, lbid text, dw text, dj real, jhdj real,"
    " sl real default 0, dzl real, tcje real, tclb real)",
    "create table lb (id text not null, lbmc text, lbzk real, jm text)",
    "create table xfxx (id text not null, hykh text, xfrq text, xfje real, dzhje real, je real, sdjf real,"
    " xj real default 0, czk real default 0, xyk real default 0, djq real default 0, czy text, bz text,"
    " fdid text)",
    "create table xfsp (xfid text, hykh text, spid text, dj real, sl real, dzl real, zhje real, hjje real)",
    "create table spjh (rq text, spid text, sl real, czy text, bz text)",
    // Gift exchange and points goods.
    "create table dhsp (id text not null, spmc text, dhjf real, sl real default 0, jm text)",
    "create table dhspjl (id integer primary key autoincrement, hykh text, spbh text, dhrq text, sl real,"
    " dhjf real, gly text)",
    "create table tssp (spid text, spmc text, jm text, lbid text, dj real, jf real)",
    // Employees and their commissions.
    "create table ygxx (id integer primary key, ygmc text, zw text, lxdh text, lxdz text, bz text)",
    "create table ygtc (yg integer, rq text, xsid text, hykh text, spid text, sl real, xfje real,"
    " tclb real, tcje real)",
    // Reminders and the SMS queue.
    "create table tx (id integer primary key autoincrement, hykh text, txlx text, txlxmc text, txfs integer,"
    " txfsmc text, txsj text, txsjmc text, txnr text, lxzt text default '0', ztmc text default '未联系',"
    " lxjg text, lrrq text, richtime integer default 0)",
    "create table sms_temp (id integer primary key autoincrement, hyid text, hyname text, hyphone text,"
    " smsnr text, ifsend integer default 0, strle integer default 0, errmsg text)",
    // Scratch tables of the sale being entered.
    "create table tempxf (id integer primary key autoincrement, spid text, hykh text, spmc text, dj real,"
    " sl real, dzl real, zhje real, hjje real)",
    "create table tempsp (id integer primary key autoincrement, spid text, hykh text, spmc text, dj real,"
    " sl real, dzl real, zhje real, hjje real)",
    "create table tempygtc (yg integer, rq text, xsid text, hykh text, spid text, sl real, xfje real,"
    " tclb real, tcje real, tempspid integer, tempxfid integer)",
};

const char* const kIndexes[] = {
    "create unique index hyxx_hykh on hyxx (hykh)",
    "create index hyxx_hyxm on hyxx (hyxm)",
    "create index hyczk_hykh on hyczk (hykh)",
    "create index hyzkk_hykh on hyzkk (hykh)",
    "create index hyjf_hykh on hyjf (hykh)",
    "create index hyjf_jfrq on hyjf (jfrq)",
    "create index xfxx_id on xfxx (id)",
    "create index xfxx_hykh on xfxx (hykh)",
    "create index xfxx_xfrq on xfxx (xfrq)",
    "create index xfsp_xfid on xfsp (xfid)",
    "create index xfsp_hykh on xfsp (hykh)",
    "create index ygtc_xsid on ygtc (xsid)",
    "create index ygtc_hykh on ygtc (hykh)",
    "create index dhspjl_hykh on dhspjl (hykh)",
    "create index dhspjl_dhrq on dhspjl (dhrq)",
    "create index tx_hykh on tx (hykh)",
    "create index sp_id on sp (id)",
    "create index qx_glyid on qx (glyid)",
    "create index rz_sj on rz (sj)",
};

// The qx columns of the first layout; keys that came later are added by their
// own upgrade step.
QStringList firstPermissionKeys() { return PermissionKeyText().split(QLatin1Char(',')); }

QString permissionColumns() {
    QStringList columns;
    for (const QString& key : firstPermissionKeys()) columns << key + QStringLiteral(" text default '0'");
    return columns.join(QStringLiteral(", "));
}

// A table statement of the file's layout as the server takes it: its own
// names for the column kinds, and texts compared and sorted by their bytes
// ("C"), as the file engine does, so that periods, card numbers and names
// order the same on both.
QString serverTableSql(QString sql) {
    static const QRegularExpression counter(QStringLiteral("\\binteger primary key( autoincrement)?"));
    static const QRegularExpression number(QStringLiteral("\\breal\\b"));
    static const QRegularExpression text(QStringLiteral("\\b(text|varchar\\(\\d+\\))(?= |,|\\)|$)"));
    static const QRegularExpression bytes(QStringLiteral("\\bblob\\b"));
    sql.replace(counter, QStringLiteral("bigserial primary key"));
    sql.replace(number, QStringLiteral("double precision"));
    sql.replace(text, QStringLiteral("text collate \"C\""));
    sql.replace(bytes, QStringLiteral("bytea"));
    return sql;
}

// Runs a statement that makes or changes a table, in the engine's words.
bool runTableSql(TDataModule5& db, const QString& sql) {
    return db.RunSQL(db.isServer() ? serverTableSql(sql) : sql);
}

// The server's versions of the file engine's functions that statements use
// (normalize_money, total), and the last counter value that cannot fail.
bool addServerFunctions(TDataModule5& db) {
    // NormalizeMoney: not finite → 0; below 1e9 rounded to six decimals (half
    // away from zero), then to 15 significant digits (what the server's
    // conversion to numeric does), so -0 becomes 0.
    return db.RunSQL(QStringLiteral(
               "create or replace function normalize_money(x double precision) returns double precision"
               " language sql immutable strict as $$ select case"
               " when x = 'NaN'::float8 or x = 'Infinity'::float8 or x = '-Infinity'::float8 then 0::float8"
               " when abs(x) < 1e9 then ((sign(x) * floor(abs(x) * 1e6::float8 + 0.5::float8)"
               " / 1e6::float8)::numeric)::float8"
               " else (x::numeric)::float8 end $$")) &&
           db.RunSQL(QStringLiteral("create or replace aggregate total(double precision)"
                                    " (sfunc = float8pl, stype = double precision, initcond = '0')")) &&
           db.RunSQL(QStringLiteral("create or replace function xl_lastval() returns bigint language plpgsql as"
                                    " $$ begin return lastval(); exception when others then return 0; end $$"));
}

// A member database converted from elsewhere (user_version 0) has some of the
// tables, some of their columns: the missing columns are added as the table
// statement would have made them, the rows stay. A column that is a primary
// key cannot be added; the engine's own row number stands in for it.
bool addMissingColumns(TDataModule5& db, const QString& table, const QString& createSql) {
    QString expected = createSql;
    expected.replace(QRegularExpression(QStringLiteral("^create table \\w+")),
                     QStringLiteral("create temp table xl_expected"));
    if (!db.RunSQL(QStringLiteral("drop table if exists temp.xl_expected")) || !db.RunSQL(expected)) return false;
    const SqlRows wanted = db.OpenSQL(QStringLiteral("pragma temp.table_info(xl_expected)"));
    const SqlRows present = db.OpenSQL(QStringLiteral("pragma main.table_info(%1)").arg(table));
    if (!wanted.ok() || !present.ok()) return false;
    QSet<QString> have;
    for (const SqlRow column : present) have.insert(column.text(QStringLiteral("name")).toLower());
    for (const SqlRow column : wanted) {
        const QString name = column.text(QStringLiteral("name"));
        if (have.contains(name.toLower()) || column.integer(QStringLiteral("pk")) != 0) continue;
        QString definition = name + QLatin1Char(' ') + column.text(QStringLiteral("type"));
        if (!column.isNull(QStringLiteral("dflt_value")))
            definition += QStringLiteral(" default ") + column.text(QStringLiteral("dflt_value"));
        if (!db.RunSQL(QStringLiteral("alter table %1 add column %2").arg(table, definition))) return false;
    }
    return db.RunSQL(QStringLiteral("drop table temp.xl_expected"));
}

// Makes every table and index of the first layout, or adopts a file that has
// part of it.
bool createVersion1(TDataModule5& db) {
    static const QRegularExpression tableName(QStringLiteral("^create table (\\w+)"));
    for (const char* table : kTables) {
        QString sql = QString::fromUtf8(table);
        sql.replace(QStringLiteral("%PERMISSIONS%"), permissionColumns());
        const QString name = tableName.match(sql).captured(1);
        // Tables brought over from elsewhere only arrive in files.
        const bool done = !db.tableExists(name)  ? runTableSql(db, sql)
                          : db.isServer()       ? true
                                                : addMissingColumns(db, name, sql);
        if (!done) return false;
    }
    for (const char* index : kIndexes) {
        QString sql = QString::fromUtf8(index);
        sql.replace(QRegularExpression(QStringLiteral("^create (unique )?index ")),
                    QStringLiteral("create \\1index if not exists "));
        if (!db.RunSQL(sql)) return false;
    }
    return !db.isServer() || addServerFunctions(db);
}

// The rows a shop starts with: the administrator with every permission, the
// settings rows and one points rule and discount level, so that members can
// be added at once. Each goes only into a table that is empty: a new file
// gets them all, an adopted one keeps its own operators and settings.
bool insertMissingStartingRows(TDataModule5& db) {
    const QStringList keys = firstPermissionKeys();
    QStringList marks;
    QVariantList permissions{QStringLiteral("0001")};
    for (int i = 0; i < keys.size(); ++i) {
        marks << QStringLiteral("?");
        permissions << QStringLiteral("1");
    }
    const struct {
        const char* table;
        QString sql;
        QVariantList values;
    } rows[] = {
        {"gly", QStringLiteral("insert into gly (id,glymc,mm) values ('0001','admin',?)"), {HashPassword(QString())}},
        {"qx",
         QStringLiteral("insert into qx (glyid,%1) values (?,%2)")
             .arg(keys.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         permissions},
        {"njfsz",
         QStringLiteral("insert into njfsz (id,cxjfsz,ifspxfjf,lijf,qyjsrjf,jsrjf,sfyxxs,xssfct,yxxgxfje)"
                        " values (1,'0',1,0,0,0,1,1,1)"),
         {}},
        {"jfje", QStringLiteral("insert into jfje (jfje) values (0)"), {}},
        {"srtx", QStringLiteral("insert into srtx (zt,srtx) values ('1',3)"), {}},
        {"mrtx", QStringLiteral("insert into mrtx (mrtx) values (1)"), {}},
        {"sms_pz", QStringLiteral("insert into sms_pz (username,userpas,ywdm) values ('','','')"), {}},
        {"jf", QStringLiteral("insert into jf (jf,mr) values (1,1)"), {}},
        {"zkk", QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('01','普通会员',1,0,999999)"), {}},
    };
    for (const auto& row : rows) {
        const SqlRows any = db.OpenSQL(QStringLiteral("select 1 from %1 limit 1").arg(QLatin1String(row.table)));
        if (!any.ok()) return false;
        if (any.isEmpty() && !db.RunSQL(row.sql, row.values)) return false;
    }
    return true;
}

// Employee numbers are never handed out again: a newcomer must not inherit
// the commissions of someone deleted. The table is rebuilt with AUTOINCREMENT,
// keeping every row and number, and its counter starts past every number that
// commissions already name (employees deleted before this step included).
bool numberEmployeesOnce(TDataModule5& db) {
    // A server database is made by this program with a counter that never
    // goes back; its sequence is moved past every number commissions name.
    if (db.isServer()) {
        return db.OpenSQL(QStringLiteral(
                              "select setval(pg_get_serial_sequence('ygxx', 'id'), greatest(coalesce((select max(id) from ygxx),0),"
                              " coalesce((select max(yg) from ygtc),0), coalesce((select max(yg) from tempygtc),0))"
                              " + 1, false)"))
            .ok();
    }
    return db.RunSQL(QStringLiteral("create table ygxx_new (id integer primary key autoincrement, ygmc text,"
                                    " zw text, lxdh text, lxdz text, bz text)")) &&
           db.RunSQL(QStringLiteral("insert into ygxx_new (id,ygmc,zw,lxdh,lxdz,bz)"
                                    " select id,ygmc,zw,lxdh,lxdz,bz from ygxx")) &&
           db.RunSQL(QStringLiteral("drop table ygxx")) &&
           db.RunSQL(QStringLiteral("alter table ygxx_new rename to ygxx")) &&
           db.RunSQL(QStringLiteral("delete from sqlite_sequence where name='ygxx'")) &&
           db.RunSQL(QStringLiteral("insert into sqlite_sequence (name,seq) select 'ygxx',"
                                    " max(coalesce((select max(id) from ygxx),0),"
                                    " coalesce((select max(cast(yg as integer)) from ygtc),0),"
                                    " coalesce((select max(cast(yg as integer)) from tempygtc),0))"));
}

// The SMS gateway's address is kept with its account; the daily reminder
// evaluation clears yesterday's marks and lists today's through an index
// instead of reading every reminder twice more.
bool addGatewayAddress(TDataModule5& db) {
    return runTableSql(db, QStringLiteral("alter table sms_pz add column wgdz text default ''")) &&
           db.RunSQL(QStringLiteral("create index if not exists tx_richtime on tx (richtime)"));
}

// The reports look a member's latest sale up by card and date, and list the
// stock movements of a period.
bool addReportIndexes(TDataModule5& db) {
    return db.RunSQL(QStringLiteral("create index if not exists xfxx_hykh_xfrq on xfxx (hykh, xfrq)")) &&
           db.RunSQL(QStringLiteral("create index if not exists spjh_rq on spjh (rq)"));
}

// Sale numbers identify a sale's lines and commissions: the index makes a
// second sale under a number already taken fail instead of mixing the two.
// A file that already holds a number twice keeps its plain index (it still
// opens); the settlement numbers its sales inside its write transaction.
bool makeSaleIdsUnique(TDataModule5& db) {
    const SqlRows twice = db.OpenSQL(QStringLiteral("select id from xfxx group by id having count(*)>1 limit 1"));
    if (!twice.ok()) return false;
    if (!twice.isEmpty()) {
        qWarning() << "sale number" << twice.first().text(QStringLiteral("id"))
                   << "is used more than once; sale numbers stay without a unique index";
        return true;
    }
    return db.RunSQL(QStringLiteral("drop index if exists xfxx_id")) &&
           db.RunSQL(QStringLiteral("create unique index xfxx_id on xfxx (id)"));
}

// The member statistics count and list members by card type and level.
bool addMemberCardIndex(TDataModule5& db) {
    return db.RunSQL(QStringLiteral("create index if not exists hyxx_klxmc_kmc on hyxx (klxmc, kmc)"));
}

// The commission report sums the commissions of a period.
bool addCommissionDateIndex(TDataModule5& db) {
    return db.RunSQL(QStringLiteral("create index if not exists ygtc_rq on ygtc (rq)"));
}

// The member chart by birth date counts the members of each date: the index
// hands them over in date order instead of a sort of every member.
bool addBirthDateIndex(TDataModule5& db) {
    return db.RunSQL(QStringLiteral("create index if not exists hyxx_csrq on hyxx (csrq)"));
}

// Indexes that hold what the sales reports read, so the rows themselves are
// not visited: the member of each listed sale (name, card kind, level,
// phone), and each member's sales with their amounts, in card order, which
// the ranking of a long period reads whole instead of sorting the period's
// sales (it also serves each member's latest sale, as the index it replaces).
bool addReportCoveringIndexes(TDataModule5& db) {
    return db.RunSQL(QStringLiteral("create index if not exists hyxx_hykh_cover on hyxx (hykh, hyxm, klxmc, kmc, yddh)")) &&
           db.RunSQL(QStringLiteral("create index if not exists xfxx_hykh_cover on xfxx"
                                    " (hykh, xfrq, xfje, xj, czk, xyk, djq)")) &&
           db.RunSQL(QStringLiteral("drop index if exists xfxx_hykh_xfrq"));
}

// Automatic backups: their settings (one row; on for every shop, at the
// first login of a day and at closing, keeping 7 daily, 4 weekly and 12
// monthly copies) and the record of each attempt, which 数据备份 lists.
bool addAutoBackup(TDataModule5& db) {
    // A file set back to an older version may have the tables already.
    const auto table = [&db](const QString& name, const QString& sql) {
        return db.tableExists(name) || runTableSql(db, sql);
    };
    if (!table(QStringLiteral("zdbf"), QStringLiteral("create table zdbf (qy integer, ml text, dl integer, tc integer,"
                                                      " rb integer, zb integer, yb integer, zj text, syrq text, qrq text)")) ||
        !table(QStringLiteral("zdbfjl"), QStringLiteral("create table zdbfjl (id integer primary key autoincrement,"
                                                        " sj text, yy text, wj text, dx real, zt integer, cw text)")))
        return false;
    const SqlRows any = db.OpenSQL(QStringLiteral("select 1 from zdbf limit 1"));
    return any.ok() &&
           (!any.isEmpty() || db.RunSQL(QStringLiteral("insert into zdbf (qy,ml,dl,tc,rb,zb,yb,zj,syrq,qrq)"
                                                        " values (1,'',1,1,7,4,12,'','','')"))) &&
           db.RunSQL(QStringLiteral("create index if not exists zdbfjl_sj on zdbfjl (sj)"));
}

// What each sale did to its member and card, so that deleting it gives
// back exactly that (figures are changes: points, accumulated amount, carry,
// balance or uses with the bonus netted in, the scheme's running total; the
// level before and after when it moved). And the last serial handed out on
// each day, so that a deleted sale's number is never handed out again.
bool addSaleRecords(TDataModule5& db) {
    return runTableSql(db, QStringLiteral("create table if not exists xfbd (xfid text not null, hykh text, klx text,"
                                          " hyjf real default 0, hyje real default 0, syje real default 0,"
                                          " knje real default 0, zhlj real default 0, ykmc text, xkmc text,"
                                          " ykid text, xkid text)")) &&
           db.RunSQL(QStringLiteral("create unique index if not exists xfbd_xfid on xfbd (xfid)")) &&
           runTableSql(db, QStringLiteral("create table if not exists lsdh (rq text not null, xh integer not null)")) &&
           db.RunSQL(QStringLiteral("create unique index if not exists lsdh_rq on lsdh (rq)"));
}

}  // namespace

namespace {

// The layout's version: the file's user_version, or the server's one-row
// table (none yet: a database still to be made).
SqlRows readVersion(TDataModule5& db) {
    if (!db.isServer()) return db.OpenSQL(QStringLiteral("pragma user_version"));
    if (!db.tableExists(QStringLiteral("xl_version"))) return SqlRows({QStringLiteral("version")}, {});
    return db.OpenSQL(QStringLiteral("select version from xl_version"));
}

bool storeVersion(TDataModule5& db, int version) {
    if (!db.isServer()) return db.RunSQL(QStringLiteral("pragma user_version=%1").arg(version));
    return db.RunSQL(QStringLiteral("create table if not exists xl_version (version integer not null)")) &&
           db.RunSQL(QStringLiteral("delete from xl_version")) &&
           db.RunSQL(QStringLiteral("insert into xl_version (version) values (?)"), {version});
}

// The 钱箱 button has a key of its own, beside the 36 that stay as they are.
// admin, who holds every right, gets it; any other operator is given it in
// 管理员设置, since opening the drawer without a sale is not every cashier's.
bool addCashDrawerPermission(TDataModule5& db) {
    const QString key = CashDrawerPermission();
    const SqlRows qx = db.OpenSQL(QStringLiteral("select * from qx limit 0"));
    if (!qx.ok()) return false;
    if (qx.columnIndex(key) >= 0) return true;  // a file whose version was set back
    return runTableSql(db, QStringLiteral("alter table qx add column %1 text default '0'").arg(key)) &&
           db.RunSQL(QStringLiteral("update qx set %1='1' where glyid in (select id from gly where trim(glymc)='admin')")
                         .arg(key));
}

// The steps from one layout to the next, oldest first: the version each one
// brings the database to, what the operator is told meanwhile, the per-day
// sums tables it brings (made empty with their triggers before its work,
// filled once every step has run: one pass over the lines serves all of
// them), and its work.
struct UpgradeStep {
    int version;
    const char* what;
    QList<DaySumsTable> daySums;
    bool (*run)(TDataModule5&);
};

bool nothingMore(TDataModule5&) { return true; }

QList<UpgradeStep> upgradeSteps() {
    return {
        {1, "建立数据表", {}, [](TDataModule5& db) { return createVersion1(db) && insertMissingStartingRows(db); }},
        {2, "员工编号", {}, numberEmployeesOnce},
        {3, "短信网关地址", {}, addGatewayAddress},
        {4, "报表索引", {}, addReportIndexes},
        {5, "消费流水号", {}, makeSaleIdsUnique},
        {6, "会员卡号索引", {}, addMemberCardIndex},
        {7, "提成日期索引", {}, addCommissionDateIndex},
        {8, "商品消费日汇总", {DaySumsTable::Goods}, addReportCoveringIndexes},
        {9, "会员消费日汇总", {DaySumsTable::MemberSales, DaySumsTable::MemberLines}, addBirthDateIndex},
        {10, "收款日汇总", {DaySumsTable::SaleTakings, DaySumsTable::RechargeTakings}, nothingMore},
        {11, "钱箱权限", {}, addCashDrawerPermission},
        {12, "自动备份", {}, addAutoBackup},
        {13, "消费变动记录", {}, addSaleRecords},
    };
}

}  // namespace

bool SchemaUpgradeDue(TDataModule5& db) {
    const SqlRows stored = readVersion(db);
    return stored.ok() && stored.scalar().toInt() < kSchemaVersion;
}

Outcome UpgradeSchema(TDataModule5& db, const UpgradeProgress& progress) {
    const SqlRows stored = readVersion(db);
    if (!stored.ok()) return Outcome::readError(stored.error());
    const int version = stored.scalar().toInt();
    if (version > kSchemaVersion) {
        // Written by a newer program: its tables mean things this one does
        // not know, so it writes nothing into them.
        return Outcome::invalid(
            QStringLiteral("数据库文件来自更新版本的程序（数据版本 %1，本程序只认识到 %2），请使用新版本的程序打开。")
                .arg(version)
                .arg(kSchemaVersion));
    }
    if (version == kSchemaVersion) return Outcome::ok();
    Transaction tx(db);
    // Each step brings the database from one version to the next.
    const QList<UpgradeStep> steps = upgradeSteps();
    QList<DaySumsTable> filled;
    int due = 0;
    for (const UpgradeStep& step : steps) {
        if (version >= step.version) continue;
        ++due;
        filled += step.daySums;
    }
    if (!filled.isEmpty()) ++due;
    int done = 0;
    for (const UpgradeStep& step : steps) {
        if (version >= step.version) continue;
        if (progress) progress(done, due, QString::fromUtf8(step.what));
        for (const DaySumsTable table : step.daySums)
            if (!CreateDaySums(db, table)) return Outcome::dbError(db.lastError());
        if (!step.run(db)) return Outcome::dbError(db.lastError());
        ++done;
    }
    if (!filled.isEmpty()) {
        if (progress) progress(done, due, QStringLiteral("填写日汇总"));
        if (!FillDaySums(db, filled)) return Outcome::dbError(db.lastError());
    }
    if (progress) progress(due, due, QString());
    if (!storeVersion(db, kSchemaVersion) || !tx.commit()) {
        return Outcome::dbError(db.lastError());
    }
    return Outcome::ok();
}

Outcome CreateDatabase(const QString& path) {
    const QFileInfo file(path);
    if (file.exists()) {
        return Outcome::invalid(QStringLiteral("数据库文件已存在：%1").arg(file.absoluteFilePath()));
    }
    if (!MakeDataFolder(file.absolutePath())) {
        return Outcome::invalid(QStringLiteral("无法创建文件夹：%1").arg(file.absolutePath()));
    }
    // Build into a side file and move it into place, so a failure never
    // leaves a half-made Member.dat behind.
    const QString partialName = file.fileName() + QStringLiteral(".new");
    const QString partial = file.absolutePath() + QLatin1Char('/') + partialName;
    QFile::remove(partial);
    Outcome outcome = Outcome::ok();
    {
        TDataModule5 db(file.absolutePath(), partialName);
        if (!db.openNew()) return Outcome::dbError(db.lastError());
        outcome = UpgradeSchema(db);
        db.close();
    }
    if (outcome && !QFile::rename(partial, file.absoluteFilePath())) {
        outcome = Outcome::invalid(QStringLiteral("无法写入数据库文件：%1").arg(file.absoluteFilePath()));
    }
    if (!outcome) QFile::remove(partial);
    return outcome;
}

Outcome InitServerDatabase(const QString& url) {
    TDataModule5 db(QDir::tempPath());
    db.setServer(url);
    if (!db.openNew()) return Outcome::dbError(db.lastError());
    if (db.tableExists(QStringLiteral("hyxx"))) return Outcome::invalid(QStringLiteral("数据库中已有会员数据表"));
    // Names, addresses and notes are Chinese: a database in another encoding
    // would refuse or garble them.
    const SqlRows encoding = db.OpenSQL(QStringLiteral("select pg_encoding_to_char(encoding) as name from pg_database"
                                                       " where datname = current_database()"));
    if (!encoding.ok()) return Outcome::readError(encoding.error());
    if (encoding.scalar().toString() != QLatin1String("UTF8")) {
        return Outcome::invalid(QStringLiteral("数据库的编码是 %1，会员数据需要 UTF8 编码的数据库"
                                               "（createdb -E UTF8 -T template0 …）")
                                    .arg(encoding.scalar().toString()));
    }
    return UpgradeSchema(db);
}
