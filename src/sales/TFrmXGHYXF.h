#pragma once

#include <QDialog>

#include "sales/consumption_page.h"
#include "sales/sale_correction.h"

class DataGrid;
class DateField;
class QCheckBox;
class QLineEdit;
struct AppContext;

// 修改会员消费: corrects the note and the date of a recorded sale and reprints
// its receipt. It looks like the sale entry, with what cannot change here
// (amount, points rate, lines) shown but disabled. ConsumptionSaved is 1 when
// the correction was stored, 0 when the window was closed without it.
class TFrmXGHYXF final : public QDialog {
    Q_OBJECT
public:
    TFrmXGHYXF(AppContext& ctx, const SaleEntryMember& member, const RecordedSale& sale,
               QWidget* parent = nullptr);

    DateField* dateField() const { return m_date; }
    QLineEdit* noteEdit() const { return m_note; }
    QCheckBox* printBox() const { return m_print; }
    DataGrid* linesGrid() const { return m_lines; }

    void saveClicked();   // 收费确定(F5)
    void closeClicked();  // 关闭返回(F4)

private:
    QWidget* buildSaleGroup();
    QWidget* buildLinesGroup();

    AppContext& m_ctx;
    SaleEntryMember m_member;
    RecordedSale m_sale;

    DateField* m_date;
    QLineEdit* m_note;
    QCheckBox* m_print;
    DataGrid* m_lines;
};
