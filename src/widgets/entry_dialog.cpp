/*
 * Builds the shared parts of entry dialogs: buttons, right-aligned button rows, captioned grid
 * rows, and two closing layouts, one with save and close and one with OK and cancel. A dialog lays
 * out its fields first. One of the button helpers then installs the dialog's top layout around
 * those fields. CloseSaved and CloseCancelled end a dialog and set the session's Saved flag before
 * the dialog closes, so code waiting on the dialog reads the new value.
 */
#include "widgets/entry_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "core/session.h"
#include "widgets/field_keys.h"

QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // An autoDefault button in a QDialog can become the default button that Enter in any field
    // presses; turning it off leaves Enter to the fields.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    return row;
}

QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, int column,
                    int span) {
    // The caption is created under the field's own parent, so it belongs to the same widget as the
    // field it names.
    QLabel* label = BuddyLabel(caption, field, field->parentWidget());
    grid->addWidget(label, row, column, Qt::AlignRight);
    grid->addWidget(field, row, column + 1, 1, span);
    return label;
}

void AddFieldRows(QGridLayout* grid, const QList<FieldRow>& rows, int span) {
    for (int i = 0; i < rows.size(); ++i) AddFieldRow(grid, i, rows[i].caption, rows[i].field, 0, span);
}

void AddSaveCloseButtons(QDialog* dialog, QLayout* fields, std::function<void()> save) {
    auto* saveButton = MakeButton(QStringLiteral("保存(F5)"), QStringLiteral("btnSave"), dialog);
    auto* closeButton = MakeButton(QStringLiteral("关闭(F4)"), QStringLiteral("btnClose"), dialog);
    // The button and F5 call the same save callback, each through its own copy, so both take one
    // path.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [save] { save(); });
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    AddKey(dialog, Qt::Key_F5, save);
    AddKey(dialog, Qt::Key_F4, [dialog] { dialog->reject(); });

    // Creating the layout on the dialog installs it as the dialog's top layout; a dialog that
    // already has a layout would not take this one.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(ButtonRow({saveButton, closeButton}));
    // SetFixedSize pins the dialog to its layout's size hint, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* AddOkCancelButtons(QDialog* dialog, QWidget* body, std::function<void()> ok,
                                std::function<void()> cancel) {
    auto* okButton = MakeButton(QStringLiteral("确定"), QStringLiteral("okButton"), dialog);
    auto* cancelButton = MakeButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), dialog);
    // Unlike the save and close layout, no keys are bound here; the caller gets 确定 back to use as
    // it needs.
    QObject::connect(okButton, &QPushButton::clicked, dialog, [ok] { ok(); });
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, [cancel] { cancel(); });
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(body);
    layout->addLayout(ButtonRow({okButton, cancelButton}));
    return okButton;
}

void CloseSaved(AppContext& ctx, QDialog* dialog, const QString& message, const QString& caption) {
    // The message box opens while the dialog is still shown and before Saved changes, so it
    // appears over the dialog.
    if (!message.isEmpty()) ctx.prompter.information(message, caption);
    ctx.session.Saved = 1;
    dialog->accept();
}

void CloseCancelled(AppContext& ctx, QDialog* dialog) {
    ctx.session.Saved = 0;
    dialog->reject();
}
