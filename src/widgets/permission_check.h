#pragma once

#include <QString>

struct AppContext;
class Outcome;
class SqlRows;

// The test every guarded action runs before it opens anything: refused (with
// "对不起，您没有该权限！", caption "提示") when the operator's flag for the key is "0".
bool CheckPermission(AppContext& ctx, const QString& key);

// Shows a refused or failed operation's message (caption "错误"); true when
// the outcome is ok.
bool ReportOutcome(AppContext& ctx, const Outcome& outcome);

// A window's own read of stored data: shows "数据库读取失败：" + the driver's
// text (caption "错误") when it failed, so that a damaged file never passes for
// an empty one; true when the rows were read. Lists in a DataGrid show the
// failure themselves.
bool ReportReadFailure(AppContext& ctx, const SqlRows& rows);
