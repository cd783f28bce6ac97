#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "core/outcome.h"

class TDataModule5;
struct PendingCommission;
struct SaleLine;

// An employee who may share a goods' commission.
struct CommissionEmployee {
    qint64 id = 0;
    QString name;  // trimmed ygmc
};
// Every employee in table order.
QList<CommissionEmployee> LoadCommissionEmployees(TDataModule5& db, Outcome* outcome = nullptr);

// What the commission dialog shares out for one sale line: the goods'
// commission kind and total (sp.tclb, sp.tcje), and how much is left while
// employees take their shares.
class CommissionShares final {
public:
    // kind 1: a percentage (提成比例), kind 2: an amount (提成金额).
    CommissionShares(int kind, double total);

    int kind() const { return m_kind; }
    double left() const { return m_left; }
    int employeeCount() const { return m_count; }

    // "提成比例(%)" or "提成金额": the title of the share column.
    QString columnTitle() const;
    // "提成比例：" or "提成金额：".
    QString shareLabel() const;
    // "%" or "元".
    QString unit() const;
    // "该商品已有0个员工参与提成，提成比例还剩100%" (or "…提成金额还剩20元").
    QString statusText() const;

    // Takes a share: refused with "员工提成不能小于等于零" when it is not above
    // zero (or no number), and with "提成之和已超过总提成!" when it exceeds what
    // is left; both shown with the caption "错误".
    Outcome take(const QString& shareText, double* share = nullptr);
    // Gives a removed employee's share back.
    void giveBack(double share);

private:
    int m_kind;
    double m_left;
    int m_count = 0;
};

// The goods' commission kind and total; kind 1 with total 0 when the goods
// is not found.
CommissionShares LoadCommissionShares(TDataModule5& db, const QString& spid, Outcome* outcome = nullptr);

// The pending share of an employee on a line: xfje is the line's discounted
// price of one piece (list price × rate, shortest decimal text).
PendingCommission MakeCommission(const SaleLine& line, const CommissionShares& shares,
                                 const CommissionEmployee& employee, double share, const QString& cardNo,
                                 const QDate& today);

// Books shares to a stored sale (ygtc rows with xsid = saleId). Runs inside
// the caller's transaction; false on a database failure (db.lastError()).
bool BookCommissions(TDataModule5& db, const QString& saleId, const QList<PendingCommission>& commissions);

// The commission dialog on a sale already stored (a count-card use) books
// each share at once, and takes an employee's share of the goods off the
// sale again when the employee is removed.
Outcome BookCommission(TDataModule5& db, const QString& saleId, const PendingCommission& commission);
Outcome RemoveBookedCommission(TDataModule5& db, const QString& saleId, const QString& spid, qint64 employeeId);
