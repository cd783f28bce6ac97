#pragma once

#include <QDialog>
#include <QList>

#include "points/gift_exchange.h"

class DataGrid;
class QLineEdit;
class QSpinBox;
struct AppContext;

// Shows an exchange operation's refusal with the caption "提示" (the
// exchange windows' own messages), anything else as every window does; true
// when the outcome is ok.
bool ReportExchangeOutcome(AppContext& ctx, const Outcome& outcome);

// 选择兑换商品: the operator picks gifts with their pieces for the member;
// 保存 stores them as the member's exchanges and sets Saved to 1, with the
// member's points afterwards in ExchangeNewBalance. Leaving otherwise stores
// nothing and sets Saved to 0.
class TFrmXZDHSP final : public QDialog {
    Q_OBJECT
public:
    TFrmXZDHSP(AppContext& ctx, const QString& hykh, QWidget* parent = nullptr);

    const QList<ExchangeLine>& chosen() const { return m_chosen; }

    void addClicked();     // 增加商品(F3)
    void removeClicked();  // 删除(Ctrl+D)
    void saveClicked();    // 保存(F5)
    void closeClicked();   // 关闭返回(F4)

private:
    QWidget* buildGoodsGroup();
    QWidget* buildChosenGroup();
    void search();
    void showChosen();

    AppContext& m_ctx;
    QString m_hykh;
    QList<ExchangeLine> m_chosen;

    QLineEdit* m_search;
    QSpinBox* m_quantity;
    DataGrid* m_goods;
    DataGrid* m_chosenGrid;
};
