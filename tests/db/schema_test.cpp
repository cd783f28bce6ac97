/*
 * Tests of the database layout for a new shop and for older files, run against whichever store
 * TestDatabase opens: an SQLite file or, when onServer() is true, a PostgreSQL server. A fresh
 * database must hold exactly the tables and columns in expectedTables(), in that column order,
 * plus the starting rows. UpgradeSchema must leave a current database alone and add the cash
 * drawer permission key to an older one. It must adopt an unversioned member file and refuse one
 * made by a newer program. The version is read through schemaVersion, from the file's user_version
 * or from the server's xl_version table.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include "core/data_module.h"
#include "core/login.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "db/schema.h"
#include "support/test_db.h"

namespace {

// Every table and its columns, as the rest of the system names them.
QMap<QString, QStringList> expectedTables() {
    // Names are separated by single spaces, so a doubled space would add an empty column name that
    // no table has; fromLatin1 assumes the names are plain ASCII.
    const auto split = [](const char* columns) { return QString::fromLatin1(columns).split(QLatin1Char(' ')); };
    // Each column list is compared in order against the real table, so the order written here is
    // the required column order.
    QMap<QString, QStringList> t;
    t[QStringLiteral("hyxx")] = split(
        "id hykh hyxm xmjm xb csrq dwzy yddh gddh dzyj zjlx zjhm lxdz qtxx klx klxmc kmc hyjf hyje knje syje zxzt "
        "bzxx bz jrrq idkh gly fdid fid photo");
    t[QStringLiteral("hyczk")] = split("hykh kid kzt khrq mm dqje ljje zhlj bz jzzt jzrq zdsj fdid");
    t[QStringLiteral("hyzkk")] = split("hykh kid kzt khrq jf ljje bz jzzt jzrq zdsj fdid");
    t[QStringLiteral("czk")] = split("id kmc yhzl yhzlid yhl ljxf zhje yetx");
    t[QStringLiteral("zkk")] = split("id kmc zkl sx xx");
    t[QStringLiteral("hyjf")] = split("hykh jfrq jfje yhje sjjf czy qtbz xj czk xyk djq fdid");
    t[QStringLiteral("jf")] = split("id jf mr");
    t[QStringLiteral("njfsz")] = split("id cxjfsz ifspxfjf lijf qyjsrjf jsrjf sfyxxs xssfct yxxgxfje");
    t[QStringLiteral("jfje")] = split("jfje");
    t[QStringLiteral("gly")] = split("id glymc mm");
    // qx has one column per permission key after glyid, so adding a key to PermissionKeyList
    // changes this expectation without editing the test.
    t[QStringLiteral("qx")] = QStringList{QStringLiteral("glyid")} + PermissionKeyList();
    t[QStringLiteral("rz")] = split("rznr sj");
    t[QStringLiteral("srtx")] = split("zt srtx");
    t[QStringLiteral("mrtx")] = split("mrtx");
    t[QStringLiteral("sms_pz")] = split("username userpas ywdm wgdz");
    t[QStringLiteral("sp")] = split("id spmc jm lbid dw dj jhdj sl dzl tcje tclb");
    t[QStringLiteral("lb")] = split("id lbmc lbzk jm");
    t[QStringLiteral("xfxx")] = split("id hykh xfrq xfje dzhje je sdjf xj czk xyk djq czy bz fdid");
    t[QStringLiteral("xfsp")] = split("xfid hykh spid dj sl dzl zhje hjje");
    t[QStringLiteral("xfbd")] = split("xfid hykh klx hyjf hyje syje knje zhlj ykmc xkmc ykid xkid");
    t[QStringLiteral("lsdh")] = split("rq xh");
    t[QStringLiteral("xfrhz")] = split("rq spid sl hjje hs");
    t[QStringLiteral("hyxfrhz")] = split("rq klxmc czy xfje sdjf xj czk xyk djq hs");
    t[QStringLiteral("hyxfmxrhz")] = split("rq klxmc czy spid dj sl zhje hjje hs");
    t[QStringLiteral("xfskrhz")] = split("rq czy xj czk xyk djq hs");
    t[QStringLiteral("jfskrhz")] = split("rq czy xj jfje xyk djq hs");
    t[QStringLiteral("dhsp")] = split("id spmc dhjf sl jm");
    t[QStringLiteral("dhspjl")] = split("id hykh spbh dhrq sl dhjf gly");
    t[QStringLiteral("tssp")] = split("spid spmc jm lbid dj jf");
    t[QStringLiteral("ygxx")] = split("id ygmc zw lxdh lxdz bz");
    t[QStringLiteral("ygtc")] = split("yg rq xsid hykh spid sl xfje tclb tcje");
    t[QStringLiteral("spjh")] = split("rq spid sl czy bz");
    t[QStringLiteral("tx")] =
        split("id hykh txlx txlxmc txfs txfsmc txsj txsjmc txnr lxzt ztmc lxjg lrrq richtime");
    t[QStringLiteral("sms_temp")] = split("id hyid hyname hyphone smsnr ifsend strle errmsg");
    t[QStringLiteral("tempxf")] = split("id spid hykh spmc dj sl dzl zhje hjje");
    t[QStringLiteral("tempsp")] = split("id spid hykh spmc dj sl dzl zhje hjje");
    t[QStringLiteral("tempygtc")] = split("yg rq xsid hykh spid sl xfje tclb tcje tempspid tempxfid");
    t[QStringLiteral("zdbf")] = split("qy ml dl tc rb zb yb zj syrq qrq");
    t[QStringLiteral("zdbfjl")] = split("id sj yy wj dx zt cw");
    return t;
}

// The layout version: the file's user_version, the server's one-row table.
int schemaVersion(TestDatabase& t) {
    // A missing or non-numeric value reads as 0 through toInt, which never equals kSchemaVersion.
    return t.scalar(t.onServer() ? QStringLiteral("select version from xl_version")
                                 : QStringLiteral("pragma user_version"))
        .toInt();
}

}  // namespace

// Both the set of tables and each table's column order must match, so an extra, missing or
// reordered column fails here.
TEST(Schema, NewDatabaseHasExactlyTheTablesAndColumns) {
    TestDatabase t;
    const QMap<QString, QStringList> expected = expectedTables();
    QStringList tables = expected.keys();
    if (t.onServer()) tables << QStringLiteral("xl_version");
    // The table list is sorted again because the appended xl_version breaks the key order that
    // QMap::keys gives; TableNames is expected to come back in the same ascending order.
    tables.sort();
    EXPECT_EQ(TableNames(t.db()), tables);
    // The table name is streamed into the failure message so that a failing column list names its
    // table.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(ColumnNames(t.db(), it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(schemaVersion(t), kSchemaVersion);
}

// A new database starts with one operator, full rights for it, one settings row and single rows in
// the small setting tables.
TEST(Schema, NewDatabaseHasTheStartingRows) {
    TestDatabase t;
    const SqlRows admin = t.db().OpenSQL(QStringLiteral("select id,glymc,mm from gly"));
    ASSERT_EQ(admin.size(), 1);
    EXPECT_EQ(admin.first().text(QStringLiteral("glymc")), QStringLiteral("admin"));
    EXPECT_EQ(admin.first().text(QStringLiteral("id")), QStringLiteral("0001"));
    // The stored password must be a hash rather than plain text, and it must match the empty
    // password, so admin signs in with a blank password.
    EXPECT_TRUE(IsPasswordHash(admin.first().text(QStringLiteral("mm"))));
    EXPECT_TRUE(PasswordMatches(admin.first().text(QStringLiteral("mm")), QString()));

    const SqlRows qx = t.db().OpenSQL(QStringLiteral("select * from qx where glyid='0001'"));
    ASSERT_EQ(qx.size(), 1);
    // Every key reads "1", including keys added by later versions.
    for (const QString& key : PermissionKeyList()) EXPECT_EQ(qx.first().text(key), QStringLiteral("1")) << key;

    const SqlRows settings = t.db().OpenSQL(QStringLiteral("select * from njfsz"));
    ASSERT_EQ(settings.size(), 1);
    const SqlRow s = settings.first();
    EXPECT_EQ(s.integer(QStringLiteral("id")), 1);
    EXPECT_TRUE(s.flag(QStringLiteral("xssfct")));
    EXPECT_TRUE(s.flag(QStringLiteral("sfyxxs")));
    EXPECT_TRUE(s.flag(QStringLiteral("yxxgxfje")));
    EXPECT_TRUE(s.flag(QStringLiteral("ifspxfjf")));
    EXPECT_FALSE(s.flag(QStringLiteral("lijf")));
    EXPECT_FALSE(s.flag(QStringLiteral("qyjsrjf")));

    // Each of these tables holds exactly one row in a new database.
    for (const char* table : {"jfje", "srtx", "mrtx", "sms_pz", "zkk"}) {
        EXPECT_EQ(t.count(QString::fromLatin1(table)), 1) << table;
    }
    EXPECT_EQ(t.scalar(QStringLiteral("select jfje from jfje")).toDouble(), 0.0);
    // The single jf row is the default one (mr=1) with jf=1.
    EXPECT_EQ(t.count(QStringLiteral("jf"), QStringLiteral("mr=1 and jf=1")), 1);
    EXPECT_EQ(t.count(QStringLiteral("jf")), 1);
    EXPECT_EQ(t.count(QStringLiteral("zkk"), QStringLiteral("zkl=1 and sx=0 and xx>=999999")), 1);
    // A new database holds no members.
    EXPECT_EQ(t.count(QStringLiteral("hyxx")), 0);
}

// CreateDatabase must fail on an existing path rather than overwrite it, keep the file's bytes,
// and leave no other file in the folder.
TEST(Schema, CreateRefusesAnExistingFileAndLeavesItAlone) {
    if (onServer()) GTEST_SKIP() << "creates SQLite files";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Member.dat"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("shop data");
    existing.close();
    const Outcome made = CreateDatabase(path);
    EXPECT_FALSE(made);
    EXPECT_TRUE(made.message().contains(QStringLiteral("已存在")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("shop data"));
    // Only Member.dat may be in the folder, so a side file left by a failed create would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Member.dat")});
}

// Upgrading a database that is already current must keep its rows; an upgrade that rebuilt rz
// would lose the row inserted here.
TEST(Schema, UpgradeOfACurrentDatabaseChangesNothing) {
    TestDatabase t;
    t.exec(QStringLiteral("insert into rz (rznr) values ('x')"));
    ASSERT_TRUE(UpgradeSchema(t.db()));
    EXPECT_EQ(t.count(QStringLiteral("rz")), 1);
}

// The cash drawer's key comes with an upgrade: the 36 flags an operator held
// stay as they were, admin gets the new key, everyone else is refused it.
TEST(Schema, UpgradeAddsTheCashDrawerKeyForAdminAlone) {
    TestDatabase t;
    // Dropping the drawer column and setting version 10 makes the database look as it did before
    // the key existed.
    t.exec(QStringLiteral("alter table qx drop column ") + CashDrawerPermission());
    t.exec(t.onServer() ? QStringLiteral("update xl_version set version=10") : QStringLiteral("pragma user_version=10"));
    // The test relies on PermissionKeyText listing the 36 keys that predate the drawer key.
    const QStringList first = PermissionKeyText().split(QLatin1Char(','));
    ASSERT_EQ(first.size(), 36);
    t.exec(QStringLiteral("insert into gly (id,glymc,mm) values ('0002','cashier','')"));
    // The cashier holds zjxf and ygtctj. Of the other 34 keys only xgxf is set, to "0", and every
    // key left unset must read "0" after the upgrade.
    t.exec(QStringLiteral("insert into qx (glyid,zjxf,xgxf,ygtctj) values ('0002','1','0','1')"));

    ASSERT_TRUE(UpgradeSchema(t.db()));
    EXPECT_EQ(schemaVersion(t), kSchemaVersion);
    // The column check is ordered, so the upgrade must leave qx with its columns in the same order
    // as PermissionKeyList.
    EXPECT_EQ(ColumnNames(t.db(), QStringLiteral("qx")), QStringList{QStringLiteral("glyid")} + PermissionKeyList());
    const SqlRows admin = t.db().OpenSQL(QStringLiteral("select * from qx where glyid='0001'"));
    const SqlRows cashier = t.db().OpenSQL(QStringLiteral("select * from qx where glyid='0002'"));
    ASSERT_EQ(admin.size(), 1);
    ASSERT_EQ(cashier.size(), 1);
    for (const QString& key : first) {
        EXPECT_EQ(admin.first().text(key), QStringLiteral("1")) << key;
        // Only the two keys set to "1" for the cashier must still read "1"; every other key must
        // read "0".
        const bool held = key == QLatin1String("zjxf") || key == QLatin1String("ygtctj");
        EXPECT_EQ(cashier.first().text(key), held ? QStringLiteral("1") : QStringLiteral("0")) << key;
    }
    EXPECT_EQ(admin.first().text(CashDrawerPermission()), QStringLiteral("1"));
    EXPECT_EQ(cashier.first().text(CashDrawerPermission()), QStringLiteral("0"));
}

// Member data converted from elsewhere: part of the tables and columns, no version.
TEST(Schema, AMemberFileWithoutAVersionIsAdoptedKeepingItsRows) {
    // The first module writes a bare file holding only part of two tables, and leaves its block so
    // that the file is closed before being reopened with open().
    if (onServer()) GTEST_SKIP() << "adopts an SQLite file made elsewhere";
    QTemporaryDir dir;
    {
        TDataModule5 db(dir.path());
        ASSERT_TRUE(db.openNew());
        for (const char* sql :
             {"create table hyxx (id integer primary key, hykh text, hyxm text, knje real)",
              "insert into hyxx (hykh,hyxm,knje) values ('8001','老会员',12.5)",
              "create table gly (id text, glymc text, mm text)",
              "insert into gly values ('0007','店长','x')"})
            ASSERT_TRUE(db.RunSQL(QString::fromUtf8(sql))) << db.lastError().toStdString();
    }
    TDataModule5 db(dir.path());
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    const Outcome upgraded = UpgradeSchema(db);
    ASSERT_TRUE(upgraded) << upgraded.displayText().toStdString();

    // Only the presence of each expected column is checked, because an adopted table keeps its own
    // columns and their order.
    const QMap<QString, QStringList> expected = expectedTables();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QSet<QString> columns;
        for (const SqlRow row : db.OpenSQL(QStringLiteral("select name from pragma_table_info(?)"), {it.key()}))
            columns << row.text(QStringLiteral("name"));
        for (const QString& column : it.value()) EXPECT_TRUE(columns.contains(column)) << it.key().toStdString() << "." << column.toStdString();
    }
    // The old member row survives with its values, and the added zxzt column reads 0 for it.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select hyxm||'/'||knje||'/'||zxzt from hyxx where hykh='8001'")).scalar(),
              QStringLiteral("老会员/12.5/0"));
    // Its own operator stays the only one; the settings rows it lacked are there.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select group_concat(glymc) from gly")).scalar(), QStringLiteral("店长"));
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select count(*) from njfsz")).scalar().toInt(), 1);
    // Adoption also creates the hyxx_hykh index and stamps the current version.
    EXPECT_EQ(db.OpenSQL(QStringLiteral("select count(*) from sqlite_master where name='hyxx_hykh'")).scalar().toInt(), 1);
    EXPECT_EQ(db.OpenSQL(QStringLiteral("pragma user_version")).scalar().toInt(), kSchemaVersion);
}

// A database one version ahead must be refused as Invalid, with the message checked for the text
// shown, and its version must stay unchanged.
TEST(Schema, AFileOfANewerProgramIsRefusedAndLeftAlone) {
    TestDatabase t;
    t.exec(t.onServer() ? QStringLiteral("update xl_version set version=%1").arg(kSchemaVersion + 1)
                        : QStringLiteral("pragma user_version=%1").arg(kSchemaVersion + 1));
    // This table stands for a layout this program does not know.
    t.exec(QStringLiteral("create table neu (x text)"));
    const Outcome outcome = UpgradeSchema(t.db());
    EXPECT_EQ(outcome.kind(), Outcome::Kind::Invalid);
    EXPECT_TRUE(outcome.message().contains(QStringLiteral("更新版本"))) << outcome.message().toStdString();
    EXPECT_EQ(schemaVersion(t), kSchemaVersion + 1);
}
