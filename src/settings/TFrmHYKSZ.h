#pragma once

#include "widgets/Tmain.h"
#include "settings/catalogue_ui.h"

class DataGrid;

// 会员卡设置: the discount levels of discount cards and the schemes of
// stored-value and count cards, each listed with 添加, 修改 and 删除 (all
// guarded by hyksz).
class TFrmHYKSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmHYKSZ(AppContext& ctx, QWidget* parent);

    DataGrid* levelGrid() const { return m_levels; }
    DataGrid* schemeGrid() const { return m_schemes; }

    void addLevel();
    void modifyLevel();
    void deleteLevel();
    void addScheme();
    void modifyScheme();
    void deleteScheme();

    // How the level and scheme dialogs are shown (modally by default).
    ShowDialog showDialog = ExecDialog();

private:
    void reloadLevels();
    void reloadSchemes();

    DataGrid* m_levels;
    DataGrid* m_schemes;
};
