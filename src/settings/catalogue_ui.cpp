/*
 * Provides the default dialog runner, a lambda that calls exec so the caller blocks until the
 * dialog closes, and the delete question asked through the prompter.
 */
#include "settings/catalogue_ui.h"

#include <QDialog>

#include "core/app_context.h"
#include "core/prompter.h"

ShowDialog ExecDialog() {
    return [](QDialog& dialog) { dialog.exec(); };
}

bool ConfirmDelete(AppContext& ctx, int membersUsing, const QString& thing) {
    if (membersUsing > 0)
        return ctx.prompter.question(
            QStringLiteral("该%1有%2位会员正在使用，你确信要删除吗？").arg(thing).arg(membersUsing),
            QStringLiteral("提示"));
    return ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"));
}
