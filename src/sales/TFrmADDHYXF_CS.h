#pragma once

#include <QDialog>

#include "core/outcome.h"
#include "sales/consumption_page.h"

class DataGrid;
class QLineEdit;
class QSpinBox;
struct AppContext;

// 消费次数: a count-card member uses the card on one goods or service. The
// uses come off the card, the sale is recorded with its one line, and the
// commission of the line is shared out on the stored sale; the window then
// closes with ConsumptionSaved set.
class TFrmADDHYXF_CS final : public QDialog {
    Q_OBJECT
public:
    // member: the count-card member; its first figure holds the uses left,
    // its second the number of recorded sales.
    TFrmADDHYXF_CS(AppContext& ctx, const SaleEntryMember& member, QWidget* parent = nullptr);

    DataGrid* goodsGrid() const { return m_goods; }
    QLineEdit* searchEdit() const { return m_search; }
    QSpinBox* usesBox() const { return m_uses; }

    void searchClicked();   // 查询, and every change of the search box
    void chooseClicked();   // 选择, or a click on a goods
    void confirmClicked();  // 确定(F5)

private:
    QWidget* buildMemberGroup();
    QWidget* buildGoodsGroup();
    bool showRefusal(const Outcome& outcome);

    AppContext& m_ctx;
    SaleEntryMember m_member;

    QLineEdit* m_search;
    DataGrid* m_goods;
    QLineEdit* m_chosenId;
    QLineEdit* m_chosenName;
    QSpinBox* m_uses;
    QLineEdit* m_note;
};
