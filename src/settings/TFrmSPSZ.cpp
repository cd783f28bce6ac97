/*
 * Builds the goods settings page: a categories grid and an exchange goods grid side by side above
 * a goods grid, each with its own add, modify and delete buttons, plus two filters over the goods
 * grid. Every add, and the stock dialog, first sets session.Saved to 0, shows its dialog through
 * the showDialog member and reloads its grid only if Saved reads 1 afterwards. The three modify
 * actions reload their grid whatever the dialog did. Deletes ask for confirmation, report the
 * outcome and then reload. The category filter and the number filter exclude each other: changing
 * one resets the other with its signals blocked, so each change runs a single goods query.
 */
#include "settings/TFrmSPSZ.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/session.h"
#include "points/TFrmDHSPSZ.h"
#include "points/exchange_goods.h"
#include "settings/TFrmPMCSZ_ADD.h"
#include "settings/TFrmSPJTH.h"
#include "settings/TFrmSPLBSZ.h"
#include "settings/goods.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// Shared grid setup. Every grid here uses "id" as its key field, and the columns are moved in
// rather than copied.
DataGrid* Grid(const QString& name, const QString& accessibleName, QList<GridColumn> columns,
               QWidget* parent) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    grid->setColumns(std::move(columns));
    grid->setKeyField(QStringLiteral("id"));
    return grid;
}

QGroupBox* Group(const QString& title, const QString& name, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

// Reads a numeric column and formats it as text with FormatNumber, because the edit dialogs take
// their values as strings.
QString Number(const SqlRow& row, const QString& column) {
    return FormatNumber(row.number(column));
}

}  // namespace

TFrmSPSZ::TFrmSPSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmSPSZ"));
    setWindowTitle(QStringLiteral("商品设置"));
    // Makes a button, wires its clicked signal to a member slot and returns it, so each button can
    // be built inline inside the ButtonRow list.
    auto button = [this](const QString& text, const QString& name, void (TFrmSPSZ::*slot)()) {
        QPushButton* b = MakeButton(text, name, this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    // Category grid. The column keys lbmc and lbzk are read back by name in modifyCategory, so
    // renaming one here means changing it there as well.
    m_categories = Grid(QStringLiteral("categoryGrid"), QStringLiteral("商品类别设置"),
                        {GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 70),
                         GridColumn(QStringLiteral("lbmc"), QStringLiteral("类别名称"), 140),
                         GridColumn(QStringLiteral("lbzk"), QStringLiteral("类别折扣"), 80).number()},
                        this);
    auto* categories = Group(QStringLiteral("商品类别设置"), QStringLiteral("grpCategories"), this);
    auto* categoryLayout = new QVBoxLayout(categories);
    categoryLayout->addWidget(m_categories);
    categoryLayout->addLayout(ButtonRow(
        {button(QStringLiteral("添加"), QStringLiteral("btnCategoryAdd"), &TFrmSPSZ::addCategory),
         button(QStringLiteral("修改"), QStringLiteral("btnCategoryModify"), &TFrmSPSZ::modifyCategory),
         button(QStringLiteral("删除"), QStringLiteral("btnCategoryDelete"), &TFrmSPSZ::deleteCategory)}));

    m_exchange = Grid(QStringLiteral("exchangeGrid"), QStringLiteral("兑换商品设置"),
                      {GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 70),
                       GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
                       GridColumn(QStringLiteral("dhjf"), QStringLiteral("兑换积分"), 80).number(),
                       GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 70).number()},
                      this);
    auto* exchange = Group(QStringLiteral("兑换商品设置"), QStringLiteral("grpExchange"), this);
    auto* exchangeLayout = new QVBoxLayout(exchange);
    exchangeLayout->addWidget(m_exchange);
    exchangeLayout->addLayout(ButtonRow(
        {button(QStringLiteral("添加"), QStringLiteral("btnExchangeAdd"), &TFrmSPSZ::addExchangeGoods),
         button(QStringLiteral("修改"), QStringLiteral("btnExchangeModify"), &TFrmSPSZ::modifyExchangeGoods),
         button(QStringLiteral("删除"), QStringLiteral("btnExchangeDelete"),
                &TFrmSPSZ::deleteExchangeGoods)}));

    // The goods grid has nine columns, one of them (dzl) hidden. The lbmc, spmc and numeric keys
    // are the ones modifyGoods copies into a GoodsItem.
    m_goods = Grid(QStringLiteral("goodsGrid"), QStringLiteral("商品名称设置"),
                   {GridColumn(QStringLiteral("a.id"), QStringLiteral("编号"), 80),
                    GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 160),
                    GridColumn(QStringLiteral("dw"), QStringLiteral("单位"), 50),
                    GridColumn(QStringLiteral("dj"), QStringLiteral("预售单价"), 80).number(),
                    GridColumn(QStringLiteral("jhdj"), QStringLiteral("进货单价"), 80).number(),
                    GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 70).number(),
                    GridColumn(QStringLiteral("dzl"), QStringLiteral("最低折扣"), 70).number().hide(),
                    GridColumn(QStringLiteral("tcje"), QStringLiteral("提成比例（金额）"), 120).number(),
                    GridColumn(QStringLiteral("lbmc"), QStringLiteral("所属类别"), 110)},
                   this);
    m_categoryFilter = new QComboBox(this);
    m_categoryFilter->setObjectName(QStringLiteral("cmbCategoryFilter"));
    // Entry 0 is the all-categories choice, so real category names start at index 1;
    // filterByCategory depends on this.
    m_categoryFilter->addItem(QStringLiteral("所有类别"));
    // LoadCategoryChoices writes any read failure into read. The names it returns are still added,
    // and the failure is only shown afterwards.
    Outcome read = Outcome::ok();
    m_categoryFilter->addItems(LoadCategoryChoices(ctx.db, &read).names);
    ReportOutcome(ctx, read);
    m_categoryFilter->setMinimumWidth(140);
    m_idFilter = new QLineEdit(this);
    m_idFilter->setObjectName(QStringLiteral("edtIdFilter"));
    // Connected only after the combo is filled. The first addItem moves the index from -1 to 0,
    // which would otherwise fire filterByCategory before the goods grid has been loaded.
    connect(m_categoryFilter, &QComboBox::currentIndexChanged, this, &TFrmSPSZ::filterByCategory);
    connect(m_idFilter, &QLineEdit::textChanged, this, &TFrmSPSZ::filterById);
    auto* filters = new QHBoxLayout;
    auto* categoryLabel = BuddyLabel(QStringLiteral("按类别过滤："), m_categoryFilter, this);
    auto* idLabel = BuddyLabel(QStringLiteral("商品编号："), m_idFilter, this);
    filters->addWidget(categoryLabel);
    filters->addWidget(m_categoryFilter);
    filters->addSpacing(16);
    filters->addWidget(idLabel);
    filters->addWidget(m_idFilter);
    filters->addStretch();
    auto* goods = Group(QStringLiteral("商品名称设置"), QStringLiteral("grpGoods"), this);
    auto* goodsLayout = new QVBoxLayout(goods);
    goodsLayout->addLayout(filters);
    goodsLayout->addWidget(m_goods, 1);
    goodsLayout->addLayout(ButtonRow(
        {button(QStringLiteral("添加商品"), QStringLiteral("btnGoodsAdd"), &TFrmSPSZ::addGoods),
         button(QStringLiteral("修改商品"), QStringLiteral("btnGoodsModify"), &TFrmSPSZ::modifyGoods),
         button(QStringLiteral("删除商品"), QStringLiteral("btnGoodsDelete"), &TFrmSPSZ::deleteGoods),
         button(QStringLiteral("商品进退货"), QStringLiteral("btnStock"), &TFrmSPSZ::stockInAndReturn)}));

    // Activating a row in any grid opens the same dialog as its modify button.
    connect(m_categories, &DataGrid::activated, this, [this] { modifyCategory(); });
    connect(m_exchange, &DataGrid::activated, this, [this] { modifyExchangeGoods(); });
    connect(m_goods, &DataGrid::activated, this, [this] { modifyGoods(); });

    auto* top = new QHBoxLayout;
    top->addWidget(categories, 1);
    top->addWidget(exchange, 1);
    auto* layout = new QVBoxLayout(this);
    // The goods section gets 3 parts of the height and the top pair gets 2.
    layout->addLayout(top, 2);
    layout->addWidget(goods, 3);

    // Initial fill. reloadAllGoods also puts both filters in their show-everything state.
    reloadCategories();
    reloadExchangeGoods();
    reloadAllGoods();
}

void TFrmSPSZ::reloadCategories() {
    m_categories->setRows(LoadCategories(m_ctx.db));
}

void TFrmSPSZ::reloadExchangeGoods() {
    m_exchange->setRows(LoadExchangeGoods(m_ctx.db));
}

// Both filters are blocked while they are reset, so setting index 0 and clearing the text do not
// trigger two extra filtered queries before the full load.
void TFrmSPSZ::reloadAllGoods() {
    const QSignalBlocker blockCategory(m_categoryFilter);
    const QSignalBlocker blockId(m_idFilter);
    m_categoryFilter->setCurrentIndex(0);
    m_idFilter->clear();
    m_goods->setRows(LoadGoods(m_ctx.db));
}

// Index 0 passes a null QString in place of the all-categories text. For example, picking the
// entry at index 2 passes that entry's name as the category.
void TFrmSPSZ::filterByCategory() {
    {
        // A category lists all its goods, whatever number was typed before.
        const QSignalBlocker block(m_idFilter);
        m_idFilter->clear();
    }
    const int index = m_categoryFilter->currentIndex();
    m_goods->setRows(LoadGoods(m_ctx.db, index > 0 ? m_categoryFilter->currentText() : QString()));
}

// Runs on every textChanged, so each keystroke queries the database. The category argument is left
// empty, matching the combo that was just reset to 0.
void TFrmSPSZ::filterById() {
    {
        // A number is looked for in every category.
        const QSignalBlocker block(m_categoryFilter);
        m_categoryFilter->setCurrentIndex(0);
    }
    m_goods->setRows(LoadGoods(m_ctx.db, {}, m_idFilter->text()));
}

// Saved is cleared first so that a 1 left behind by an earlier dialog cannot cause a reload after
// this dialog is cancelled.
void TFrmSPSZ::addCategory() {
    m_ctx.session.Saved = 0;
    TFrmSPLBSZ dialog(m_ctx, this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reloadCategories();
}

// Without a selected row nothing happens. The dialog gets the id, the name and the discount
// formatted as text, and the grid is reloaded whether or not anything was saved.
void TFrmSPSZ::modifyCategory() {
    const std::optional<SqlRow> row = m_categories->currentRecord();
    if (!row) return;
    m_ctx.session.Saved = 0;
    TFrmSPLBSZ dialog(m_ctx,
                      {row->text(QStringLiteral("id")), row->text(QStringLiteral("lbmc")),
                       Number(*row, QStringLiteral("lbzk"))},
                      this);
    showDialog(dialog);
    reloadCategories();
}

void TFrmSPSZ::deleteCategory() {
    const std::optional<SqlRow> row = m_categories->currentRecord();
    if (!row) return;
    // Nothing is deleted when ConfirmDelete returns false.
    if (!ConfirmDelete(m_ctx, 0, {})) return;
    // A failed delete is reported, but both grids are still reloaded.
    ReportOutcome(m_ctx, DeleteCategory(m_ctx.db, row->text(QStringLiteral("id"))));
    reloadCategories();
    // Its goods stay listed, now without a category.
    reloadAllGoods();
}

void TFrmSPSZ::addExchangeGoods() {
    m_ctx.session.Saved = 0;
    TFrmDHSPSZ dialog(m_ctx, this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reloadExchangeGoods();
}

// The row is turned into the dialog's input by ExchangeGoodsFromRow. As with categories, the
// reload does not depend on Saved.
void TFrmSPSZ::modifyExchangeGoods() {
    const std::optional<SqlRow> row = m_exchange->currentRecord();
    if (!row) return;
    m_ctx.session.Saved = 0;
    TFrmDHSPSZ dialog(m_ctx, ExchangeGoodsFromRow(*row), this);
    showDialog(dialog);
    reloadExchangeGoods();
}

void TFrmSPSZ::deleteExchangeGoods() {
    const std::optional<SqlRow> row = m_exchange->currentRecord();
    if (!row) return;
    if (!ConfirmDelete(m_ctx, 0, {})) return;
    ReportOutcome(m_ctx, DeleteExchangeGoods(m_ctx.db, row->text(QStringLiteral("id"))));
    reloadExchangeGoods();
}

void TFrmSPSZ::addGoods() {
    m_ctx.session.Saved = 0;
    TFrmPMCSZ_ADD dialog(m_ctx, this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reloadAllGoods();
}

// Copies the selected row field by field into a GoodsItem. Numeric fields go through Number so the
// dialog receives text.
void TFrmSPSZ::modifyGoods() {
    const std::optional<SqlRow> row = m_goods->currentRecord();
    if (!row) return;
    GoodsItem item;
    item.category = row->text(QStringLiteral("lbmc"));
    item.lbid = row->text(QStringLiteral("lbid"));
    item.id = row->text(QStringLiteral("id"));
    item.spmc = row->text(QStringLiteral("spmc"));
    item.dw = row->text(QStringLiteral("dw"));
    item.dj = Number(*row, QStringLiteral("dj"));
    item.jhdj = Number(*row, QStringLiteral("jhdj"));
    item.sl = Number(*row, QStringLiteral("sl"));
    // Only tclb 2 means a fixed amount. Any other value, for example 1 or 0, is treated as a
    // percentage.
    item.tclb =
        row->number(QStringLiteral("tclb")) == 2 ? CommissionKind::Amount : CommissionKind::Percentage;
    item.tcje = Number(*row, QStringLiteral("tcje"));
    m_ctx.session.Saved = 0;
    TFrmPMCSZ_ADD dialog(m_ctx, item, this);
    showDialog(dialog);
    // Reloading the goods also resets both filters, so after a modify the full list is shown
    // again.
    reloadAllGoods();
}

void TFrmSPSZ::deleteGoods() {
    const std::optional<SqlRow> row = m_goods->currentRecord();
    if (!row) return;
    if (!ConfirmDelete(m_ctx, 0, {})) return;
    // The delete key is the row's "id" text, the same field modifyGoods passes to the dialog.
    ReportOutcome(m_ctx, DeleteGoods(m_ctx.db, row->text(QStringLiteral("id"))));
    reloadAllGoods();
}

void TFrmSPSZ::stockInAndReturn() {
    // Without a selected goods item there is nothing to move.
    const std::optional<SqlRow> row = m_goods->currentRecord();
    if (!row) return;
    m_ctx.session.Saved = 0;
    // The stock dialog works on one goods item, identified by its id. The list is reloaded only
    // when a movement was saved.
    TFrmSPJTH dialog(m_ctx, row->text(QStringLiteral("id")), this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reloadAllGoods();
}
