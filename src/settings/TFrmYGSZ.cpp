/*
 * Employee list page: a grid keyed on the integer id with add, modify and delete, built from a
 * small action table. Add and modify open TFrmYGSZ_TJ after clearing session.Saved and reload only
 * when it reads 1; delete confirms, reports and always reloads.
 */
#include "settings/TFrmYGSZ.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "core/session.h"
#include "settings/TFrmYGSZ_TJ.h"
#include "settings/employees.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"

TFrmYGSZ::TFrmYGSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmYGSZ"));
    setWindowTitle(QStringLiteral("员工设置"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("employeeGrid"));
    m_grid->setAccessibleName(QStringLiteral("员工设置"));
    m_grid->setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 60),
                        GridColumn(QStringLiteral("ygmc"), QStringLiteral("员工名称"), 110),
                        GridColumn(QStringLiteral("zw"), QStringLiteral("职务"), 100),
                        GridColumn(QStringLiteral("lxdh"), QStringLiteral("联系电话"), 120),
                        GridColumn(QStringLiteral("lxdz"), QStringLiteral("联系地址"), 220),
                        GridColumn(QStringLiteral("bz"), QStringLiteral("备注"), 200)});
    m_grid->setKeyField(QStringLiteral("id"));
    connect(m_grid, &DataGrid::activated, this, [this] { modifyEmployee(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each action pairs a UTF-8 caption, a Latin-1 object name and a slot. The loop below turns
    // every entry into a connected button.
    const struct {
        const char* text;
        const char* name;
        void (TFrmYGSZ::*slot)();
    } actions[] = {{"添加", "btnAdd", &TFrmYGSZ::addEmployee},
                   {"修改", "btnModify", &TFrmYGSZ::modifyEmployee},
                   {"删除", "btnDelete", &TFrmYGSZ::deleteEmployee}};
    for (const auto& a : actions) {
        QPushButton* b = MakeButton(QString::fromUtf8(a.text), QString::fromLatin1(a.name), this);
        connect(b, &QPushButton::clicked, this, a.slot);
        buttons->addWidget(b);
    }

    auto* group = new QGroupBox(QStringLiteral("员工设置"), this);
    group->setObjectName(QStringLiteral("grpEmployees"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid, 1);
    groupLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    reload();
}

void TFrmYGSZ::reload() {
    m_grid->setRows(LoadEmployees(m_ctx.db));
}

void TFrmYGSZ::addEmployee() {
    m_ctx.session.Saved = 0;
    TFrmYGSZ_TJ dialog(m_ctx, this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reload();
}

// With no selected row nothing happens. The Employee values are given in brace order, so they must
// follow the declared order of its members: name, position, phone, address, remark.
void TFrmYGSZ::modifyEmployee() {
    const std::optional<SqlRow> row = m_grid->currentRecord();
    if (!row) return;
    const Employee employee{row->text(QStringLiteral("ygmc")), row->text(QStringLiteral("zw")),
                            row->text(QStringLiteral("lxdh")), row->text(QStringLiteral("lxdz")),
                            row->text(QStringLiteral("bz"))};
    m_ctx.session.Saved = 0;
    // The id is read as an integer, and the dialog's modifying() depends on it being 0 or above.
    TFrmYGSZ_TJ dialog(m_ctx, row->integer(QStringLiteral("id")), employee, this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reload();
}

void TFrmYGSZ::deleteEmployee() {
    const std::optional<SqlRow> row = m_grid->currentRecord();
    if (!row) return;
    if (!ConfirmDelete(m_ctx, 0, {})) return;
    // The delete uses the same integer id. The grid is reloaded even when the delete failed.
    ReportOutcome(m_ctx, DeleteEmployee(m_ctx.db, row->integer(QStringLiteral("id"))));
    reload();
}
