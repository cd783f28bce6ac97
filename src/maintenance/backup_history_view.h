#pragma once

#include <QGroupBox>

class DataGrid;
struct AppContext;

// 自动备份记录: every automatic backup with its time, size and whether it
// was checked, or why it failed.
class BackupHistoryView final : public QGroupBox {
    Q_OBJECT
public:
    explicit BackupHistoryView(AppContext& ctx, QWidget* parent = nullptr);
    void reload();
    DataGrid* grid() const { return m_grid; }

private:
    AppContext& m_ctx;
    DataGrid* m_grid;
};
