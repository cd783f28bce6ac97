#pragma once

#include <QDialog>
#include <QList>

#include "reports/member_statistics.h"

class QCheckBox;
class QWidget;
struct AppContext;

// 高级查询: one check box per member attribute with its input fields. 查询(F5)
// hands the checked conditions to the caller; 关闭(F4) leaves without any.
class TFrmHYQKTJ_GJCX final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHYQKTJ_GJCX(AppContext& ctx, QWidget* parent = nullptr);

    // The conditions of the checked boxes, in the field list's order, and
    // whether the operator confirmed them.
    QList<MemberCondition> ReportFilter;
    bool Saved = false;

    void search();  // 查询(F5)

private:
    // The inputs of one condition; choice, number and date inputs follow
    // their check box, text fields are always open.
    struct Row {
        QCheckBox* check = nullptr;
        QList<QWidget*> inputs;
    };
    void addRow(int index, const MemberQueryField& field);
    MemberCondition condition(int index) const;

    AppContext& m_ctx;
    QList<Row> m_rows;
};
