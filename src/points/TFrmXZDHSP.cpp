/*
 * A dialog lets the operator choose gifts for the member with card number m_hykh. On the left, a
 * search box, a quantity box and a goods grid show the results of SearchExchangeGoods. On the
 * right, the lines already chosen are kept in m_chosen and mirrored to a grid with totals.
 * addClicked lets ChooseExchangeLine check the picked goods against m_chosen and then appends the
 * line. removeClicked drops a line by its row index. saveClicked passes every line to SaveExchange
 * and, on success, writes the new balance and Saved into the session before accepting.
 */
#include "points/TFrmXZDHSP.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/short_code.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// These are the columns of the search rows: number, name, stock, and points per piece (dhjf).
QList<GridColumn> GoodsColumns() {
    return {
        GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 70),
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 130),
        GridColumn(QStringLiteral("sl"), QStringLiteral("库存数量"), 70).number(),
        GridColumn(QStringLiteral("dhjf"), QStringLiteral("兑换积分"), 70).number(),
    };
}

// The footer sums the pieces and the points (hjje) over all chosen lines.
QList<GridColumn> ChosenColumns() {
    return {
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 130).footer(QStringLiteral("合计：")),
        GridColumn(QStringLiteral("sl"), QStringLiteral("兑换数量"), 70).number().sum(),
        GridColumn(QStringLiteral("hjje"), QStringLiteral("兑换分数"), 70).number().sum(),
    };
}

}  // namespace

// Refusals of kind Invalid are shown as a plain information message and give false. Every other
// kind, ok included, goes to ReportOutcome, and its result is returned.
bool ReportExchangeOutcome(AppContext& ctx, const Outcome& outcome) {
    if (outcome.kind() != Outcome::Kind::Invalid) return ReportOutcome(ctx, outcome);
    ctx.prompter.information(outcome.message(), QStringLiteral("提示"));
    return false;
}

TFrmXZDHSP::TFrmXZDHSP(AppContext& ctx, const QString& hykh, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_hykh(hykh.trimmed()) {
    setObjectName(QStringLiteral("TFrmXZDHSP"));
    setWindowTitle(QStringLiteral("选择兑换商品"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildGoodsGroup(), 1);
    layout->addWidget(buildChosenGroup(), 1);
    resize(820, 460);

    AddKey(this, QKeySequence(Qt::Key_F3), [this] { addClicked(); });
    AddKey(this, QKeySequence(Qt::CTRL | Qt::Key_D), [this] { removeClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F5), [this] { saveClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { closeClicked(); });

    // The first search runs on the empty search text, so the goods grid is filled when the dialog
    // opens.
    search();
    showChosen();
    m_search->setFocus();
}

QWidget* TFrmXZDHSP::buildGoodsGroup() {
    auto* group = new QGroupBox(QStringLiteral("项目清单"), this);
    group->setObjectName(QStringLiteral("goodsGroup"));
    m_search = MakeEdit(QStringLiteral("searchEdit"), group);
    m_quantity = new QSpinBox(group);
    m_quantity->setObjectName(QStringLiteral("quantityBox"));
    // The range keeps the quantity between 1 and 10000, so zero or negative pieces cannot be asked
    // for.
    m_quantity->setRange(1, 10000);
    m_quantity->setValue(1);
    m_goods = new DataGrid(group);
    m_goods->setObjectName(QStringLiteral("goodsGrid"));
    m_goods->setAccessibleName(QStringLiteral("兑换商品"));
    m_goods->setColumns(GoodsColumns());
    QPushButton* add = MakeButton(QStringLiteral("增加商品(F3)"), QStringLiteral("addGoodsButton"), group);
    connect(add, &QPushButton::clicked, this, &TFrmXZDHSP::addClicked);
    // Activating a goods row adds it with the current quantity, the same as F3.
    connect(m_goods, &DataGrid::activated, this, [this] { addClicked(); });
    connect(m_search, &QLineEdit::textEdited, this, [this] { search(); });
    // Enter in the search box does not add anything. It moves to the quantity and selects it, so
    // typing replaces the old number.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_quantity->setFocus();
        m_quantity->selectAll();
    });

    auto* fields = new QGridLayout;
    AddFieldRow(fields, 0, QStringLiteral("商品名称或编号："), m_search);
    AddFieldRow(fields, 1, QStringLiteral("兑换数目："), m_quantity);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(fields);
    layout->addWidget(m_goods, 1);
    layout->addLayout(ButtonRow({add}));
    return group;
}

QWidget* TFrmXZDHSP::buildChosenGroup() {
    auto* group = new QGroupBox(QStringLiteral("已选商品"), this);
    group->setObjectName(QStringLiteral("chosenGroup"));
    m_chosenGrid = new DataGrid(group);
    m_chosenGrid->setObjectName(QStringLiteral("chosenGrid"));
    m_chosenGrid->setAccessibleName(QStringLiteral("已选商品"));
    m_chosenGrid->setColumns(ChosenColumns());
    QPushButton* remove = MakeButton(QStringLiteral("删除(Ctrl+D)"), QStringLiteral("removeButton"), group);
    QPushButton* save = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("saveButton"), group);
    QPushButton* close = MakeButton(QStringLiteral("关闭返回(F4)"), QStringLiteral("closeButton"), group);
    connect(remove, &QPushButton::clicked, this, &TFrmXZDHSP::removeClicked);
    connect(save, &QPushButton::clicked, this, &TFrmXZDHSP::saveClicked);
    connect(close, &QPushButton::clicked, this, &TFrmXZDHSP::closeClicked);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_chosenGrid, 1);
    layout->addLayout(ButtonRow({remove, save, close}));
    return group;
}

void TFrmXZDHSP::search() {
    const QString text = m_search->text();
    m_goods->reload([this, &text] {
        // The third argument comes from IsTypingGoodsName, which looks at both the text and the
        // cursor position.
        return SearchExchangeGoods(m_ctx.db, text, IsTypingGoodsName(text, m_search->cursorPosition()));
    });
}

void TFrmXZDHSP::showChosen() {
    QList<QVariantList> rows;
    // Rows are built in m_chosen order, so grid row i is m_chosen[i], and removeClicked relies on
    // that. sl is turned into a double so that it matches the number column it is summed in.
    for (const ExchangeLine& l : m_chosen) rows.append({l.spid, l.spmc, double(l.sl), l.hjje});
    m_chosenGrid->setRows(SqlRows(QStringList{QStringLiteral("spid"), QStringLiteral("spmc"),
                                              QStringLiteral("sl"), QStringLiteral("hjje")},
                                  std::move(rows)));
}

void TFrmXZDHSP::addClicked() {
    const std::optional<SqlRow> goods = m_goods->currentRecord();
    if (!goods) return;
    // interpretText commits a number typed but not yet confirmed, so value() matches what the box
    // shows.
    m_quantity->interpretText();
    ExchangeLine line;
    // The lines already chosen are passed in, so the check can take them into account. line is
    // appended only when the outcome is ok.
    const Outcome chosen = ChooseExchangeLine(m_ctx.db, m_chosen, *goods, m_quantity->value(), &line);
    if (!ReportExchangeOutcome(m_ctx, chosen)) {
        // After a refusal, focus goes back to the quantity, selected for retyping.
        m_quantity->setFocus();
        m_quantity->selectAll();
        return;
    }
    m_chosen.append(line);
    showChosen();
    // Selects the new last line. For example, with two lines chosen, the third append makes the
    // size 3 and selects row 2.
    m_chosenGrid->selectRow(int(m_chosen.size()) - 1);
}

void TFrmXZDHSP::removeClicked() {
    const int row = m_chosenGrid->currentRow();
    // currentRow is -1 when nothing is selected, and the bounds check stops removeAt from running
    // on an invalid index.
    if (row < 0 || row >= m_chosen.size()) return;
    m_chosen.removeAt(row);
    showChosen();
}

void TFrmXZDHSP::saveClicked() {
    // SaveExchange fills points, which is read only after a successful save.
    double points = 0;
    const Outcome saved = SaveExchange(m_ctx.db, m_hykh, m_chosen, m_ctx.session.CurrentOperator,
                                       QDate::currentDate(), &points);
    // On a refusal the dialog stays open and the chosen lines are kept.
    if (!ReportExchangeOutcome(m_ctx, saved)) return;
    m_ctx.session.ExchangeNewBalance = points;
    m_ctx.session.Saved = 1;
    accept();
}

void TFrmXZDHSP::closeClicked() {
    CloseCancelled(m_ctx, this);
}
