#include "settings/catalogue_ui.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "app/app_context.h"
#include "app/prompter.h"

ShowDialog ExecDialog() {
    return [](QDialog& dialog) { dialog.exec(); };
}

QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeEdit(const QString& objectName, QWidget* parent, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

void FillWhenLeftEmpty(QLineEdit* edit, const QString& text) {
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, text] {
        if (edit->text().trimmed().isEmpty()) edit->setText(text);
    });
}

bool ConfirmDelete(AppContext& ctx, int membersUsing, const QString& thing) {
    if (membersUsing > 0)
        return ctx.prompter.question(
            QStringLiteral("该%1有%2位会员正在使用，你确信要删除吗？").arg(thing).arg(membersUsing),
            QStringLiteral("提示"));
    return ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"));
}
