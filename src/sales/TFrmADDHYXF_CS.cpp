/*
 * Runs the count-card use dialog: a read-only member group above a goods search grid, with fields
 * for the chosen goods, the number of uses and a note. Every edit of the search box refills the
 * goods grid, and a click or 选择 copies the grid's current goods into the chosen fields. 确定 checks
 * the use, asks the operator, records it, opens the commission dialog on the stored line and
 * accepts. ConsumptionSaved and LastSaleId in the session are written only after the record
 * succeeded, so the page that opened the dialog can tell a stored use from a cancelled one.
 */
#include "sales/TFrmADDHYXF_CS.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "core/session.h"
#include "sales/TFrmYGTC.h"
#include "sales/count_card_sale.h"
#include "sales/goods_picker.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// Columns of the goods grid; id and spmc are the keys chooseClicked reads from the current record.
QList<GridColumn> GoodsColumns() {
    return {
        GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 70),
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 140),
        GridColumn(QStringLiteral("dw"), QStringLiteral("单位"), 50),
        GridColumn(QStringLiteral("dj"), QStringLiteral("单价"), 60).number(),
        GridColumn(QStringLiteral("sl"), QStringLiteral("库存数量"), 70).number(),
        GridColumn(QStringLiteral("dzl"), QStringLiteral("最低折扣"), 70).number(),
    };
}

}  // namespace

TFrmADDHYXF_CS::TFrmADDHYXF_CS(AppContext& ctx, const SaleEntryMember& member, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_member(member) {
    setObjectName(QStringLiteral("TFrmADDHYXF_CS"));
    setWindowTitle(QStringLiteral("消费次数"));

    QPushButton* ok = MakeButton(QStringLiteral("确定(F5)"), QStringLiteral("okButton"), this);
    QPushButton* cancel = MakeButton(QStringLiteral("取消(F4)"), QStringLiteral("cancelButton"), this);
    connect(ok, &QPushButton::clicked, this, &TFrmADDHYXF_CS::confirmClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildMemberGroup());
    layout->addWidget(buildGoodsGroup(), 1);
    layout->addLayout(ButtonRow({ok, cancel}));
    resize(640, 560);

    // The keys mirror the two buttons, so F5 confirms exactly as a click on 确定 would.
    AddKey(this, QKeySequence(Qt::Key_F5), [this] { confirmClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { reject(); });
    new EnterChain({m_uses, m_note, ok}, this);

    // The grid is filled before the dialog shows, so goods are listed before anything is typed;
    // focus then starts in the search box.
    searchClicked();
    m_search->setFocus();
}

QWidget* TFrmADDHYXF_CS::buildMemberGroup() {
    auto* group = new QGroupBox(QStringLiteral("会员信息"), this);
    group->setObjectName(QStringLiteral("memberGroup"));
    auto* grid = new QGridLayout(group);
    AddFieldRow(grid, 0, QStringLiteral("会员卡号："),
                ReadOnlyField(QStringLiteral("cardNo"), m_member.hykh, group));
    AddFieldRow(grid, 0, QStringLiteral("会员姓名："),
                ReadOnlyField(QStringLiteral("memberName"), m_member.hyxm, group), 2);
    AddFieldRow(grid, 1, QStringLiteral("剩余次数："),
                ReadOnlyField(QStringLiteral("usesLeft"), m_member.firstFigure, group));
    AddFieldRow(grid, 1, QStringLiteral("消费次数："),
                ReadOnlyField(QStringLiteral("saleCount"), m_member.secondFigure, group), 2);
    return group;
}

QWidget* TFrmADDHYXF_CS::buildGoodsGroup() {
    auto* group = new QGroupBox(QStringLiteral("会员消费项目（单击选择）"), this);
    group->setObjectName(QStringLiteral("goodsGroup"));
    m_search = MakeEdit(QStringLiteral("searchEdit"), group);
    QPushButton* search = MakeButton(QStringLiteral("查询"), QStringLiteral("searchButton"), group);
    connect(search, &QPushButton::clicked, this, &TFrmADDHYXF_CS::searchClicked);
    connect(m_search, &QLineEdit::textEdited, this, &TFrmADDHYXF_CS::searchClicked);
    connect(m_search, &QLineEdit::returnPressed, this, &TFrmADDHYXF_CS::searchClicked);

    m_goods = new DataGrid(group);
    m_goods->setObjectName(QStringLiteral("goodsGrid"));
    m_goods->setAccessibleName(QStringLiteral("会员消费项目"));
    m_goods->setColumns(GoodsColumns());
    // Both a single click and the grid's activation choose, as the group title's 单击选择 promises.
    connect(m_goods->tableView(), &QTableView::clicked, this, &TFrmADDHYXF_CS::chooseClicked);
    connect(m_goods, &DataGrid::activated, this, &TFrmADDHYXF_CS::chooseClicked);
    QPushButton* choose = MakeButton(QStringLiteral("选择"), QStringLiteral("chooseButton"), group);
    connect(choose, &QPushButton::clicked, this, &TFrmADDHYXF_CS::chooseClicked);

    // The chosen fields start empty; confirming with nothing chosen sends an empty id to
    // CheckCountCardUse, which decides the refusal.
    m_chosenId = ReadOnlyField(QStringLiteral("chosenId"), QString(), group);
    m_chosenName = ReadOnlyField(QStringLiteral("chosenName"), QString(), group);
    m_uses = new QSpinBox(group);
    m_uses->setObjectName(QStringLiteral("usesBox"));
    // At least one use is always taken; the upper bound only caps what the box accepts.
    m_uses->setRange(1, 10000);
    m_uses->setValue(1);
    m_note = MakeEdit(QStringLiteral("noteEdit"), group);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(BuddyLabel(QStringLiteral("商品名称或编号："), m_search, group));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(search);
    auto* usesRow = new QHBoxLayout;
    usesRow->addWidget(m_uses);
    usesRow->addWidget(new QLabel(QStringLiteral("次"), group));
    usesRow->addStretch();
    auto* fields = new QGridLayout;
    AddFieldRow(fields, 0, QStringLiteral("已选商品编号："), m_chosenId);
    AddFieldRow(fields, 0, QStringLiteral("已选商品名称："), m_chosenName, 2);
    fields->addWidget(BuddyLabel(QStringLiteral("本次消费："), m_uses, group), 1, 0, Qt::AlignRight);
    fields->addLayout(usesRow, 1, 1);
    AddFieldRow(fields, 2, QStringLiteral("备注信息："), m_note, 0, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(searchRow);
    layout->addWidget(m_goods, 1);
    layout->addLayout(ButtonRow({choose}));
    layout->addLayout(fields);
    return group;
}

void TFrmADDHYXF_CS::searchClicked() {
    // Runs on the button, on Enter and on every edit, always with the box's current text.
    ShowFoundGoods(m_ctx, m_goods, m_search);
}

void TFrmADDHYXF_CS::chooseClicked() {
    const std::optional<SqlRow> goods = m_goods->currentRecord();
    // With no current row the earlier choice stays as it was.
    if (!goods) return;
    m_chosenId->setText(goods->text(QStringLiteral("id")).trimmed());
    m_chosenName->setText(goods->text(QStringLiteral("spmc")).trimmed());
}

// Refusals are notices ("提示"), as the operator may put them right at once;
// a database failure is an error.
bool TFrmADDHYXF_CS::showRefusal(const Outcome& outcome) {
    // Anything but Invalid goes to ReportOutcome, whose result decides; Invalid is shown as a
    // notice and always stops the caller with false.
    if (outcome.kind() != Outcome::Kind::Invalid) return ReportOutcome(m_ctx, outcome);
    m_ctx.prompter.information(outcome.message(), QStringLiteral("提示"));
    return false;
}

void TFrmADDHYXF_CS::confirmClicked() {
    // Commits a number still being typed, so pressing F5 right after typing 5 in the box records 5
    // uses, not the previous value.
    m_uses->interpretText();
    // The goods the operator sees as chosen is the one written, wherever the
    // grid's cursor went since.
    const CountCardUse use{m_member.hykh, m_chosenId->text(), m_uses->value(), m_note->text()};
    // The check runs before the question, so a refused use never reaches the confirmation.
    if (!showRefusal(CheckCountCardUse(m_ctx.db, use))) return;
    const QString question = QStringLiteral("会员:%1,消费商品:%2,%3次,是否支付？")
                                 .arg(m_member.hyxm, m_chosenName->text())
                                 .arg(use.uses);
    // Declining leaves nothing written.
    if (!m_ctx.prompter.question(question, QStringLiteral("提示"))) return;
    const CountCardResult result =
        RecordCountCardUse(m_ctx.db, use, m_ctx.session.CurrentOperator, QDateTime::currentDateTime());
    // A failed record returns before the session is touched, so ConsumptionSaved keeps the value
    // the page set before opening this dialog.
    if (!showRefusal(result.outcome)) return;
    // Set before the commission dialog runs, so the page reloads and selects the stored sale
    // however that dialog ends.
    m_ctx.session.ConsumptionSaved = 1;
    m_ctx.session.LastSaleId = result.saleId;
    TFrmYGTC commission(m_ctx, result.line, result.saleId, m_member.hykh, this);
    commission.exec();
    // Accepted whatever the commission dialog returned: the use is already stored.
    accept();
}
