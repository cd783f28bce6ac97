/*
 * Dialog for adding an employee or changing one. An id of -1, the default, means add mode; the
 * modify constructor stores the id and fills five fields with trimmed text. save sends typed() to
 * UpdateEmployee or AddEmployee and reports the outcome. On success it closes through CloseSaved
 * with a message that depends on the mode.
 */
#include "settings/TFrmYGSZ_TJ.h"

#include <QGridLayout>
#include <QLineEdit>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmYGSZ_TJ::TFrmYGSZ_TJ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
}

// Stored values are shown trimmed. Unless the user edits them, the trimmed text is what gets saved
// back.
TFrmYGSZ_TJ::TFrmYGSZ_TJ(AppContext& ctx, qint64 id, const Employee& employee, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_id(id) {
    build();
    m_name->setText(employee.ygmc.trimmed());
    m_position->setText(employee.zw.trimmed());
    m_phone->setText(employee.lxdh.trimmed());
    m_address->setText(employee.lxdz.trimmed());
    m_remark->setText(employee.bz.trimmed());
}

void TFrmYGSZ_TJ::build() {
    setObjectName(QStringLiteral("TFrmYGSZ_TJ"));
    setWindowTitle(QStringLiteral("员工设置"));
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    m_position = MakeEdit(QStringLiteral("edtPosition"), this);
    m_phone = MakeEdit(QStringLiteral("edtPhone"), this);
    m_address = MakeEdit(QStringLiteral("edtAddress"), this);
    m_remark = MakeEdit(QStringLiteral("edtRemark"), this);

    auto* grid = new QGridLayout;
    AddFieldRows(grid, {{QStringLiteral("员工姓名："), m_name},
                        {QStringLiteral("所任职务："), m_position},
                        {QStringLiteral("联系电话："), m_phone},
                        {QStringLiteral("联系地址："), m_address},
                        {QStringLiteral("备注："), m_remark}});
    grid->setColumnMinimumWidth(1, 260);

    // Parented to the dialog, so it lives exactly as long as the dialog. The list gives the order
    // of the fields.
    new EnterChain({m_name, m_position, m_phone, m_address, m_remark}, this);
    AddSaveCloseButtons(this, grid, [this] { save(); });
    m_name->setFocus();
}

// Returns the text exactly as typed, untrimmed, in the same member order as the Employee built by
// the list page.
Employee TFrmYGSZ_TJ::typed() const {
    return {m_name->text(), m_position->text(), m_phone->text(), m_address->text(), m_remark->text()};
}

void TFrmYGSZ_TJ::save() {
    const Employee employee = typed();
    const Outcome outcome =
        modifying() ? UpdateEmployee(m_ctx.db, m_id, employee) : AddEmployee(m_ctx.db, employee);
    // On failure the dialog stays open so the input can be corrected.
    if (!ReportOutcome(m_ctx, outcome)) return;
    CloseSaved(m_ctx, this, modifying() ? QStringLiteral("修改成功！") : QStringLiteral("输入成功！"));
}
