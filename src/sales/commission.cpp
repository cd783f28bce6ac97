/*
 * Reads employees and a goods' commission settings, keeps the running share balance for the
 * commission dialog, and builds, inserts and deletes ygtc rows. CommissionShares is created from
 * sp.tclb and sp.tcje, shrunk by take and restored by giveBack. MakeCommission turns an accepted
 * share into a PendingCommission, which BookCommissions or BookCommission inserts under a sale id.
 */
#include "sales/commission.h"

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "sales/sale_entry.h"

QList<CommissionEmployee> LoadCommissionEmployees(TDataModule5& db, Outcome* outcome) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select id,ygmc from ygxx order by id"));
    // outcome may be null; the list is built from the rows either way.
    if (outcome) *outcome = rows.ok() ? Outcome::ok() : Outcome::readError(rows.error());
    QList<CommissionEmployee> employees;
    for (const SqlRow row : rows)
        employees.append({row.integer(QStringLiteral("id")), row.text(QStringLiteral("ygmc")).trimmed()});
    return employees;
}

// Any kind other than 2, e.g. 0 or 3, becomes 1 (a percentage).
CommissionShares::CommissionShares(int kind, double total) : m_kind(kind == 2 ? 2 : 1), m_left(total) {}

QString CommissionShares::columnTitle() const {
    return m_kind == 2 ? QStringLiteral("提成金额") : QStringLiteral("提成比例(%)");
}

QString CommissionShares::shareLabel() const {
    return m_kind == 2 ? QStringLiteral("提成金额：") : QStringLiteral("提成比例：");
}

QString CommissionShares::unit() const {
    return m_kind == 2 ? QStringLiteral("元") : QStringLiteral("%");
}

QString CommissionShares::statusText() const {
    // The three-argument arg fills %2, %3 and %4 in order: kind 2, one employee and 20 left give
    // 该商品已有1个员工参与提成，提成金额还剩20元.
    return QStringLiteral("该商品已有%1个员工参与提成，%2还剩%3%4")
        .arg(m_count)
        .arg(m_kind == 2 ? QStringLiteral("提成金额") : QStringLiteral("提成比例"), FormatNumber(m_left), unit());
}

Outcome CommissionShares::take(const QString& shareText, double* share) {
    const std::optional<double> v = ParseAmount(shareText);
    // A refusal changes neither the balance, the count nor *share.
    if (!v || *v <= 0) return Outcome::invalid(QStringLiteral("员工提成不能小于等于零"));
    // Compared as the operator reads them: 0.3 − 0.1 leaves 0.2, not
    // 0.19999999999999998, so a last share of 0.2 still fits.
    if (NormalizeMoney(m_left - *v) < 0) return Outcome::invalid(QStringLiteral("提成之和已超过总提成!"));
    m_left = NormalizeMoney(m_left - *v);
    ++m_count;
    // The accepted value is returned as parsed, while m_left keeps the normalized rest.
    if (share) *share = *v;
    return Outcome::ok();
}

void CommissionShares::giveBack(double share) {
    // Not capped at the total; the count never drops below zero.
    m_left = NormalizeMoney(m_left + share);
    if (m_count > 0) --m_count;
}

CommissionShares LoadCommissionShares(TDataModule5& db, const QString& spid, Outcome* outcome) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select tclb,tcje from sp where id=?"), {spid});
    if (outcome) *outcome = rows.ok() ? Outcome::ok() : Outcome::readError(rows.error());
    // The fallback applies whenever no row comes back; only outcome shows whether the read failed.
    if (rows.isEmpty()) return CommissionShares(1, 0);
    const SqlRow row = rows.first();
    return CommissionShares(int(row.integer(QStringLiteral("tclb"))), row.number(QStringLiteral("tcje")));
}

PendingCommission MakeCommission(const SaleLine& line, const CommissionShares& shares,
                                 const CommissionEmployee& employee, double share, const QString& cardNo,
                                 const QDate& today) {
    PendingCommission c;
    c.lineId = line.id;
    c.yg = employee.id;
    c.ygmc = employee.name;
    c.tcje = share;
    c.tclb = shares.kind();
    c.spid = line.spid;
    c.hykh = cardNo.trimmed();
    c.sl = line.sl;
    // e.g. dj 50 and dzl "0.8" give 40; a dzl that is no number gives 0.
    c.xfje = NormalizeMoney(line.dj * ParseNumber(line.dzl).value_or(0.0));
    c.rq = today;
    return c;
}

bool BookCommissions(TDataModule5& db, const QString& saleId, const QList<PendingCommission>& commissions) {
    // Rows go in list order, and the loop stops at the first failed insert, leaving earlier rows
    // to the caller's transaction. An empty list succeeds with nothing written. lineId and ygmc
    // are not stored.
    for (const PendingCommission& c : commissions) {
        if (!db.RunSQL(QStringLiteral("insert into ygtc (yg,tcje,rq,xsid,hykh,sl,xfje,tclb,spid)"
                                      " values (?,?,?,?,?,?,?,?,?)"),
                       {c.yg, c.tcje, c.rq, saleId, c.hykh, c.sl, c.xfje, c.tclb, c.spid}))
            return false;
    }
    return true;
}

Outcome BookCommission(TDataModule5& db, const QString& saleId, const PendingCommission& commission) {
    return BookCommissions(db, saleId, {commission}) ? Outcome::ok() : Outcome::dbError(db.lastError());
}

Outcome RemoveBookedCommission(TDataModule5& db, const QString& saleId, const QString& spid, qint64 employeeId) {
    // Deletes every ygtc row of that sale, goods and employee, so if one sale holds the same goods
    // on two lines, this employee's share goes from both.
    if (!db.RunSQL(QStringLiteral("delete from ygtc where xsid=? and spid=? and yg=?"), {saleId, spid, employeeId}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
