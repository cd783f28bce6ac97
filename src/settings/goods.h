#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// The shop's catalogue: goods categories (lb) and goods (sp) with prices,
// stock and the commission an employee earns on them.

struct GoodsCategory {
    QString id;    // 类别编号
    QString lbmc;  // 类别名称
    QString lbzk;  // 类别折扣, 1 = no discount
};

SqlRows LoadCategories(TDataModule5& db);
// Checks (duplicate number first, then the empty fields) and inserts with
// the short code of the name.
Outcome AddCategory(TDataModule5& db, const GoodsCategory& category);
// A category's name is fixed once stored (its short code stays valid): only
// the number and the discount change.
Outcome UpdateCategory(TDataModule5& db, const QString& originalId, const QString& id, const QString& lbzk);
// Goods of the category stay in sp.
Outcome DeleteCategory(TDataModule5& db, const QString& id);

// Category names by number, as the goods windows offer them: names trimmed,
// in number order; a name that occurs twice maps to its first number.
struct CategoryChoices {
    QStringList names;
    QHash<QString, QString> idByName;
    QHash<QString, QString> nameById;
};
// read, when given, holds the read error of a list that could not be read.
CategoryChoices LoadCategoryChoices(TDataModule5& db, Outcome* read = nullptr);

// Goods with their category name (empty for goods whose category is gone).
// An empty category name lists every category; a number prefix lists the
// goods whose number starts with it.
SqlRows LoadGoods(TDataModule5& db, const QString& categoryName = {}, const QString& idPrefix = {});
// One goods item with its category name, or an empty result.
SqlRows LoadGoodsItem(TDataModule5& db, const QString& id);

enum class CommissionKind { Percentage = 1, Amount = 2 };

struct GoodsItem {
    QString category;  // 所属类别 as chosen or typed
    QString lbid;      // the category number stored with the goods (when modifying)
    QString id;        // 商品编号
    QString spmc;      // 商品名称
    QString dw;        // 单位
    QString dj;        // 预设单价
    QString jhdj;      // 进货单价
    QString sl;        // 商品数量
    CommissionKind tclb = CommissionKind::Percentage;
    QString tcje;  // 提成比例 (%) or 提成金额
};

// Checks (duplicate number first, then the empty fields, then prices,
// quantity and commission within the amount limit, then that the category
// exists) and inserts with the short code of the name.
Outcome AddGoods(TDataModule5& db, const GoodsItem& item);
// Number and name are fixed; unit, prices, quantity and commission change,
// and the category only when the operator chose another category name (an
// unknown name is refused). Sales and stock-in change the quantity while the
// dialog is open: shownQuantity is what the dialog showed. A quantity left as
// shown is not written; a changed one is refused when the stored quantity
// moved meanwhile. Prices, quantity and commission are checked as on adding.
Outcome UpdateGoods(TDataModule5& db, const QString& id, const GoodsItem& item, const QString& shownQuantity);
Outcome DeleteGoods(TDataModule5& db, const QString& id);
