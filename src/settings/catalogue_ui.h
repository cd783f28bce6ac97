#pragma once

#include <QString>

#include <functional>

class DataGrid;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;
struct AppContext;

// Small pieces the catalogue windows share.

// How a page shows its modal dialogs; tests drive the dialog instead.
using ShowDialog = std::function<void(QDialog&)>;
ShowDialog ExecDialog();

QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent);
QLineEdit* MakeEdit(const QString& objectName, QWidget* parent, const QString& text = {});

// Puts text back into the field when it is left empty.
void FillWhenLeftEmpty(QLineEdit* edit, const QString& text);

// The deletion question; when members still use the row it names how many,
// so that nobody deletes a level or scheme in use without knowing it.
bool ConfirmDelete(AppContext& ctx, int membersUsing, const QString& thing);
