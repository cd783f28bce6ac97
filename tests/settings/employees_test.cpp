#include <gtest/gtest.h>

#include "settings/employees.h"
#include "support/test_db.h"

TEST(Employees, ChecksOfAddAndModify) {
    TestDatabase t;
    ASSERT_TRUE(AddEmployee(t.db(), {" 张三 ", " 技师 ", "139", "路1号", "备注"}));
    ASSERT_TRUE(AddEmployee(t.db(), {"李四", "", "", "", ""}));
    EXPECT_EQ(
        t.scalar(QStringLiteral("select ygmc||'|'||zw||'|'||lxdh||'|'||lxdz||'|'||bz from ygxx where id=1"))
            .toString(),
        QStringLiteral("张三|技师|139|路1号|备注"));

    const struct {
        Employee employee;
        const char* message;
    } refusals[] = {
        {{"  ", "x", "", "", ""}, "员工姓名不能为空"},
        {{"张三  ", "", "", "", ""}, "员工姓名重复请重新输入"},  // trimmed before the check
    };
    for (const auto& r : refusals)
        EXPECT_EQ(AddEmployee(t.db(), r.employee).message(), QString::fromUtf8(r.message));
    EXPECT_EQ(t.count(QStringLiteral("ygxx")), 2);

    EXPECT_EQ(UpdateEmployee(t.db(), 2, {" ", "", "", "", ""}).message(), QStringLiteral("员工姓名不能为空"));
    // Renaming to another employee's name is accepted.
    ASSERT_TRUE(UpdateEmployee(t.db(), 2, {"张三", "店长 ", "", "", ""}));
    EXPECT_EQ(t.count(QStringLiteral("ygxx"), QStringLiteral("ygmc='张三'")), 2);

    t.exec(QStringLiteral("insert into ygtc (yg, xsid) values (1, 'S1')"));
    ASSERT_TRUE(DeleteEmployee(t.db(), 1));
    EXPECT_EQ(t.count(QStringLiteral("ygxx")), 1);
    EXPECT_EQ(t.count(QStringLiteral("ygtc")), 1) << "commission rows stay";
}
