/*
 * Validates and stores operators (table gly) and their permission rows (table qx), with one qx
 * column per PermissionKeyList entry in that order. checkInput vets each add or modify before
 * anything is written. The insert and update helpers turn the flag list into positional SQL
 * parameters in key order. Each change runs in one Transaction and commits only when every
 * statement succeeded; otherwise it reports db.lastError(). ModifyOperator reads the current
 * record through LoadOperator first and pins the default administrator's number, name and flags to
 * the stored ones, so only its password can change.
 */
#include "settings/operators.h"

#include "core/data_module.h"
#include "core/passwords.h"
#include "core/permissions.h"

namespace {

const QString kAdminCannotBeDeleted = QStringLiteral("对不起，默认管理员不能删除！");

// Returns the first message that rejects the input, or nullopt. formerId is the number being
// modified and is nullopt when adding. The checks run in this order: empty number, empty name,
// password mismatch, flag count, duplicate number, duplicate name. Values are trimmed here and the
// stored columns are trimmed in SQL, so padded values still match.
std::optional<QString> checkInput(TDataModule5& db, const OperatorInput& in,
                                  const std::optional<QString>& formerId) {
    const QString id = in.id.trimmed();
    const QString name = in.name.trimmed();
    if (id.isEmpty()) return QStringLiteral("编号不能为空！");
    if (name.isEmpty()) return QStringLiteral("用户名不能为空！");
    if (in.password != in.confirmation) return QStringLiteral("用户密码不一致！");
    // The insert and update helpers bind one value per permission key, so a shorter or longer list
    // would not fit their placeholders.
    if (in.flags.size() != PermissionKeyList().size()) return QStringLiteral("权限列表不完整");
    // Two operators with one number would share one permission row; two with
    // one name could not both log in.
    if ((!formerId || *formerId != id) &&
        !db.OpenSQL(QStringLiteral("select id from gly where trim(id)=?"), {id}).isEmpty())
        return QStringLiteral("用户编号重复请重新输入");
    // Any other operator with this name counts, except the one being modified. When adding,
    // formerId is empty and the new number is excluded instead; the number check above has already
    // shown that no row carries it, so no row is skipped.
    if (!db.OpenSQL(QStringLiteral("select id from gly where trim(glymc)=? and trim(id)<>?"),
                    {name, formerId.value_or(id)})
             .isEmpty())
        return QStringLiteral("用户名重复请重新输入");
    return std::nullopt;
}

QVariantList flagValues(const QList<bool>& flags) {
    QVariantList values;
    // Stored as the text "1" or "0"; LoadOperator reads a flag as granted only for "1".
    for (bool on : flags) values << (on ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}

bool insertPermissions(TDataModule5& db, const QString& id, const QList<bool>& flags) {
    const QStringList keys = PermissionKeyList();
    QStringList marks;
    // One placeholder for glyid plus one per key: with 3 keys this gives 4 marks, matching the id
    // followed by 3 flag values.
    for (int i = 0; i <= keys.size(); ++i) marks << QStringLiteral("?");
    return db.RunSQL(QStringLiteral("insert into qx (glyid,%1) values (%2)")
                         .arg(keys.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     QVariantList{id} + flagValues(flags));
}

bool updatePermissions(TDataModule5& db, const QString& formerId, const QString& id,
                       const QList<bool>& flags) {
    // glyid is set as well, so the row follows the operator to a new number; the trailing
    // parameter finds the row by the former number.
    QStringList sets{QStringLiteral("glyid=?")};
    for (const QString& key : PermissionKeyList()) sets << key + QStringLiteral("=?");
    QVariantList params = QVariantList{id} + flagValues(flags);
    params << formerId;
    return db.RunSQL(QStringLiteral("update qx set %1 where trim(glyid)=?").arg(sets.join(QLatin1Char(','))),
                     params);
}

}  // namespace

bool IsDefaultAdmin(const QString& name) {
    // The default administrator is recognised by its trimmed name alone, not by its number.
    return name.trimmed() == QLatin1String("admin");
}

SqlRows LoadOperators(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select id,glymc from gly order by id"));
}

std::optional<OperatorRecord> LoadOperator(TDataModule5& db, const QString& id, Outcome* read) {
    Outcome failure = Outcome::ok();
    const SqlRows rows =
        db.OpenSQL(QStringLiteral("select id,glymc from gly where trim(id)=?"), {id.trimmed()});
    if (!rows.ok()) failure = Outcome::readError(rows.error());
    QHash<QString, QString> permissions;
    OperatorRecord r;
    if (!rows.isEmpty()) {
        r.id = rows.first().text(QStringLiteral("id")).trimmed();
        r.name = rows.first().text(QStringLiteral("glymc")).trimmed();
        r.isAdmin = IsDefaultAdmin(r.name);
        permissions = LoadPermissions(db, r.id, &failure);
    }
    // read is written even on success, where it stays ok.
    if (read) *read = failure;
    // Flags that could not be read must not be shown as "not granted".
    if (rows.isEmpty() || !failure) return std::nullopt;
    // A key missing from the permission row reads as not granted.
    for (const QString& key : PermissionKeyList()) r.flags << (permissions.value(key) == QLatin1String("1"));
    return r;
}

Outcome AddOperator(TDataModule5& db, const OperatorInput& in) {
    if (auto message = checkInput(db, in, std::nullopt)) return Outcome::invalid(*message);
    const QString id = in.id.trimmed();
    Transaction tx(db);
    // The password is hashed after trimming, so leading and trailing spaces do not count; the
    // number and name are stored trimmed.
    const bool done = db.RunSQL(QStringLiteral("insert into gly (id,glymc,mm) values (?,?,?)"),
                                {id, in.name.trimmed(), HashPassword(in.password.trimmed())}) &&
                      insertPermissions(db, id, in.flags);
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome ModifyOperator(TDataModule5& db, const QString& formerIdText, const OperatorInput& typed) {
    const QString formerId = formerIdText.trimmed();
    Outcome read = Outcome::ok();
    const std::optional<OperatorRecord> former = LoadOperator(db, formerId, &read);
    if (!read) return read;
    if (!former) return Outcome::invalid(QStringLiteral("该操作员已不存在"));
    OperatorInput in = typed;
    // For the default administrator only the password fields of the typed input take effect.
    if (former->isAdmin) {
        in.id = former->id;
        in.name = former->name;
        in.flags = former->flags;
    }
    if (auto message = checkInput(db, in, formerId)) return Outcome::invalid(*message);
    const QString id = in.id.trimmed();
    // Both fields empty keeps the stored hash. One filled and one empty has already been rejected
    // as a mismatch by checkInput.
    const bool keepPassword = in.password.isEmpty() && in.confirmation.isEmpty();

    Transaction tx(db);
    bool done = keepPassword
                    ? db.RunSQL(QStringLiteral("update gly set id=?,glymc=? where trim(id)=?"),
                                {id, in.name.trimmed(), formerId})
                    : db.RunSQL(QStringLiteral("update gly set id=?,glymc=?,mm=? where trim(id)=?"),
                                {id, in.name.trimmed(), HashPassword(in.password.trimmed()), formerId});
    // The administrator's permission row is left untouched. For any other operator, a missing qx
    // row is inserted under the new number; otherwise the existing row is updated and moved along
    // with the number.
    if (done && !former->isAdmin) {
        const SqlRows row =
            db.OpenSQL(QStringLiteral("select glyid from qx where trim(glyid)=?"), {formerId});
        done = row.ok() && (row.isEmpty() ? insertPermissions(db, id, in.flags)
                                          : updatePermissions(db, formerId, id, in.flags));
    }
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome DeleteOperator(TDataModule5& db, const QString& idText) {
    const QString id = idText.trimmed();
    const std::optional<OperatorRecord> op = LoadOperator(db, id);
    // The administrator is refused by its stored name. The permission row is deleted before the
    // operator row, and both deletes share one transaction.
    if (op && op->isAdmin) return Outcome::invalid(kAdminCannotBeDeleted);
    Transaction tx(db);
    const bool done = db.RunSQL(QStringLiteral("delete from qx where trim(glyid)=?"), {id}) &&
                      db.RunSQL(QStringLiteral("delete from gly where trim(id)=?"), {id});
    if (!done || !tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
