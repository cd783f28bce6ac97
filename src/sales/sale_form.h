#pragma once

#include <QList>

#include "widgets/grid_column.h"

class DateField;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
struct AppContext;
struct SaleEntryMember;

// What the sale entry and the modify dialog share: the member box, the
// lines grid's columns, the points rate list and the group of the sale's
// own fields.

// "会员信息": card number, name, level, the two figures under the captions the
// member box carries, and the accumulated amount.
QGroupBox* BuildSaleMemberGroup(const SaleEntryMember& member, QWidget* parent);

// The lines of a sale: 商品编号, 商品名称, 单价, 打折率, 数量, 折合单价, 合计金额.
QList<GridColumn> SaleLineColumns();

// The points rates, the one in force first and chosen. A failed read is
// shown; false then.
bool FillPointsRates(AppContext& ctx, QComboBox* box);

// "消费及打折": 此次消费金额共计, the points rate between 消费 and 元积一分,
// 消费日期, 消费备注 with 编辑 (which opens the multi-line panel "消费备注" over
// the fields: 确定 copies it into the note, 关闭 leaves it), 打印小票, and
// the buttons 收费确定(F5) and 关闭返回(F4). The window decides what may be
// edited and what the buttons do.
struct SaleGroup {
    QGroupBox* group;
    QLineEdit* amount;
    QComboBox* rate;
    DateField* date;
    QLineEdit* note;
    QCheckBox* print;
    QPushButton* settle;
    QPushButton* close;
};
SaleGroup BuildSaleGroup(QWidget* parent);
