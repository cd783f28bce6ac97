#pragma once

#include <QDialog>

#include "core/sql_rows.h"

class DataGrid;
class QCheckBox;
struct AppContext;

// 每日提醒: the reminders due today, and the switch that shows this window
// at every start.
class TFrmMRTX final : public QDialog {
    Q_OBJECT
public:
    TFrmMRTX(AppContext& ctx, SqlRows due, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QCheckBox* showAtStart() const { return m_showAtStart; }

private:
    void showAtStartToggled(bool on);

    AppContext& m_ctx;
    DataGrid* m_grid;
    QCheckBox* m_showAtStart;
};
