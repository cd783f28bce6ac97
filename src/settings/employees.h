#pragma once

#include <QString>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// Employees (ygxx): the people sales commissions are booked to. They do not
// log in.
struct Employee {
    QString ygmc;  // 员工姓名
    QString zw;    // 所任职务
    QString lxdh;  // 联系电话
    QString lxdz;  // 联系地址
    QString bz;    // 备注
};

SqlRows LoadEmployees(TDataModule5& db);
// Values are trimmed; the name must be given and not be taken.
Outcome AddEmployee(TDataModule5& db, const Employee& employee);
// Values are trimmed; the name must be given (another employee may have it).
Outcome UpdateEmployee(TDataModule5& db, qint64 id, const Employee& employee);
// Commission rows of the employee stay.
Outcome DeleteEmployee(TDataModule5& db, qint64 id);
