#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct AppContext;

// 管理员设置: one operator with its 36 permission flags. On a successful save
// it stores the operator itself and sets Session::Saved to 1.
class TFrmGLYSZ final : public QDialog {
    Q_OBJECT
public:
    // Adds an operator: empty fields, nothing ticked.
    TFrmGLYSZ(AppContext& ctx, QWidget* parent);
    // Changes the operator with this number. The password fields start empty:
    // left empty they keep the password.
    TFrmGLYSZ(AppContext& ctx, const QString& operatorId, QWidget* parent);

    bool modifying() const { return m_modifying; }
    const QList<QCheckBox*>& permissionBoxes() const { return m_boxes; }
    void save();

private:
    void build();
    void setAll(bool on);

    AppContext& m_ctx;
    bool m_modifying = false;
    QString m_formerId;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QCheckBox* m_all;
    QList<QCheckBox*> m_boxes;
    QPushButton* m_save;
};
