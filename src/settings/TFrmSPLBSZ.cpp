/*
 * Adds a goods category, or modifies the one it is given. Both constructors share build(). The
 * modifying constructor also keeps the original id, fills the fields and makes the name read-only.
 * save() sends the original id, the typed id and the discount to UpdateCategory when modifying, so
 * the name is never changed. When adding, it passes all three fields to AddCategory.
 */
#include "settings/TFrmSPLBSZ.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmSPLBSZ::TFrmSPLBSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

TFrmSPLBSZ::TFrmSPLBSZ(AppContext& ctx, const GoodsCategory& category, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_originalId(category.id) {
    build();
    m_id->setText(category.id);
    m_name->setText(category.lbmc);
    m_name->setReadOnly(true);
    m_discount->setText(category.lbzk);
}

void TFrmSPLBSZ::build() {
    setObjectName(QStringLiteral("TFrmSPLBSZ"));
    setWindowTitle(QStringLiteral("商品类别设置"));
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    // The discount starts as 1.00 and is refilled with 1 when left empty. As the note says, 1
    // means no discount and 0.8 sells at eight tenths of the price.
    m_discount = MakeEdit(QStringLiteral("edtDiscount"), this, QStringLiteral("1.00"));
    MakeNumeric(m_discount);
    FillWhenLeftEmpty(m_discount, QStringLiteral("1"));

    auto* grid = new QGridLayout;
    AddFieldRows(grid, {{QStringLiteral("类别编号："), m_id},
                        {QStringLiteral("类别名称："), m_name},
                        {QStringLiteral("类别折扣："), m_discount}});
    grid->setColumnMinimumWidth(1, 200);
    auto* note = new QLabel(QStringLiteral("类别折扣为销售该商品时的折扣\n1为不打折，0.8为八折。"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    // The note sits under the field column, below the three rows that AddFieldRows fills.
    grid->addWidget(note, 3, 1);

    new EnterChain({m_id, m_name, m_discount}, this);
    AddSaveCloseButtons(this, grid, [this] { save(); });
    m_id->setFocus();
}

void TFrmSPLBSZ::save() {
    const Outcome outcome = m_modifying
                                ? UpdateCategory(m_ctx.db, m_originalId, m_id->text(), m_discount->text())
                                : AddCategory(m_ctx.db, {m_id->text(), m_name->text(), m_discount->text()});
    // A failed add or update leaves the dialog open with its fields intact.
    if (!ReportOutcome(m_ctx, outcome)) return;
    // A success message is passed only when adding; a modification closes without one.
    CloseSaved(m_ctx, this, m_modifying ? QString() : QStringLiteral("输入成功！"));
}
