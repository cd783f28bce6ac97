#include "settings/goods.h"

#include "core/shown_figures.h"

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

Outcome Done(TDataModule5& db, bool written) {
    return written ? Outcome::ok() : Failed(db);
}

Outcome Finish(TDataModule5& db, Transaction& tx, bool written) {
    if (!written || !tx.commit()) return Failed(db);
    return Outcome::ok();
}

const char* const kGoodsSelect =
    "select a.id, a.spmc, a.jm, a.lbid, a.dw, a.dj, a.jhdj, a.sl, a.dzl, a.tcje, a.tclb, b.lbmc"
    " from sp a, lb b where a.lbid=b.id";

}  // namespace

SqlRows LoadCategories(TDataModule5& db) {
    return db.OpenSQL(QStringLiteral("select * from lb"));
}

Outcome AddCategory(TDataModule5& db, const GoodsCategory& category) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    const QString id = category.id.trimmed();
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from lb where id=?"), {id});
    if (!same.ok()) return Outcome::dbError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("商品类别编号重复请重新输入"));
    if (id.isEmpty()) return Outcome::invalid(QStringLiteral("商品类别编号不能为空"));
    if (category.lbmc.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("类别名称不能为空"));
    if (category.lbzk.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("类别折扣率不能为空"));
    return Finish(
        db, tx,
        db.RunSQL(QStringLiteral("insert into lb (id,lbmc,lbzk,jm) values (?,?,?,?)"),
                  {category.id, category.lbmc, NumberOf(category.lbzk), MakeShortCode(category.lbmc)}));
}

Outcome UpdateCategory(TDataModule5& db, const QString& originalId, const QString& id, const QString& lbzk) {
    return Done(db, db.RunSQL(QStringLiteral("update lb set id=?,lbzk=? where id=?"),
                              {id, NumberOf(lbzk), originalId}));
}

Outcome DeleteCategory(TDataModule5& db, const QString& id) {
    return Done(db, db.RunSQL(QStringLiteral("delete from lb where id=?"), {id}));
}

CategoryChoices LoadCategoryChoices(TDataModule5& db) {
    CategoryChoices choices;
    const SqlRows rows = db.OpenSQL(QStringLiteral("select distinct lbmc, id from lb order by id asc"));
    for (const SqlRow row : rows) {
        const QString name = row.text(QStringLiteral("lbmc")).trimmed();
        const QString id = row.text(QStringLiteral("id")).trimmed();
        choices.names << name;
        if (!choices.idByName.contains(name)) choices.idByName.insert(name, id);
        if (!choices.nameById.contains(id)) choices.nameById.insert(id, name);
    }
    return choices;
}

SqlRows LoadGoods(TDataModule5& db, const QString& categoryName, const QString& idPrefix) {
    QString sql = QString::fromLatin1(kGoodsSelect);
    QVariantList params;
    if (!categoryName.isEmpty()) {
        sql += QStringLiteral(" and b.lbmc=?");
        params << categoryName;
    }
    const QString prefix = idPrefix.trimmed();
    if (!prefix.isEmpty()) {
        // A plain prefix comparison: % and _ typed into the filter are
        // characters of a goods number, not wildcards.
        sql += QStringLiteral(" and substr(a.id,1,length(?))=?");
        params << prefix << prefix;
    }
    return db.OpenSQL(sql, params);
}

SqlRows LoadGoodsItem(TDataModule5& db, const QString& id) {
    return db.OpenSQL(QString::fromLatin1(kGoodsSelect) + QStringLiteral(" and a.id=?"), {id});
}

Outcome AddGoods(TDataModule5& db, const GoodsItem& item) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    const SqlRows same = db.OpenSQL(QStringLiteral("select id from sp where id=?"), {item.id.trimmed()});
    if (!same.ok()) return Outcome::dbError(same.error());
    if (!same.isEmpty()) return Outcome::invalid(QStringLiteral("商品编号重复请重新输入"));
    const struct {
        const QString& text;
        const char* message;
    } required[] = {
        {item.category, "所属类别不能为空"}, {item.id, "商品编号不能为空"},   {item.spmc, "商品名称不能为空"},
        {item.dj, "预设单价不能为空"},       {item.jhdj, "进货单价不能为空"}, {item.sl, "商品数量不能为空"},
    };
    for (const auto& field : required)
        if (field.text.trimmed().isEmpty()) return Outcome::invalid(QString::fromUtf8(field.message));

    const QString lbid = LoadCategoryChoices(db).idByName.value(item.category.trimmed());
    return Finish(
        db, tx,
        db.RunSQL(QStringLiteral("insert into sp (id,spmc,jm,lbid,dw,dj,jhdj,sl,dzl,tcje,tclb) "
                                 "values (?,?,?,?,?,?,?,?,0,?,?)"),
                  {item.id, item.spmc, MakeShortCode(item.spmc.trimmed()), lbid, item.dw, NumberOf(item.dj),
                   NumberOf(item.jhdj), NumberOf(item.sl), NumberOf(item.tcje), int(item.tclb)}));
}

Outcome UpdateGoods(TDataModule5& db, const QString& id, const GoodsItem& item, const QString& shownQuantity) {
    Transaction tx(db);
    if (!tx.active()) return Failed(db);
    const SqlRows stored = db.OpenSQL(QStringLiteral("select sl from sp where id=?"), {id});
    if (!stored.ok()) return Outcome::readError(stored.error());
    bool writeQuantity = false;
    if (!stored.isEmpty()) {
        const FiguresToSave figures = SelectFiguresToSave(
            stored.first(), {{QStringLiteral("sl"), QStringLiteral("商品数量"), NumberOf(shownQuantity), NumberOf(item.sl)}});
        if (!figures.outcome) return figures.outcome;
        writeQuantity = !figures.changed.isEmpty();
    }
    const CategoryChoices choices = LoadCategoryChoices(db);
    const QString category = item.category.trimmed();
    bool done = db.RunSQL(QStringLiteral("update sp set dw=?,dj=?,jhdj=?,tclb=?,tcje=? where id=?"),
                          {item.dw, NumberOf(item.dj), NumberOf(item.jhdj), int(item.tclb), NumberOf(item.tcje), id});
    if (done && writeQuantity)
        done = db.RunSQL(QStringLiteral("update sp set sl=? where id=?"), {NumberOf(item.sl), id});
    if (done && choices.idByName.contains(category))
        done = db.RunSQL(QStringLiteral("update sp set lbid=? where id=?"),
                         {choices.idByName.value(category), id});
    return Finish(db, tx, done);
}

Outcome DeleteGoods(TDataModule5& db, const QString& id) {
    return Done(db, db.RunSQL(QStringLiteral("delete from sp where id=?"), {id}));
}
