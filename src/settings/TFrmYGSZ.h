#pragma once

#include "widgets/Tmain.h"
#include "settings/catalogue_ui.h"

class DataGrid;

// 员工设置: the list of employees with 添加, 修改 and 删除.
class TFrmYGSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmYGSZ(AppContext& ctx, QWidget* parent);

    DataGrid* grid() const { return m_grid; }

    void addEmployee();
    void modifyEmployee();
    void deleteEmployee();

    // How the employee dialog is shown (modally by default).
    ShowDialog showDialog = ExecDialog();

private:
    void reload();

    DataGrid* m_grid;
};
