#pragma once

#include <QDialog>

#include "points/gift_exchange.h"

class DataGrid;
class QGroupBox;
class QLineEdit;
class QSpinBox;
struct AppContext;

// 兑换商品: the member's gift exchanges. New ones are picked in the selection
// dialog; an exchange can be changed in its pieces or taken back. Each action
// moves the member's points and the gifts' stock at once, and the points
// shown are the member's stored points after it.
class TFrmDHSP final : public QDialog {
    Q_OBJECT
public:
    TFrmDHSP(AppContext& ctx, const ExchangeMember& member, QWidget* parent = nullptr);

    DataGrid* recordsGrid() const { return m_records; }
    QGroupBox* changePanel() const { return m_changePanel; }

    void addClicked();       // 增加商品(F3)
    void modifyClicked();    // 修改商品(F4)
    void deleteClicked();    // 删除商品
    void changeConfirmed();  // 确定 in the change panel
    void changeClosed();     // 关闭 in the change panel

private:
    QWidget* buildToolBar();
    QWidget* buildMemberPanel();
    QGroupBox* buildChangePanel();
    void loadRecords();
    void showPoints(double points);

    AppContext& m_ctx;
    ExchangeMember m_member;
    qint64 m_changing = -1;  // the record the change panel was opened for

    QLineEdit* m_points;
    DataGrid* m_records;
    QGroupBox* m_changePanel;
    QLineEdit* m_changeName;
    QLineEdit* m_changePoints;
    QLineEdit* m_changeOld;
    QSpinBox* m_changeNew;
};
