/*
 * A dialog lists the points rules in a grid, each with its default flag (mr) and its yuan per
 * point (jf), and keeps two hidden editor panels below the grid: one for adding a rule and one for
 * changing one. Buttons and the F2 to F5 keys call startAdd, startModify, deleteSelected or
 * reject, and showing one panel hides the other. Every save or delete goes to a database function,
 * its outcome is shown through ReportOutcome, and reload then refills the grid from
 * LoadPointsRules. m_modifyId carries the rule's id from startModify to saveModify.
 */
#include "points/TFrmXFJF.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/shop_settings.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmXFJF::TFrmXFJF(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmXFJF"));
    setWindowTitle(QStringLiteral("消费积分"));
    resize(460, 400);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridRules"));
    m_grid->setAccessibleName(QStringLiteral("消费积分"));
    m_grid->setColumns({GridColumn(QStringLiteral("mr"), QStringLiteral("默认积分"), 90).yesNo(),
                        GridColumn(QStringLiteral("jf"), QStringLiteral("消费多少元积一分"), 160).number()});
    m_grid->setKeyField(QStringLiteral("id"));
    // Activating a row opens the modify panel for it, the same as F3.
    connect(m_grid, &DataGrid::activated, this, [this](int) { startModify(); });

    // The slot is a generic parameter, so it can take both this class's members and
    // QDialog::reject.
    auto button = [this](const QString& text, const QString& name, auto slot) {
        QPushButton* b = MakeButton(text, name, this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("增加(F2)"), QStringLiteral("btnAdd"), &TFrmXFJF::startAdd));
    buttons->addWidget(
        button(QStringLiteral("修改(F3)"), QStringLiteral("btnModify"), &TFrmXFJF::startModify));
    buttons->addWidget(
        button(QStringLiteral("删除(F4)"), QStringLiteral("btnDelete"), &TFrmXFJF::deleteSelected));
    buttons->addWidget(button(QStringLiteral("退出(F5)"), QStringLiteral("btnExit"), &QDialog::reject));
    // AddKey registers window-wide shortcuts, so the keys work whichever child has focus.
    AddKey(this, Qt::Key_F2, [this] { startAdd(); });
    AddKey(this, Qt::Key_F3, [this] { startModify(); });
    AddKey(this, Qt::Key_F4, [this] { deleteSelected(); });
    AddKey(this, Qt::Key_F5, [this] { reject(); });

    // Both panels come from one builder, and the prefix names their widgets, for example
    // "edtAddRate" and "btnModifySave".
    m_add = makeEditor(QStringLiteral("增  加"), "Add", &TFrmXFJF::saveAdd);
    // Only the add panel gets a starting rate; startModify fills the modify panel's rate from the
    // chosen row.
    m_add.rate->setText(QStringLiteral("0.00"));
    m_add.isDefault->setText(QStringLiteral("消费时默认的积分"));
    m_modify = makeEditor(QStringLiteral("修  改"), "Modify", &TFrmXFJF::saveModify);
    m_modify.isDefault->setText(QStringLiteral("默认积分"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_add.group);
    layout->addWidget(m_modify.group);
    layout->addLayout(buttons);
    // The grid is filled before the dialog is first shown.
    reload();
}

// Builds a hidden group box holding the rate field, the default check box, and save and exit
// buttons. Save calls the given member. Exit only hides the group, so the typed values stay for
// the next time it is shown. The EnterChain moves Enter from the rate field to the check box and
// then to save, and Enter on save clicks it.
TFrmXFJF::Editor TFrmXFJF::makeEditor(const QString& title, const char* prefix, void (TFrmXFJF::*save)()) {
    Editor e;
    e.group = new QGroupBox(title, this);
    e.group->setObjectName(QStringLiteral("group%1").arg(QLatin1String(prefix)));
    e.rate = new QLineEdit(e.group);
    e.rate->setObjectName(QStringLiteral("edt%1Rate").arg(QLatin1String(prefix)));
    e.rate->setMaximumWidth(90);
    MakeNumeric(e.rate);
    e.isDefault = new QCheckBox(e.group);
    e.isDefault->setObjectName(QStringLiteral("chk%1Default").arg(QLatin1String(prefix)));
    auto* saveButton =
        MakeButton(QStringLiteral("保存"), QStringLiteral("btn%1Save").arg(QLatin1String(prefix)), e.group);
    auto* exitButton =
        MakeButton(QStringLiteral("退出"), QStringLiteral("btn%1Exit").arg(QLatin1String(prefix)), e.group);
    connect(saveButton, &QPushButton::clicked, this, save);
    connect(exitButton, &QPushButton::clicked, e.group, &QWidget::hide);
    auto* row = new QHBoxLayout(e.group);
    row->addWidget(BuddyLabel(QStringLiteral("每消费"), e.rate, e.group));
    row->addWidget(e.rate);
    row->addWidget(new QLabel(QStringLiteral("元积一分"), e.group));
    row->addWidget(e.isDefault);
    row->addStretch();
    row->addWidget(saveButton);
    row->addWidget(exitButton);
    // The chain is parented to the group and is destroyed with it.
    new EnterChain({e.rate, e.isDefault, saveButton}, e.group);
    e.group->hide();
    return e;
}

void TFrmXFJF::reload() {
    m_grid->setRows(LoadPointsRules(m_ctx.db));
}

void TFrmXFJF::startAdd() {
    m_modify.group->hide();
    m_add.group->show();
    m_add.rate->setFocus();
    m_add.rate->selectAll();
}

// Does nothing without a current row. Otherwise it stores the row's id for saveModify and copies
// the row's rate and flag into the panel before showing it.
void TFrmXFJF::startModify() {
    const auto row = m_grid->currentRecord();
    if (!row) return;
    m_modifyId = row->integer(QStringLiteral("id"));
    m_modify.rate->setText(FormatNumber(row->number(QStringLiteral("jf"))));
    m_modify.isDefault->setChecked(row->flag(QStringLiteral("mr")));
    m_add.group->hide();
    m_modify.group->show();
    m_modify.rate->setFocus();
}

void TFrmXFJF::deleteSelected() {
    const auto row = m_grid->currentRecord();
    if (!row) return;
    // The id is read before the confirmation, from the row that was current when the key was
    // pressed.
    const qint64 id = row->integer(QStringLiteral("id"));
    if (!m_ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"))) return;
    // The grid is reloaded whatever the outcome, and ReportOutcome has already shown any failure.
    ReportOutcome(m_ctx, DeletePointsRule(m_ctx.db, id));
    reload();
}

void TFrmXFJF::saveAdd() {
    // On a refusal or error the panel stays open with the typed values, so the operator can
    // correct them.
    if (!ReportOutcome(m_ctx, AddPointsRule(m_ctx.db, m_add.rate->text(), m_add.isDefault->isChecked())))
        return;
    m_ctx.prompter.information(QStringLiteral("输入成功！"), QStringLiteral("提示"));
    reload();
    m_add.group->hide();
}

void TFrmXFJF::saveModify() {
    // m_modifyId stays -1 until startModify has taken a row, so a save before that writes nothing.
    if (m_modifyId < 0) return;
    if (!ReportOutcome(m_ctx, ModifyPointsRule(m_ctx.db, m_modifyId, m_modify.rate->text(),
                                               m_modify.isDefault->isChecked())))
        return;
    reload();
    m_modify.group->hide();
}
