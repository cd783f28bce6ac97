/*
 * Declares the 消费积分 dialog: one rules grid, two editor panels of the same shape, and the id of the
 * rule being changed, which is kept between opening the panel and saving it.
 */
#pragma once

#include <QDialog>

class DataGrid;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
struct AppContext;

// 消费积分: every points rate, with adding, changing and deleting rules.
class TFrmXFJF final : public QDialog {
    Q_OBJECT
public:
    TFrmXFJF(AppContext& ctx, QWidget* parent);

    void reload();
    void startAdd();
    void startModify();
    void deleteSelected();
    void saveAdd();
    void saveModify();

private:
    struct Editor {
        QGroupBox* group;
        QLineEdit* rate;
        QCheckBox* isDefault;
    };
    Editor makeEditor(const QString& title, const char* prefix, void (TFrmXFJF::*save)());

    AppContext& m_ctx;
    DataGrid* m_grid;
    Editor m_add;
    Editor m_modify;
    // -1 means no rule has been picked for changing yet.
    qint64 m_modifyId = -1;
};
