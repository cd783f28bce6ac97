/*
 * Keeps goods categories (lb) and goods (sp). Lists use a left join so that goods without a
 * category still show, adds store a short code of the name, and renumbering a category carries its
 * goods along. CheckGoodsFigures checks typed figures before any goods write. AddGoods and
 * UpdateGoods resolve category names to numbers through LoadCategoryChoices inside their
 * transactions. UpdateGoods writes the quantity with its own statement, and only when
 * SelectFiguresToSave reports it changed, so stock that a sale moved while the dialog was open is
 * compared rather than overwritten.
 */
#include "settings/goods.h"

#include "core/shown_figures.h"

#include <cmath>

#include "core/amount_limits.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/short_code.h"

namespace {

Outcome Failed(TDataModule5& db) {
    return Outcome::dbError(db.lastError());
}

double NumberOf(const QString& text) {
    return ParseNumber(text).value_or(0);
}

// Single-statement writes that run without a transaction report through this.
Outcome Done(TDataModule5& db, bool written) {
    return written ? Outcome::ok() : Failed(db);
}

Outcome Finish(TDataModule5& db, Transaction& tx, bool written) {
    if (!written || !tx.commit()) return Failed(db);
    return Outcome::ok();
}

// Goods whose category is gone (or was never known) are listed too, with an
// empty category, so that they can be corrected or deleted.
const char* const kGoodsSelect =
    "select a.id, a.spmc, a.jm, a.lbid, a.dw, a.dj, a.jhdj, a.sl, a.dzl, a.tcje, a.tclb, b.lbmc"
    " from sp a left join lb b on trim(b.id)=trim(a.lbid) where 1=1";

// Prices, quantity and commission as typed: a blank counts as 0, anything
// else must be a number within the amount limit. The quantity may be below
// zero, as returns leave it.
Outcome CheckGoodsFigures(const GoodsItem& item) {
    // The commission label follows its kind, so an error names 提成比例 for a percentage and 提成金额 for
    // an amount.
    const bool percent = item.tclb == CommissionKind::Percentage;
    const struct {
        const QString& text;
        QString name;
        double minimum;
        bool money;  // typed as an amount; a stock may be below zero
    } figures[] = {
        {item.dj, QStringLiteral("预设单价"), 0, true},
        {item.jhdj, QStringLiteral("进货单价"), 0, true},
        {item.sl, QStringLiteral("商品数量"), -kMaxAmount, false},
        {item.tcje, percent ? QStringLiteral("提成比例") : QStringLiteral("提成金额"), 0, true},
    };
    for (const auto& f : figures) {
        const QString text = f.text.trimmed();
        // A blank counts as 0, but text that does not parse becomes NaN rather than 0, so it is
        // not taken for a blank. Prices and commission parse as amounts, and the quantity parses
        // as a plain number.
        const double value =
            text.isEmpty() ? 0.0 : (f.money ? ParseAmount(text) : ParseNumber(text)).value_or(std::nan(""));
        // The first figure outside its limit stops the check, in table order: 预设单价, 进货单价, 商品数量,
        // then the commission.
        if (const Outcome limit = CheckAmount(value, f.name, f.minimum); !limit) return limit;
    }
    return Outcome::ok();
}

Outcome UnknownCategory(const QString& name) {
    return Outcome::invalid(QStringLiteral("没有名为“%1”的商品类别，请从列表中选择所属类别！").arg(name));
}

}  // namespace

SqlRows LoadCategories(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select * from lb"));
}

Outcome AddCategory(TDataModule5& db, const GoodsCategory& category) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    const QString id = category.id.trimmed();
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from lb where id=?"), {id});
    if (!same.ok()) return Outcome::readError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("商品类别编号重复请重新输入"));
    if (id.isEmpty()) return Outcome::invalid(QStringLiteral("商品类别编号不能为空"));
    if (category.lbmc.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("类别名称不能为空"));
    if (category.lbzk.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("类别折扣率不能为空"));
    // The short code is made from the trimmed name, the same text that is stored.
    const QString name = category.lbmc.trimmed();
    return Finish(db, tx,
                  db.RunSQL(QStringLiteral("insert into lb (id,lbmc,lbzk,jm) values (?,?,?,?)"),
                            {id, name, NumberOf(category.lbzk), MakeShortCode(name)}));
}

Outcome UpdateCategory(TDataModule5& db, const QString& originalId, const QString& id, const QString& lbzk) {
    const QString oldId = originalId.trimmed();
    const QString newId = id.trimmed();
    Transaction tx(db);
    if (!tx.active() ||
        !db.RunSQL(QStringLiteral("update lb set id=?,lbzk=? where trim(id)=?"), {newId, NumberOf(lbzk), oldId}))
        return Failed(db);
    // When no row has the old number, rowGone is returned before any goods are renumbered.
    if (db.rowsAffected() == 0) return Outcome::rowGone();
    // The goods of the category follow its new number.
    return Finish(db, tx, db.RunSQL(QStringLiteral("update sp set lbid=? where trim(lbid)=?"), {newId, oldId}));
}

Outcome DeleteCategory(TDataModule5& db, const QString& id) {
    // Goods that still point at the deleted number later list with an empty category through the
    // left join.
    return Done(db, db.RunSQL(QStringLiteral("delete from lb where trim(id)=?"), {id.trimmed()}));
}

CategoryChoices LoadCategoryChoices(TDataModule5& db, Outcome* read) {
    CategoryChoices choices;
    // Rows arrive sorted by number, so for a name shared by two numbers the first insert below
    // keeps the number that sorts first.
    const SqlRows rows = db.OpenSQL(QStringLiteral("select distinct lbmc, id from lb order by id asc"));
    // read is filled only when the caller passes one; AddGoods and UpdateGoods pass none.
    if (read) *read = rows.ok() ? Outcome::ok() : Outcome::readError(rows.error());
    for (const SqlRow row : rows) {
        const QString name = row.text(QStringLiteral("lbmc")).trimmed();
        const QString id = row.text(QStringLiteral("id")).trimmed();
        // names keeps every occurrence, so a shared name appears once for each of its categories.
        choices.names << name;
        if (!choices.idByName.contains(name)) choices.idByName.insert(name, id);
        if (!choices.nameById.contains(id)) choices.nameById.insert(id, name);
    }
    return choices;
}

SqlRows LoadGoods(TDataModule5& db, const QString& categoryName, const QString& idPrefix) {
    QString sql = QString::fromLatin1(kGoodsSelect);
    QVariantList params;
    // The trimmed name is compared with b.lbmc, so goods without a category are left out whenever
    // a name is given.
    if (!categoryName.isEmpty()) {
        sql += QStringLiteral(" and trim(b.lbmc)=?");
        params << categoryName.trimmed();
    }
    const QString prefix = idPrefix.trimmed();
    if (!prefix.isEmpty()) {
        // A plain prefix comparison: % and _ typed into the filter are
        // characters of a goods number, not wildcards.
        sql += QStringLiteral(" and substr(a.id,1,length(?))=?");
        // The prefix is bound twice, once for its length and once for the comparison: "A1"
        // compares the first two characters of each number with "A1".
        params << prefix << prefix;
    }
    // In goods-number order: the server keeps no order of entry.
    return db.OpenSQL(sql + QStringLiteral(" order by a.id"), params);
}

SqlRows LoadGoodsItem(TDataModule5& db, const QString& id) {
    // The number is compared as given, without trimming.
    return db.OpenSQL(QString::fromLatin1(kGoodsSelect) + QStringLiteral(" and a.id=?"), {id});
}

Outcome AddGoods(TDataModule5& db, const GoodsItem& item) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    // The duplicate lookup uses the trimmed number, the same text the insert stores.
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from sp where id=?"), {item.id.trimmed()});
    if (!same.ok()) return Outcome::readError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("商品编号重复请重新输入"));
    const struct {
        const QString& text;
        const char* message;
    } required[] = {
        {item.category, "所属类别不能为空"}, {item.id, "商品编号不能为空"},   {item.spmc, "商品名称不能为空"},
        {item.dj, "预设单价不能为空"},       {item.jhdj, "进货单价不能为空"}, {item.sl, "商品数量不能为空"},
    };
    // The first empty field in table order decides the message; dw and tcje may stay empty.
    for (const auto& field : required)
        if (field.text.trimmed().isEmpty()) return Outcome::invalid(QString::fromUtf8(field.message));
    if (const Outcome figures = CheckGoodsFigures(item); !figures) return figures;

    // The category must be an existing name, and it resolves to the first number that carries that
    // name.
    const CategoryChoices choices = LoadCategoryChoices(db);
    const QString category = item.category.trimmed();
    if (!choices.idByName.contains(category)) return UnknownCategory(category);
    const QString lbid = choices.idByName.value(category);
    // dzl starts at 0, and spmc is stored as typed while its short code is made from the trimmed
    // name.
    return Finish(
        db, tx,
        db.RunSQL(QStringLiteral("insert into sp (id,spmc,jm,lbid,dw,dj,jhdj,sl,dzl,tcje,tclb) "
                                 "values (?,?,?,?,?,?,?,?,0,?,?)"),
                  {item.id.trimmed(), item.spmc, MakeShortCode(item.spmc.trimmed()), lbid, item.dw, NumberOf(item.dj),
                   NumberOf(item.jhdj), NumberOf(item.sl), NumberOf(item.tcje), int(item.tclb)}));
}

Outcome UpdateGoods(TDataModule5& db, const QString& id, const GoodsItem& item, const QString& shownQuantity) {
    if (const Outcome figures = CheckGoodsFigures(item); !figures) return figures;
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    // The stored quantity is read inside the transaction, so the comparison with the shown
    // quantity and the write see the same row.
    const SqlRows stored = db.OpenSQL(QStringLiteral("select sl from sp where id=?"), {id});
    if (!stored.ok()) return Outcome::readError(stored.error());
    bool writeQuantity = false;
    // When the row is already gone, the quantity is not compared and the update below returns
    // rowGone.
    if (!stored.isEmpty()) {
        // Passes the stored row with the sl column, the quantity the dialog showed and the one
        // typed. A refused outcome stops the save, and a non-empty changed list means the typed
        // quantity is written.
        const FiguresToSave figures = SelectFiguresToSave(
            stored.first(), {{QStringLiteral("sl"), QStringLiteral("商品数量"), NumberOf(shownQuantity), NumberOf(item.sl)}});
        if (!figures.outcome) return figures.outcome;
        writeQuantity = !figures.changed.isEmpty();
    }
    const CategoryChoices choices = LoadCategoryChoices(db);
    const QString category = item.category.trimmed();
    // Two categories may share a name: the goods stay in theirs unless the
    // operator chose another name.
    const bool moved = !category.isEmpty() && category != choices.nameById.value(item.lbid.trimmed());
    if (moved && !choices.idByName.contains(category)) return UnknownCategory(category);
    if (!db.RunSQL(QStringLiteral("update sp set dw=?,dj=?,jhdj=?,tclb=?,tcje=? where id=?"),
                   {item.dw, NumberOf(item.dj), NumberOf(item.jhdj), int(item.tclb), NumberOf(item.tcje), id}))
        return Failed(db);
    if (db.rowsAffected() == 0) return Outcome::rowGone();
    // The quantity and the category each get their own statement, skipped when unchanged; if
    // either fails, done is false and Finish reports the error without committing.
    bool done = !writeQuantity || db.RunSQL(QStringLiteral("update sp set sl=? where id=?"), {NumberOf(item.sl), id});
    if (done && moved)
        done = db.RunSQL(QStringLiteral("update sp set lbid=? where id=?"), {choices.idByName.value(category), id});
    return Finish(db, tx, done);
}

Outcome DeleteGoods(TDataModule5& db, const QString& id) {
    // Matches the number exactly, as given.
    return Done(db, db.RunSQL(QStringLiteral("delete from sp where id=?"), {id}));
}
