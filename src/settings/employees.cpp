/*
 * Reads and writes employee rows (ygxx), and Values trims every field before it is stored. Only
 * adding checks that the name is free, inside a transaction around the lookup and the insert.
 * Update and delete address a row by its numeric id and write with one statement each.
 */
#include "settings/employees.h"

#include "core/data_module.h"

namespace {

// The order matches the column lists of both the insert and the update; the update appends its id
// placeholder last.
QVariantList Values(const Employee& e) {
    return {e.ygmc.trimmed(), e.zw.trimmed(), e.lxdh.trimmed(), e.lxdz.trimmed(), e.bz.trimmed()};
}

const QString kNameRequired = QStringLiteral("员工姓名不能为空");

}  // namespace

SqlRows LoadEmployees(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select * from ygxx"));
}

Outcome AddEmployee(TDataModule5& db, const Employee& employee) {
    const QString name = employee.ygmc.trimmed();
    // The empty name is refused before any database work is done.
    if (name.isEmpty()) return Outcome::invalid(kNameRequired);
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    // The lookup uses the trimmed name, which matches how Values stores names.
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from ygxx where ygmc=?"), {name});
    if (!same.ok()) return Outcome::readError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("员工姓名重复请重新输入"));
    if (!db.RunSQL(QStringLiteral("insert into ygxx (ygmc,zw,lxdh,lxdz,bz) values (?,?,?,?,?)"),
                   Values(employee)) ||
        !tx.commit())
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome UpdateEmployee(TDataModule5& db, qint64 id, const Employee& employee) {
    if (employee.ygmc.trimmed().isEmpty()) return Outcome::invalid(kNameRequired);
    QVariantList params = Values(employee);
    params << id;
    if (!db.RunSQL(QStringLiteral("update ygxx set ygmc=?,zw=?,lxdh=?,lxdz=?,bz=? where id=?"), params))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome DeleteEmployee(TDataModule5& db, qint64 id) {
    if (!db.RunSQL(QStringLiteral("delete from ygxx where id=?"), {id}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
