/*
 * Dialog for a discount level, covering add mode and modify mode. Modify mode remembers the
 * original id so the stored row is found even after the id field has been changed. The rate and
 * the two range fields are numeric, and an empty rate becomes 0.00. save stores the row and closes
 * through CloseSaved, with a message only when adding.
 */
#include "settings/TFrmZKKSZ.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmZKKSZ::TFrmZKKSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

// m_originalId is what UpdateDiscountLevel uses to find the row; the edited id is sent as part of
// the new values.
TFrmZKKSZ::TFrmZKKSZ(AppContext& ctx, const DiscountLevel& level, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_originalId(level.id) {
    build();
    m_id->setText(level.id);
    m_name->setText(level.kmc);
    m_rate->setText(level.zkl);
    m_from->setText(level.sx);
    m_to->setText(level.xx);
}

void TFrmZKKSZ::build() {
    setObjectName(QStringLiteral("TFrmZKKSZ"));
    setWindowTitle(QStringLiteral("折扣卡设置"));
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    // The 1.00 starting value only remains in add mode, because the modify constructor overwrites
    // it.
    m_rate = MakeEdit(QStringLiteral("edtRate"), this, QStringLiteral("1.00"));
    m_from = MakeEdit(QStringLiteral("edtFrom"), this);
    m_to = MakeEdit(QStringLiteral("edtTo"), this);
    for (QLineEdit* e : {m_rate, m_from, m_to}) MakeNumeric(e);
    FillWhenLeftEmpty(m_rate, QStringLiteral("0.00"));
    m_to->setAccessibleName(QStringLiteral("折扣区间止"));

    auto* grid = new QGridLayout;
    AddFieldRow(grid, 0, QStringLiteral("编号："), m_id, 0, 3);
    AddFieldRow(grid, 1, QStringLiteral("等级名称："), m_name, 0, 3);
    AddFieldRow(grid, 2, QStringLiteral("折扣率："), m_rate);
    auto* hint = new QLabel(QStringLiteral("0.8为八折"), this);
    hint->setObjectName(QStringLiteral("lblRateHint"));
    // The hint sits beside the rate in row 2 and spans columns 2 and 3.
    grid->addWidget(hint, 2, 2, 1, 2);
    AddFieldRow(grid, 3, QStringLiteral("折扣区间："), m_from);
    // Row 3 lays out the range as from, 至, to across columns 1 to 3.
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 3, 2, Qt::AlignCenter);
    grid->addWidget(m_to, 3, 3);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(3, 110);

    new EnterChain({m_id, m_name, m_rate, m_from, m_to}, this);
    AddSaveCloseButtons(this, grid, [this] { save(); });
    m_id->setFocus();
}

DiscountLevel TFrmZKKSZ::typed() const {
    return {m_id->text(), m_name->text(), m_rate->text(), m_from->text(), m_to->text()};
}

// Text that is empty or only spaces, such as "  ", becomes "0.00" before typed() is read.
void TFrmZKKSZ::save() {
    // An emptied rate field counts as it reads after leaving it.
    if (m_rate->text().trimmed().isEmpty()) m_rate->setText(QStringLiteral("0.00"));
    const DiscountLevel level = typed();
    const Outcome outcome =
        m_modifying ? UpdateDiscountLevel(m_ctx.db, m_originalId, level) : AddDiscountLevel(m_ctx.db, level);
    if (!ReportOutcome(m_ctx, outcome)) return;
    // Modify mode passes an empty message; add mode reports 输入成功！.
    CloseSaved(m_ctx, this, m_modifying ? QString() : QStringLiteral("输入成功！"));
}
