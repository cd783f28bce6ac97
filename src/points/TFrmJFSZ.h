#pragma once

#include "widgets/Tmain.h"
#include "core/shop_settings.h"

#include <QVariant>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// 积分设置: the default points rate, the threshold, the points switches and
// the special goods that earn fixed points per piece.
class TFrmJFSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmJFSZ(AppContext& ctx, QWidget* parent);

    void load();
    void save();
    void openRates();
    void searchGoods();
    void addSpecialGoods();
    void startModifySpecial();
    void saveSpecialPoints();
    void cancelSpecialPoints();
    void deleteSpecialGoods();

private:
    QWidget* buildRulesGroup();
    QWidget* buildSpecialGroup();
    void updateEnabled();
    void reloadSpecialGoods();

    PointsSettings m_loaded;
    QPushButton* m_save;
    QLineEdit* m_rate;
    QLineEdit* m_threshold;
    QCheckBox* m_goodsPoints;
    QComboBox* m_storedValueMode;
    QCheckBox* m_introducer;
    QSpinBox* m_introducerPoints;
    QLineEdit* m_search;
    DataGrid* m_allGoods;
    QLineEdit* m_piecePoints;
    DataGrid* m_special;
    QWidget* m_modifyPanel;
    QLabel* m_modifyName;
    QLineEdit* m_modifyPoints;
    QVariant m_modifyRid;  // the special-goods row being changed; null when none
};
