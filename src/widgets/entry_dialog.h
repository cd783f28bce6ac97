#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;
struct AppContext;

// The frame the add and modify dialogs share: labelled rows, the buttons
// below them, and how a save or a cancel ends the dialog.

// A button that Enter in a field does not press by accident.
QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent);
// Buttons right-aligned in a row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// One labelled row of an entry grid: the caption right-aligned in column
// `column`, the field beside it over `span` columns. Returns the caption.
QLabel* AddFieldRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, int column = 0,
                    int span = 1);
struct FieldRow {
    QString caption;
    QWidget* field;
};
// Rows one under the other from row 0.
void AddFieldRows(QGridLayout* grid, const QList<FieldRow>& rows, int span = 1);

// Lays out an entry dialog: the fields above 保存(F5) and 关闭(F4), at the
// size the fields need. F5 and the button save, F4 and the button close.
void AddSaveCloseButtons(QDialog* dialog, QLayout* fields, std::function<void()> save);

// Puts body above 确定 (okButton) and 取消 (cancelButton), which run ok and
// cancel. Returns 确定.
QPushButton* AddOkCancelButtons(QDialog* dialog, QWidget* body, std::function<void()> ok,
                                std::function<void()> cancel);

// Ends a dialog whose save went through: shows the message (none when
// empty), sets Saved := 1 and closes accepted.
void CloseSaved(AppContext& ctx, QDialog* dialog, const QString& message = {},
                const QString& caption = QStringLiteral("提示"));
// 取消: Saved := 0 and the dialog closes rejected.
void CloseCancelled(AppContext& ctx, QDialog* dialog);
