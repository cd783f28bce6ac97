#pragma once

#include <QDialog>

#include "settings/employees.h"

class QLineEdit;
struct AppContext;

// 员工设置 (dialog): adds an employee, or changes the one it was given.
class TFrmYGSZ_TJ final : public QDialog {
    Q_OBJECT
public:
    TFrmYGSZ_TJ(AppContext& ctx, QWidget* parent);
    TFrmYGSZ_TJ(AppContext& ctx, qint64 id, const Employee& employee, QWidget* parent);

    bool modifying() const { return m_id >= 0; }
    Employee typed() const;
    // 保存(F5).
    void save();

private:
    void build();

    AppContext& m_ctx;
    qint64 m_id = -1;
    QLineEdit* m_name;
    QLineEdit* m_position;
    QLineEdit* m_phone;
    QLineEdit* m_address;
    QLineEdit* m_remark;
};
