/*
 * Edits one card scheme: a combo box picks one of three kinds, and a stacked widget shows that
 * kind's amount fields. The combo index plus one is the SchemeKind value, and the same index
 * selects the panel, so the item order, the panel order and the enum values must agree. typed()
 * reads only the current kind's fields into a CardScheme. save() then adds the scheme, or updates
 * the row with the number the dialog was opened with.
 */
#include "settings/TFrmJCKSZ.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// One line of a kind's panel: texts and fields side by side.
QWidget* PanelRow(std::initializer_list<QWidget*> parts, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : parts) {
        // The parts come in without a parent (Text creates its labels that way) and are reparented
        // to the panel that lays them out.
        part->setParent(panel);
        row->addWidget(part);
    }
    // The trailing stretch keeps the texts and fields packed at the left of the panel.
    row->addStretch();
    return panel;
}

// Parentless on purpose: PanelRow gives the label its parent.
QLabel* Text(const QString& text) {
    return new QLabel(text);
}

}  // namespace

TFrmJCKSZ::TFrmJCKSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

TFrmJCKSZ::TFrmJCKSZ(AppContext& ctx, const CardScheme& scheme, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_originalId(scheme.id) {
    build();
    m_id->setText(scheme.id);
    m_name->setText(scheme.kmc);
    // Setting the combo index switches the panel through the connection made in build(). For kind
    // 1 the index is already 0, so no signal fires, but the panel already shows page 0.
    chooseKind(scheme.kind);
    // The kind is locked in modify mode, so typed() always reads the same kind's fields that were
    // filled here.
    m_kind->setEnabled(false);
    switch (scheme.kind) {
        case SchemeKind::Deposit:
            m_credit->setText(scheme.credit);
            break;
        case SchemeKind::CashBack:
            m_ljxf2->setText(scheme.ljxf);
            m_zhje2->setText(scheme.zhje);
            break;
        case SchemeKind::CountCard:
            // A count card keeps its number of uses in zhje, the field a cash-back scheme uses for
            // its cash amount; typed() writes it back the same way.
            m_ljxf3->setText(scheme.ljxf);
            m_count3->setText(scheme.zhje);
            break;
    }
}

// Each amount field accepts numbers only, is refilled with 0 when left empty, and starts with the
// given text.
QLineEdit* TFrmJCKSZ::amountEdit(const QString& objectName, const QString& text) {
    QLineEdit* edit = MakeEdit(objectName, this, text);
    MakeNumeric(edit);
    FillWhenLeftEmpty(edit, QStringLiteral("0"));
    edit->setFixedWidth(90);
    return edit;
}

void TFrmJCKSZ::build() {
    setObjectName(QStringLiteral("TFrmJCKSZ"));
    setWindowTitle(QStringLiteral("储值卡设置"));
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_id->setMaxLength(6);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    m_name->setMaxLength(10);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cmbKind"));
    m_kind->addItems(
        {QStringLiteral("1：存款优惠"), QStringLiteral("2：消费金额转现金"), QStringLiteral("3：计次卡")});

    m_credit = amountEdit(QStringLiteral("edtCredit"), QStringLiteral("100"));
    m_credit->setAccessibleName(QStringLiteral("交费100元实际存入卡中"));
    m_ljxf2 = amountEdit(QStringLiteral("edtCashBackThreshold"), QStringLiteral("100"));
    m_ljxf2->setAccessibleName(QStringLiteral("累计消费"));
    m_zhje2 = amountEdit(QStringLiteral("edtCashBackAmount"), QStringLiteral("100"));
    m_zhje2->setAccessibleName(QStringLiteral("转换现金"));
    m_ljxf3 = amountEdit(QStringLiteral("edtPackagePrice"), QStringLiteral("100"));
    m_ljxf3->setAccessibleName(QStringLiteral("交费"));
    m_count3 = amountEdit(QStringLiteral("edtPackageUses"), QStringLiteral("10"));
    m_count3->setAccessibleName(QStringLiteral("可消费次数"));

    m_panels = new QStackedWidget(this);
    m_panels->setObjectName(QStringLiteral("kindPanels"));
    m_panels->addWidget(PanelRow({Text(QStringLiteral("交费100元实际存入卡中")), m_credit}, m_panels));
    m_panels->addWidget(PanelRow(
        {Text(QStringLiteral("累计消费")), m_ljxf2, Text(QStringLiteral("转换现金")), m_zhje2}, m_panels));
    m_panels->addWidget(PanelRow({Text(QStringLiteral("交费")), m_ljxf3, Text(QStringLiteral("元，可消费")),
                                  m_count3, Text(QStringLiteral("次"))},
                                 m_panels));
    // The combo index drives the panel index directly, so the three addWidget calls above must
    // follow the order of the combo items.
    connect(m_kind, &QComboBox::currentIndexChanged, m_panels, &QStackedWidget::setCurrentIndex);

    auto* grid = new QGridLayout;
    AddFieldRow(grid, 0, QStringLiteral("编号："), m_id);
    AddFieldRow(grid, 1, QStringLiteral("优惠名称："), m_name);
    AddFieldRow(grid, 2, QStringLiteral("优惠种类："), m_kind);
    grid->addWidget(m_panels, 3, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 200);

    // Fields of the panels not shown are skipped.
    new EnterChain({m_id, m_name, m_kind, m_credit, m_ljxf2, m_zhje2, m_ljxf3, m_count3}, this);
    AddSaveCloseButtons(this, grid, [this] { save(); });
    m_id->setFocus();
}

void TFrmJCKSZ::chooseKind(SchemeKind kind) {
    // Turns a kind into a combo index by subtracting one: kind 3 selects index 2, 计次卡.
    m_kind->setCurrentIndex(int(kind) - 1);
}

SchemeKind TFrmJCKSZ::kind() const {
    // The inverse of chooseKind: index 1, 消费金额转现金, gives kind 2.
    return SchemeKind(m_kind->currentIndex() + 1);
}

CardScheme TFrmJCKSZ::typed() const {
    CardScheme scheme;
    scheme.id = m_id->text();
    scheme.kmc = m_name->text();
    scheme.kind = kind();
    // Only the current kind's fields are read; the fields of the other kinds keep the CardScheme
    // defaults, whatever their hidden edits hold.
    switch (scheme.kind) {
        case SchemeKind::Deposit:
            scheme.credit = m_credit->text();
            break;
        case SchemeKind::CashBack:
            scheme.ljxf = m_ljxf2->text();
            scheme.zhje = m_zhje2->text();
            break;
        case SchemeKind::CountCard:
            scheme.ljxf = m_ljxf3->text();
            scheme.zhje = m_count3->text();
            break;
    }
    return scheme;
}

void TFrmJCKSZ::save() {
    const CardScheme scheme = typed();
    const Outcome outcome =
        m_modifying ? UpdateCardScheme(m_ctx.db, m_originalId, scheme) : AddCardScheme(m_ctx.db, scheme);
    if (!ReportOutcome(m_ctx, outcome)) return;
    // Add mode passes the 输入成功！ text to CloseSaved; modify mode passes an empty one.
    CloseSaved(m_ctx, this, m_modifying ? QString() : QStringLiteral("输入成功！"));
}
