/*
 * Tests the employee functions that store rows in ygxx and the schema upgrade that keeps employee
 * numbers unique. Add, update and delete each return a result that converts to true on success and
 * carries a message when refused. The second test builds a first-layout SQLite file, upgrades it,
 * and then follows the numbers handed to new employees.
 */
#include <gtest/gtest.h>

#include "settings/employees.h"
#include "db/schema.h"
#include "support/test_db.h"

TEST(Employees, ChecksOfAddAndModify) {
    TestDatabase t;
    // Each field of the five-field Employee is trimmed before storing, so " 张三 " is saved as 张三
    // and " 技师 " as 技师.
    ASSERT_TRUE(AddEmployee(t.db(), {" 张三 ", " 技师 ", "139", "路1号", "备注"}));
    ASSERT_TRUE(AddEmployee(t.db(), {"李四", "", "", "", ""}));
    EXPECT_EQ(
        t.joined(QStringLiteral("select ygmc,zw,lxdh,lxdz,bz from ygxx where id=1"), QStringLiteral("|")),
        QStringLiteral("张三|技师|139|路1号|备注"));

    // Each refusal is checked against the two rows already stored; a blank name fails the empty
    // check, and "张三  " fails the duplicate check because it is trimmed first.
    const struct {
        Employee employee;
        const char* message;
    } refusals[] = {
        {{"  ", "x", "", "", ""}, "员工姓名不能为空"},
        {{"张三  ", "", "", "", ""}, "员工姓名重复请重新输入"},  // trimmed before the check
    };
    for (const auto& r : refusals)
        EXPECT_EQ(AddEmployee(t.db(), r.employee).message(), QString::fromUtf8(r.message));
    // Neither refused add left a row behind.
    EXPECT_EQ(t.count(QStringLiteral("ygxx")), 2);

    // Update applies the same blank-name check after trimming, but not the duplicate check.
    EXPECT_EQ(UpdateEmployee(t.db(), 2, {" ", "", "", "", ""}).message(), QStringLiteral("员工姓名不能为空"));
    // Renaming to another employee's name is accepted.
    ASSERT_TRUE(UpdateEmployee(t.db(), 2, {"张三", "店长 ", "", "", ""}));
    // Employee 2 now shares the name 张三 with employee 1.
    EXPECT_EQ(t.count(QStringLiteral("ygxx"), QStringLiteral("ygmc='张三'")), 2);

    // Deleting employee 1 removes only the ygxx row; the ygtc row that refers to it is kept.
    t.exec(QStringLiteral("insert into ygtc (yg, xsid) values (1, 'S1')"));
    ASSERT_TRUE(DeleteEmployee(t.db(), 1));
    EXPECT_EQ(t.count(QStringLiteral("ygxx")), 1);
    EXPECT_EQ(t.count(QStringLiteral("ygtc")), 1) << "commission rows stay";
}

TEST(Employees, NumbersAreNeverHandedOutAgain) {
    // The rest of this test edits an SQLite file directly, so it does not run against a server
    // database.
    if (onServer()) GTEST_SKIP() << "upgrades an SQLite file of the first layout; a server database starts at the current one";
    // A file of the first layout: employee numbers without AUTOINCREMENT;
    // employee 3 was deleted after earning commissions.
    TestDatabase t;
    // Without AUTOINCREMENT, SQLite could reuse the highest deleted number; employee 3 exists only
    // as a ygtc reference.
    t.exec(QStringLiteral("drop table ygxx"));
    t.exec(QStringLiteral("create table ygxx (id integer primary key, ygmc text, zw text, lxdh text, lxdz text, bz text)"));
    t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (1,'张三'),(2,'李四')"));
    t.exec(QStringLiteral("insert into ygtc (yg,xsid,tcje) values (2,'s1',5),(3,'s2',7)"));
    // Dropping wgdz and setting user_version to 1 make the file look like the first layout, so
    // UpgradeSchema runs every later step, including the one that adds wgdz.
    t.exec(QStringLiteral("alter table sms_pz drop column wgdz"));  // added by a later step
    t.exec(QStringLiteral("pragma user_version=1"));
    ASSERT_TRUE(UpgradeSchema(t.db()));
    // The upgrade keeps the existing numbers and names.
    EXPECT_EQ(t.scalar(QStringLiteral("select group_concat(id||ygmc, ',') from ygxx")).toString(),
              QStringLiteral("1张三,2李四"));

    // The new number is 4: past the highest ygxx id (2) and also past 3, the highest employee
    // number named in ygtc.
    ASSERT_TRUE(AddEmployee(t.db(), {"王五", "", "", "", ""}));
    EXPECT_EQ(t.scalar(QStringLiteral("select id from ygxx where ygmc='王五'")).toInt(), 4)
        << "past every number a commission names";
    // Deleting 2 and then adding gives 5, not 2; deleting 5, the highest number, and then adding
    // gives 6, so no number is handed out a second time.
    ASSERT_TRUE(DeleteEmployee(t.db(), 2));
    ASSERT_TRUE(AddEmployee(t.db(), {"赵六", "", "", "", ""}));
    ASSERT_TRUE(DeleteEmployee(t.db(), 5));
    ASSERT_TRUE(AddEmployee(t.db(), {"钱七", "", "", "", ""}));
    EXPECT_EQ(t.scalar(QStringLiteral("select id from ygxx where ygmc='钱七'")).toInt(), 6);
    // Deleting employee 2 left its ygtc row in place.
    EXPECT_EQ(t.count(QStringLiteral("ygtc"), QStringLiteral("yg=2")), 1) << "the commissions stay with their owner";
}
