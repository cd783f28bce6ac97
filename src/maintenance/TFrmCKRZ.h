#pragma once

#include <QDialog>

class DataGrid;
class DateField;
struct AppContext;

// 查看日志: the operation log of a period (today when it opens), oldest first.
class TFrmCKRZ final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCKRZ(AppContext& ctx, QWidget* parent = nullptr);

    // 查询: the lines of the period in the date fields.
    void query();

private:
    AppContext& m_ctx;
    DateField* m_start;
    DateField* m_end;
    DataGrid* m_grid;
};
