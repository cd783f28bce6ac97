/*
 * Builds the widgets of the sale entry screen: the read-only member group, the sale group, the
 * grid columns for the lines and the points-rate choices. BuildSaleGroup puts the sale's fields on
 * page 0 of a stacked widget. SaleNoteEditor adds a note panel as a later page. 编辑 copies the
 * one-line note into the panel, and 确定 copies it back; both it and 关闭 return to the fields.
 * Nothing here checks or saves the values; the widgets are handed back in SaleGroup.
 */
#include "sales/sale_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/shop_settings.h"
#include "sales/consumption_page.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// The note field with 编辑, and the panel that becomes the page of stack
// after the fields'.
class SaleNoteEditor final : public QObject {
public:
    SaleNoteEditor(QStackedWidget* stack, QWidget* parent);

    QLineEdit* field() const { return m_field; }
    QPushButton* editButton() const { return m_edit; }
    void showPanel();

private:
    QStackedWidget* m_stack;
    QLineEdit* m_field;
    QPushButton* m_edit;
    QWidget* m_panel;
    QPlainTextEdit* m_box;
};

// The field and button belong to the fields page. The panel is created in stack and appended after
// it, so the fields page must already be index 0.
SaleNoteEditor::SaleNoteEditor(QStackedWidget* stack, QWidget* parent) : QObject(parent), m_stack(stack) {
    m_field = MakeEdit(QStringLiteral("noteEdit"), parent);
    m_edit = MakeButton(QStringLiteral("编辑"), QStringLiteral("editNoteButton"), parent);
    connect(m_edit, &QPushButton::clicked, this, &SaleNoteEditor::showPanel);

    auto* panel = new QGroupBox(QStringLiteral("消费备注"), stack);
    panel->setObjectName(QStringLiteral("notePanel"));
    m_panel = panel;
    m_box = new QPlainTextEdit(panel);
    m_box->setObjectName(QStringLiteral("notePanelEdit"));
    m_box->setAccessibleName(QStringLiteral("消费备注"));
    QPushButton* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("noteOkButton"), panel);
    QPushButton* close = MakeButton(QStringLiteral("关闭"), QStringLiteral("noteCloseButton"), panel);
    // 确定 overwrites the field with the panel text, while 关闭 returns without copying anything.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_field->setText(m_box->toPlainText());
        m_stack->setCurrentIndex(0);
    });
    connect(close, &QPushButton::clicked, this, [this] { m_stack->setCurrentIndex(0); });
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(m_box, 1);
    layout->addLayout(ButtonRow({ok, close}));
    stack->addWidget(panel);
}

// The panel always starts from the field's current text, so edits left with 关闭 are gone the next
// time it opens.
void SaleNoteEditor::showPanel() {
    m_box->setPlainText(m_field->text());
    m_stack->setCurrentWidget(m_panel);
    m_box->setFocus();
}

}  // namespace

// Every member value is shown read-only. The fourth and fifth rows take both caption and value
// from member.
QGroupBox* BuildSaleMemberGroup(const SaleEntryMember& member, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("会员信息"), parent);
    group->setObjectName(QStringLiteral("memberGroup"));
    auto* grid = new QGridLayout(group);
    AddFieldRows(
        grid,
        {
            {QStringLiteral("会员卡号："), ReadOnlyField(QStringLiteral("cardNo"), member.hykh, group)},
            {QStringLiteral("会员姓名："), ReadOnlyField(QStringLiteral("memberName"), member.hyxm, group)},
            {QStringLiteral("会员级别："), ReadOnlyField(QStringLiteral("level"), member.level, group)},
            {member.firstCaption, ReadOnlyField(QStringLiteral("firstFigure"), member.firstFigure, group)},
            {member.secondCaption, ReadOnlyField(QStringLiteral("secondFigure"), member.secondFigure, group)},
            {QStringLiteral("累计金额："), ReadOnlyField(QStringLiteral("accumulated"), member.hyje, group)},
        });
    return group;
}

// Keys and order follow SaleLine's fields and the receipt grid's columns. Quantity and line total
// are marked for sums.
QList<GridColumn> SaleLineColumns() {
    return {
        GridColumn(QStringLiteral("spid"), QStringLiteral("商品编号"), 80),
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 130),
        GridColumn(QStringLiteral("dj"), QStringLiteral("单价"), 60).number(),
        GridColumn(QStringLiteral("dzl"), QStringLiteral("打折率"), 60),
        GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 50).number().sum(),
        GridColumn(QStringLiteral("zhje"), QStringLiteral("折合单价"), 70).number(),
        GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额"), 80).number().sum(),
    };
}

bool FillPointsRates(AppContext& ctx, QComboBox* box) {
    // The rules come with the one in force first; it is chosen.
    const SqlRows rules = LoadPointsRules(ctx.db);
    // When ReportReadFailure returns false, the box gets no items and the caller is told through
    // the result.
    if (!ReportReadFailure(ctx, rules)) return false;
    // Items follow the order of the rules, so index 0 is the rule in force.
    for (const SqlRow rule : rules) box->addItem(FormatNumber(rule.number(QStringLiteral("jf"))));
    box->setCurrentIndex(0);
    return true;
}

SaleGroup BuildSaleGroup(QWidget* parent) {
    SaleGroup g;
    g.group = new QGroupBox(QStringLiteral("消费及打折"), parent);
    g.group->setObjectName(QStringLiteral("saleGroup"));
    // The sale's fields, or the note panel over them.
    auto* stack = new QStackedWidget(g.group);
    stack->setObjectName(QStringLiteral("saleStack"));
    // The fields page is added first so that it is index 0, the page the note panel's buttons
    // return to.
    auto* fields = new QWidget(stack);
    stack->addWidget(fields);

    g.amount = MakeEdit(QStringLiteral("amountEdit"), fields);
    g.rate = new QComboBox(fields);
    g.rate->setObjectName(QStringLiteral("rateBox"));
    g.rate->setAccessibleName(QStringLiteral("消费几元积一分"));
    g.date = new DateField(QStringLiteral("saleDate"), fields);
    // The editor is a QObject child of the fields page, which keeps its connections alive as long
    // as the page. Its panel becomes the stack's next page.
    auto* note = new SaleNoteEditor(stack, fields);
    g.note = note->field();
    g.print = new QCheckBox(QStringLiteral("打印小票"), fields);
    g.print->setObjectName(QStringLiteral("printReceipt"));
    g.settle = MakeButton(QStringLiteral("收费确定(F5)"), QStringLiteral("settleButton"), fields);
    g.close = MakeButton(QStringLiteral("关闭返回(F4)"), QStringLiteral("closeButton"), fields);

    auto* rateRow = new QHBoxLayout;
    auto* before = new QLabel(QStringLiteral("消费"), fields);
    // The 消费 label is the combo box's buddy, so its mnemonic and accessibility point at the rate.
    before->setBuddy(g.rate);
    rateRow->addWidget(before);
    rateRow->addWidget(g.rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("元积一分"), fields));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(g.note, 1);
    noteRow->addWidget(note->editButton());

    auto* grid = new QGridLayout;
    AddFieldRow(grid, 0, QStringLiteral("此次消费金额共计："), g.amount);
    // The rate row has no caption cell in column 0; its labels sit on either side of the combo box
    // in column 1.
    grid->addLayout(rateRow, 1, 1);
    AddFieldRow(grid, 2, QStringLiteral("消费日期："), g.date);
    grid->addWidget(BuddyLabel(QStringLiteral("消费备注："), g.note, fields), 3, 0, Qt::AlignRight);
    grid->addLayout(noteRow, 3, 1);
    grid->addWidget(g.print, 4, 1);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(grid);
    fieldsLayout->addStretch();
    fieldsLayout->addLayout(ButtonRow({g.settle, g.close}));

    auto* layout = new QVBoxLayout(g.group);
    layout->addWidget(stack);
    return g;
}
