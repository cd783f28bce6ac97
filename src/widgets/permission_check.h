#pragma once

#include <QString>

struct AppContext;
class Outcome;

// The test every guarded action runs before it opens anything: refused (with
// "对不起，您没有该权限！", caption "提示") when the operator's flag for the key is "0".
bool CheckPermission(AppContext& ctx, const QString& key);

// Shows a refused or failed operation's message (caption "错误"); true when
// the outcome is ok.
bool ReportOutcome(AppContext& ctx, const Outcome& outcome);
