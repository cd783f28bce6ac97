#include "sales/sale_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/shop_settings.h"
#include "sales/consumption_page.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

QGroupBox* BuildSaleMemberGroup(const SaleEntryMember& member, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("会员信息"), parent);
    group->setObjectName(QStringLiteral("memberGroup"));
    auto* grid = new QGridLayout(group);
    AddFieldRows(grid, {
                           {QStringLiteral("会员卡号："), ReadOnlyField(QStringLiteral("cardNo"), member.hykh, group)},
                           {QStringLiteral("会员姓名："), ReadOnlyField(QStringLiteral("memberName"), member.hyxm, group)},
                           {QStringLiteral("会员级别："), ReadOnlyField(QStringLiteral("level"), member.level, group)},
                           {member.firstCaption,
                            ReadOnlyField(QStringLiteral("firstFigure"), member.firstFigure, group)},
                           {member.secondCaption,
                            ReadOnlyField(QStringLiteral("secondFigure"), member.secondFigure, group)},
                           {QStringLiteral("累计金额："), ReadOnlyField(QStringLiteral("accumulated"), member.hyje, group)},
                       });
    return group;
}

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

void FillPointsRates(AppContext& ctx, QComboBox* box) {
    // The rules come with the one in force first; it is chosen.
    const SqlRows rules = LoadPointsRules(ctx.db);
    if (!ReportReadFailure(ctx, rules)) return;
    for (const SqlRow rule : rules) box->addItem(FormatNumber(rule.number(QStringLiteral("jf"))));
    box->setCurrentIndex(0);
}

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

void SaleNoteEditor::showPanel() {
    m_box->setPlainText(m_field->text());
    m_stack->setCurrentWidget(m_panel);
    m_box->setFocus();
}
