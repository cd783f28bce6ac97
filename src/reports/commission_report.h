#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "reports/report_query.h"

class TDataModule5;

inline const QString kAllEmployees = QStringLiteral("所有员工");

// An employee as the drop-down offers them: two of the same name stay two.
struct EmployeeChoice {
    qint64 id = 0;
    QString name;
};
QList<EmployeeChoice> EmployeeChoices(TDataModule5& db, bool* ok = nullptr);

// Per employee, the sales amount served and the commission earned in the
// period; for one employee only when given.
ReportRun CommissionSummary(std::optional<qint64> employee, const QDate& start, const QDate& end);
// The commission lines of one employee in the period, printed as
// "员工提成统计明细表" with the employee's name.
ReportRun CommissionLines(qint64 employee, const QString& name, const QDate& start, const QDate& end);
