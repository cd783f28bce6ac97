/*
 * Shows discount levels and card schemes in two grids, each with add, modify and delete buttons
 * that open TFrmZKKSZ or TFrmJCKSZ, or delete the current row. Every action first checks the hyksz
 * permission and stops quietly when it is refused. The add paths reset Session::Saved to 0 before
 * the dialog and reload only if the dialog set it to 1; the modify and delete paths reload
 * whatever the outcome. Activating a grid row works like its 修改 button, permission check included.
 * The dialogs are opened through the showDialog member, so the way they are shown can be replaced.
 */
#include "settings/TFrmHYKSZ.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/session.h"
#include "settings/TFrmJCKSZ.h"
#include "settings/TFrmZKKSZ.h"
#include "settings/card_types.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"

namespace {

// The one permission key checked by all six actions.
const QString kKey = QStringLiteral("hyksz");

// A group with its list and the three buttons on the right.
QGroupBox* ListGroup(const QString& title, const QString& name, DataGrid* grid, QList<QPushButton*> buttons,
                     QWidget* parent) {
    // The grid gets stretch 1 so it takes the spare width; the buttons sit in a column with a
    // stretch below them, which keeps them at the top.
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons) column->addWidget(b);
    column->addStretch();
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(grid, 1);
    layout->addLayout(column);
    return group;
}

}  // namespace

TFrmHYKSZ::TFrmHYKSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmHYKSZ"));
    setWindowTitle(QStringLiteral("会员卡设置"));

    m_levels = new DataGrid(this);
    m_levels->setObjectName(QStringLiteral("levelGrid"));
    m_levels->setAccessibleName(QStringLiteral("折扣卡设置"));
    m_levels->setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 80),
                          GridColumn(QStringLiteral("kmc"), QStringLiteral("等级名称"), 160),
                          GridColumn(QStringLiteral("zkl"), QStringLiteral("折扣率"), 80).number(),
                          GridColumn(QStringLiteral("sx"), QStringLiteral("积分区间(起)"), 110).number(),
                          GridColumn(QStringLiteral("xx"), QStringLiteral("积分区间(止)"), 110).number()});
    m_levels->setKeyField(QStringLiteral("id"));

    m_schemes = new DataGrid(this);
    m_schemes->setObjectName(QStringLiteral("schemeGrid"));
    m_schemes->setAccessibleName(QStringLiteral("优惠方式及计次卡模式设置"));
    m_schemes->setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 80),
                           GridColumn(QStringLiteral("kmc"), QStringLiteral("优惠名称"), 140),
                           GridColumn(QStringLiteral("yhzl"), QStringLiteral("优惠种类"), 130),
                           GridColumn(QStringLiteral("shuoming"), QStringLiteral("优惠说明"), 320)});
    m_schemes->setKeyField(QStringLiteral("id"));

    // Creates a button and connects its clicked signal to a parameterless member slot, so each
    // list row of buttons is a single expression.
    auto button = [this](const QString& text, const QString& name, void (TFrmHYKSZ::*slot)()) {
        QPushButton* b = MakeButton(text, name, this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* levels =
        ListGroup(QStringLiteral("折扣卡设置"), QStringLiteral("grpLevels"), m_levels,
                  {button(QStringLiteral("添加"), QStringLiteral("btnLevelAdd"), &TFrmHYKSZ::addLevel),
                   button(QStringLiteral("修改"), QStringLiteral("btnLevelModify"), &TFrmHYKSZ::modifyLevel),
                   button(QStringLiteral("删除"), QStringLiteral("btnLevelDelete"), &TFrmHYKSZ::deleteLevel)},
                  this);
    auto* schemes = ListGroup(
        QStringLiteral("优惠方式及计次卡模式设置"), QStringLiteral("grpSchemes"), m_schemes,
        {button(QStringLiteral("添加"), QStringLiteral("btnSchemeAdd"), &TFrmHYKSZ::addScheme),
         button(QStringLiteral("修改"), QStringLiteral("btnSchemeModify"), &TFrmHYKSZ::modifyScheme),
         button(QStringLiteral("删除"), QStringLiteral("btnSchemeDelete"), &TFrmHYKSZ::deleteScheme)},
        this);
    // Routes through modifyLevel, so activating a row checks the permission and needs a current
    // record, just as the button does.
    connect(m_levels, &DataGrid::activated, this, [this] { modifyLevel(); });
    connect(m_schemes, &DataGrid::activated, this, [this] { modifyScheme(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(levels, 1);
    layout->addWidget(schemes, 1);

    // Both grids are filled once at construction; after that, only the actions below reload them.
    reloadLevels();
    reloadSchemes();
}

void TFrmHYKSZ::reloadLevels() {
    m_levels->setRows(LoadDiscountLevels(m_ctx.db));
}

void TFrmHYKSZ::reloadSchemes() {
    m_schemes->setRows(LoadCardSchemes(m_ctx.db));
}

void TFrmHYKSZ::addLevel() {
    if (!CheckPermission(m_ctx, kKey)) return;
    // Resetting first means a Saved left at 1 by an earlier dialog cannot cause a reload when this
    // dialog is cancelled.
    m_ctx.session.Saved = 0;
    TFrmZKKSZ dialog(m_ctx, this);
    showDialog(dialog);
    // Reloads only after a successful save, so cancelling leaves the grid as it was.
    if (m_ctx.session.Saved == 1) reloadLevels();
}

void TFrmHYKSZ::modifyLevel() {
    if (!CheckPermission(m_ctx, kKey)) return;
    const std::optional<SqlRow> row = m_levels->currentRecord();
    // With no current row the action does nothing and opens no dialog.
    if (!row) return;
    // The level reaches the dialog as text: the grid's numeric discount rate and points bounds are
    // turned back into strings with FormatNumber.
    const DiscountLevel level{row->text(QStringLiteral("id")), row->text(QStringLiteral("kmc")),
                              FormatNumber(row->number(QStringLiteral("zkl"))),
                              FormatNumber(row->number(QStringLiteral("sx"))),
                              FormatNumber(row->number(QStringLiteral("xx")))};
    // Saved is still reset here, but the reload below does not depend on it.
    m_ctx.session.Saved = 0;
    TFrmZKKSZ dialog(m_ctx, level, this);
    showDialog(dialog);
    // Reloads whatever the dialog did, so a cancelled edit also refreshes the list from the
    // database.
    reloadLevels();
}

void TFrmHYKSZ::deleteLevel() {
    if (!CheckPermission(m_ctx, kKey)) return;
    const std::optional<SqlRow> row = m_levels->currentRecord();
    if (!row) return;
    const QString id = row->text(QStringLiteral("id"));
    // Gets the members using this level and passes them to ConfirmDelete; a false result stops
    // before anything is deleted.
    if (!ConfirmDelete(m_ctx, MembersUsingLevel(m_ctx.db, id), QStringLiteral("折扣等级"))) return;
    // The outcome is reported and the list reloaded whether the deletion succeeded or was refused.
    ReportOutcome(m_ctx, DeleteDiscountLevel(m_ctx.db, id));
    reloadLevels();
}

void TFrmHYKSZ::addScheme() {
    if (!CheckPermission(m_ctx, kKey)) return;
    m_ctx.session.Saved = 0;
    TFrmJCKSZ dialog(m_ctx, this);
    showDialog(dialog);
    if (m_ctx.session.Saved == 1) reloadSchemes();
}

void TFrmHYKSZ::modifyScheme() {
    if (!CheckPermission(m_ctx, kKey)) return;
    const std::optional<SqlRow> row = m_schemes->currentRecord();
    if (!row) return;
    m_ctx.session.Saved = 0;
    // SchemeFromRow turns the grid row into the CardScheme the dialog fills its fields from.
    TFrmJCKSZ dialog(m_ctx, SchemeFromRow(*row), this);
    showDialog(dialog);
    reloadSchemes();
}

void TFrmHYKSZ::deleteScheme() {
    if (!CheckPermission(m_ctx, kKey)) return;
    const std::optional<SqlRow> row = m_schemes->currentRecord();
    if (!row) return;
    const QString id = row->text(QStringLiteral("id"));
    // Works like deleteLevel, but with the members that use this scheme.
    if (!ConfirmDelete(m_ctx, MembersUsingScheme(m_ctx.db, id), QStringLiteral("优惠方式"))) return;
    ReportOutcome(m_ctx, DeleteCardScheme(m_ctx.db, id));
    reloadSchemes();
}
