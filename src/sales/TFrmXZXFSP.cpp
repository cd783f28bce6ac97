/*
 * Lets the operator search goods and pick them, each with a quantity, into a separate SaleEntry,
 * then on save moves those lines into the sale passed in by reference. The left grid is refilled
 * from the search text on every edit. F3, the add button, activating a goods row and the quantity
 * box's callback all end in addClicked, which prices the line through AddGoodsLine against a
 * merged copy of the sale and the picked lines. The right grid is redrawn from m_picked after each
 * add or removal. The sale itself is changed only by saveClicked; F4 or the close button rejects
 * and leaves it as it was.
 */
#include "sales/TFrmXZXFSP.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/session.h"
#include "sales/goods_picker.h"
#include "sales/sale_line_rows.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// The current row of this grid is what addClicked passes to AddGoodsLine, so these keys must match
// the columns ShowFoundGoods fills in.
QList<GridColumn> GoodsColumns() {
    return {
        GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 60),
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 110),
        GridColumn(QStringLiteral("dw"), QStringLiteral("单位"), 40),
        GridColumn(QStringLiteral("dj"), QStringLiteral("单价"), 55).number(),
        GridColumn(QStringLiteral("sl"), QStringLiteral("库存数量"), 65).number(),
        GridColumn(QStringLiteral("dzl"), QStringLiteral("最低折扣"), 65).number(),
    };
}

// Shows the rows SaleLineRows builds from m_picked; sl and hjje are the two columns marked with
// sum(). The id that removeClicked needs is the grid's key field and is not shown as a column.
QList<GridColumn> PickedColumns() {
    return {
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 110),
        GridColumn(QStringLiteral("dj"), QStringLiteral("原价"), 55).number(),
        GridColumn(QStringLiteral("sl"), QStringLiteral("消费数量"), 65).number().sum(),
        GridColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 55),
        GridColumn(QStringLiteral("zhje"), QStringLiteral("折后价"), 55).number(),
        GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额"), 70).number().sum(),
    };
}

}  // namespace

// sale is held by reference and must outlive the dialog, since saveClicked writes into it. cardNo
// and memberRate are trimmed once here and reused on every add.
TFrmXZXFSP::TFrmXZXFSP(AppContext& ctx, SaleEntry& sale, const QString& cardNo, const QString& memberRate,
                       QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_sale(sale), m_cardNo(cardNo.trimmed()), m_rate(memberRate.trimmed()) {
    setObjectName(QStringLiteral("TFrmXZXFSP"));
    setWindowTitle(QStringLiteral("选择消费商品"));
    auto* layout = new QHBoxLayout(this);
    // The build calls create m_search, m_quantity, m_goods and m_pickedGrid, so they must run
    // before the key bindings and the first fill below use those pointers.
    layout->addWidget(buildGoodsGroup(), 1);
    layout->addWidget(buildPickedGroup(), 1);
    resize(1000, 520);

    AddKey(this, QKeySequence(Qt::Key_F3), [this] { addClicked(); });
    AddKey(this, QKeySequence(Qt::CTRL | Qt::Key_D), [this] { removeClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F5), [this] { saveClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { reject(); });

    // Fills the goods list for the search text as it stands when the dialog opens, and shows the
    // still empty picked list.
    ShowFoundGoods(ctx, m_goods, m_search);
    showPicked();
    m_search->setFocus();
}

QWidget* TFrmXZXFSP::buildGoodsGroup() {
    auto* group = new QGroupBox(QStringLiteral("项目清单(商品项目)"), this);
    group->setObjectName(QStringLiteral("goodsGroup"));
    auto* tabs = new QTabWidget(group);
    tabs->setObjectName(QStringLiteral("goodsTabs"));
    auto* tab = new QWidget(tabs);
    tabs->addTab(tab, QStringLiteral("商品项目"));

    m_search = MakeEdit(QStringLiteral("searchEdit"), tab);
    m_quantity = MakeQuantityBox(QStringLiteral("quantityBox"), tab, [this] { addClicked(); });
    m_goods = new DataGrid(tab);
    m_goods->setObjectName(QStringLiteral("goodsGrid"));
    m_goods->setAccessibleName(QStringLiteral("商品项目"));
    m_goods->setColumns(GoodsColumns());
    QPushButton* add = MakeButton(QStringLiteral("增加商品(F3)"), QStringLiteral("addGoodsButton"), tab);
    connect(add, &QPushButton::clicked, this, &TFrmXZXFSP::addClicked);
    connect(m_goods, &DataGrid::activated, this, [this] { addClicked(); });
    connect(m_search, &QLineEdit::textEdited, this, [this] { ShowFoundGoods(m_ctx, m_goods, m_search); });
    // Enter moves from the search to the quantity, and there adds the goods.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_quantity->setFocus();
        m_quantity->selectAll();
    });

    auto* fields = new QGridLayout;
    AddFieldRow(fields, 0, QStringLiteral("商品名称或编号："), m_search);
    AddFieldRow(fields, 1, QStringLiteral("消费数目："), m_quantity);
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->addLayout(fields);
    tabLayout->addWidget(m_goods, 1);
    tabLayout->addLayout(ButtonRow({add}));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(tabs);
    return group;
}

QWidget* TFrmXZXFSP::buildPickedGroup() {
    auto* group = new QGroupBox(QStringLiteral("已选商品"), this);
    group->setObjectName(QStringLiteral("pickedGroup"));
    m_pickedGrid = new DataGrid(group);
    m_pickedGrid->setObjectName(QStringLiteral("pickedGrid"));
    m_pickedGrid->setAccessibleName(QStringLiteral("已选商品"));
    m_pickedGrid->setColumns(PickedColumns());
    // removeClicked reads id from the current record, so the rows must carry it although no column
    // shows it.
    m_pickedGrid->setKeyField(QStringLiteral("id"));
    QPushButton* remove = MakeButton(QStringLiteral("删除(Ctrl+D)"), QStringLiteral("removeButton"), group);
    QPushButton* save = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("saveButton"), group);
    QPushButton* close = MakeButton(QStringLiteral("关闭返回(F4)"), QStringLiteral("closeButton"), group);
    connect(remove, &QPushButton::clicked, this, &TFrmXZXFSP::removeClicked);
    connect(save, &QPushButton::clicked, this, &TFrmXZXFSP::saveClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_pickedGrid, 1);
    layout->addLayout(ButtonRow({remove, save, close}));
    return group;
}

void TFrmXZXFSP::showPicked() { m_pickedGrid->setRows(SaleLineRows(m_picked)); }

void TFrmXZXFSP::addClicked() {
    // Nothing happens when no goods row is selected, e.g. on an empty search result.
    const std::optional<SqlRow> goods = m_goods->currentRecord();
    if (!goods) return;
    // The stock covers what the sale already holds and what is picked here.
    SaleEntry counted = m_sale;
    // Both are copies: takeLines acts on pickedSoFar and counted, so a refused add leaves m_sale
    // and m_picked as they were.
    SaleEntry pickedSoFar = m_picked;
    counted.takeLines(pickedSoFar);
    // On refusal the picked grid is not redrawn; on success it is redrawn and its last row
    // selected.
    if (!AddGoodsLine(m_ctx, m_picked, counted, *goods, m_quantity, m_rate, m_cardNo, this)) return;
    showPicked();
    m_pickedGrid->selectRow(m_pickedGrid->rowCount() - 1);
}

void TFrmXZXFSP::removeClicked() {
    const std::optional<SqlRow> line = m_pickedGrid->currentRecord();
    if (!line) return;
    // m_sale is not touched here; the grid is redrawn from m_picked, so the removed line's row
    // goes with it.
    m_picked.removeLine(int(line->integer(QStringLiteral("id"))));
    showPicked();
}

void TFrmXZXFSP::saveClicked() {
    // Saved is set to 1 only on this path; every other exit rejects without setting it.
    m_sale.takeLines(m_picked);
    m_ctx.session.Saved = 1;
    accept();
}
