#pragma once

#include <QString>

#include <functional>

class QDialog;
struct AppContext;

// Small pieces the catalogue windows share.

// How a page shows its modal dialogs; tests drive the dialog instead.
using ShowDialog = std::function<void(QDialog&)>;
ShowDialog ExecDialog();

// The deletion question; when members still use the row it names how many,
// so that nobody deletes a level or scheme in use without knowing it.
bool ConfirmDelete(AppContext& ctx, int membersUsing, const QString& thing);
