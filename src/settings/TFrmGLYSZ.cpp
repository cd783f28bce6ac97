/*
 * Builds the operator dialog, fills it from the stored operator when one is being changed, and
 * passes the typed fields plus one flag per permission box to AddOperator or ModifyOperator. Both
 * constructors share build(); the modifying one then loads the record by its trimmed number, and
 * may lock fields or disable saving. The permission boxes are created in PermissionCaptions order,
 * and save() reads them back in that same order, so a box's index is its flag's index. A save
 * reports its outcome and closes the dialog only when it succeeds.
 */
#include "settings/TFrmGLYSZ.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "core/permissions.h"
#include "settings/operators.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

// m_modifying keeps its default false here, so build() leaves the password fields without the
// keep-the-password placeholder.
TFrmGLYSZ::TFrmGLYSZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
    m_id->setFocus();
}

// m_modifying and m_formerId are set in the initializer list, before build() runs, because build()
// reads m_modifying to decide on the password placeholder.
TFrmGLYSZ::TFrmGLYSZ(AppContext& ctx, const QString& operatorId, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_formerId(operatorId.trimmed()) {
    build();
    Outcome read = Outcome::ok();
    // LoadOperator reports a failed read through read and a missing operator as nullopt, and the
    // two cases are handled differently below.
    const std::optional<OperatorRecord> op = LoadOperator(ctx.db, m_formerId, &read);
    if (!read) {
        // Blank fields and unticked rights must not be saved over the stored ones.
        ReportOutcome(ctx, read);
        m_save->setEnabled(false);
        return;
    }
    // With no such operator the fields stay empty but save stays enabled, so a save still goes to
    // ModifyOperator with the former number.
    if (!op) return;
    m_id->setText(op->id);
    m_name->setText(op->name);
    // Copies only as many flags as both lists hold: with 36 boxes and a stored list of 30 flags,
    // boxes 30 to 35 stay unticked.
    for (int i = 0; i < m_boxes.size() && i < op->flags.size(); ++i) m_boxes[i]->setChecked(op->flags[i]);
    if (op->isAdmin) {
        // The default administrator changes only its password.
        m_id->setEnabled(false);
        m_name->setEnabled(false);
        m_all->setEnabled(false);
        for (QCheckBox* box : m_boxes) box->setEnabled(false);
    }
    m_password->setFocus();
}

void TFrmGLYSZ::build() {
    setObjectName(QStringLiteral("TFrmGLYSZ"));
    setWindowTitle(QStringLiteral("管理员设置"));

    auto* user = new QGroupBox(QStringLiteral("用户信息"), this);
    user->setObjectName(QStringLiteral("groupUser"));
    m_id = MakeEdit(QStringLiteral("edtId"), user);
    m_name = MakeEdit(QStringLiteral("edtName"), user);
    m_password = MakeEdit(QStringLiteral("edtPassword"), user);
    m_confirmation = MakeEdit(QStringLiteral("edtConfirmation"), user);
    for (QLineEdit* e : {m_password, m_confirmation}) {
        e->setEchoMode(QLineEdit::Password);
        if (m_modifying) e->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    }
    auto* userGrid = new QGridLayout(user);
    const QList<FieldRow> fields = {{QStringLiteral("编号"), m_id},
                                    {QStringLiteral("用户名"), m_name},
                                    {QStringLiteral("密码"), m_password},
                                    {QStringLiteral("确认密码"), m_confirmation}};
    // Two fields per grid row: field i goes to row i / 2 at starting column (i % 2) * 2, so 编号 and
    // 用户名 share row 0 at columns 0 and 2, and the two password fields share row 1.
    for (int i = 0; i < fields.size(); ++i)
        AddFieldRow(userGrid, i / 2, fields[i].caption, fields[i].field, (i % 2) * 2);

    auto* rights = new QGroupBox(QStringLiteral("操作权限"), this);
    rights->setObjectName(QStringLiteral("groupPermissions"));
    auto* rightsGrid = new QGridLayout(rights);
    const QStringList keys = PermissionKeyList();
    const QStringList captions = PermissionCaptions();
    constexpr int kColumns = 4;
    // Rows per column, rounded up: 36 captions in 4 columns give 9 rows; 37 give 10, which leaves
    // the last column shorter.
    const int rows = (int(captions.size()) + kColumns - 1) / kColumns;
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QCheckBox(captions[i], rights);
        box->setObjectName(QStringLiteral("chk_") + keys.value(i));
        m_boxes << box;
        // Column by column, so the list reads top to bottom in its fixed order.
        rightsGrid->addWidget(box, i % rows, i / rows);
    }
    m_all = new QCheckBox(QStringLiteral("全选"), rights);
    m_all->setObjectName(QStringLiteral("chkAll"));
    // clicked carries the new checked state, so ticking 全选 ticks every box and unticking it clears
    // them all. It fires only on user action, so it is not updated when single boxes change.
    connect(m_all, &QCheckBox::clicked, this, &TFrmGLYSZ::setAll);
    // 全选 goes in the first column of the row just below the last row of boxes.
    rightsGrid->addWidget(m_all, rows, 0);

    m_save = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("btnSave"), this);
    auto* exit = MakeButton(QStringLiteral("退出(F4)"), QStringLiteral("btnExit"), this);
    connect(m_save, &QPushButton::clicked, this, &TFrmGLYSZ::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    AddKey(this, Qt::Key_F5, [this] { save(); });
    AddKey(this, Qt::Key_F4, [this] { reject(); });
    new EnterChain({m_id, m_name, m_password, m_confirmation, m_save}, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(user);
    layout->addWidget(rights);
    layout->addLayout(ButtonRow({m_save, exit}));
}

void TFrmGLYSZ::setAll(bool on) {
    for (QCheckBox* box : m_boxes) box->setChecked(on);
}

void TFrmGLYSZ::save() {
    // The button is disabled after a failed read in the modifying constructor, and the F5 shortcut
    // would otherwise bypass that.
    if (!m_save->isEnabled()) return;  // F5 reaches here too
    OperatorInput input{m_id->text(), m_name->text(), m_password->text(), m_confirmation->text(), {}};
    // Flags are appended in m_boxes order, which is the PermissionKeyList order used when naming
    // the boxes.
    for (QCheckBox* box : m_boxes) input.flags << box->isChecked();
    const Outcome outcome =
        m_modifying ? ModifyOperator(m_ctx.db, m_formerId, input) : AddOperator(m_ctx.db, input);
    // A refused save keeps the dialog open with everything still typed in.
    if (!ReportOutcome(m_ctx, outcome)) return;
    CloseSaved(m_ctx, this);
}
