/*
 * Runs a check and, when it fails, shows the message itself through the context's prompter before
 * returning false. Callers therefore need only stop on false; a check that passes returns true and
 * shows nothing.
 */
#include "widgets/permission_check.h"

#include "core/app_context.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/sql_rows.h"

bool CheckPermission(AppContext& ctx, const QString& key) {
    if (ctx.session.permitted(key)) return true;
    ctx.prompter.information(QStringLiteral("对不起，您没有该权限！"), QStringLiteral("提示"));
    return false;
}

bool ReportOutcome(AppContext& ctx, const Outcome& outcome) {
    if (outcome.isOk()) return true;
    ctx.prompter.information(outcome.displayText(), QStringLiteral("错误"));
    return false;
}

bool ReportReadFailure(AppContext& ctx, const SqlRows& rows) {
    if (rows.ok()) return true;
    ctx.prompter.information(ReadFailureText(rows.error()), QStringLiteral("错误"));
    return false;
}
