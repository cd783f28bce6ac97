#pragma once

#include <QDialog>

#include "settings/card_types.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;
struct AppContext;

// 储值卡设置: adds a card scheme (deposit bonus, consumption to cash or count
// card), or changes the one it was given (its kind stays). A save stores the
// row itself and sets Session::Saved to 1; the caller reloads.
class TFrmJCKSZ final : public QDialog {
    Q_OBJECT
public:
    // Add mode: empty number and name, kind 1, amounts 100 and count 10.
    TFrmJCKSZ(AppContext& ctx, QWidget* parent);
    // Modify mode: the fields show the scheme, the kind cannot be changed.
    TFrmJCKSZ(AppContext& ctx, const CardScheme& scheme, QWidget* parent);

    bool modifying() const { return m_modifying; }
    void chooseKind(SchemeKind kind);
    SchemeKind kind() const;
    CardScheme typed() const;
    // 保存(F5).
    void save();

private:
    void build();
    QLineEdit* amountEdit(const QString& objectName, const QString& text);

    AppContext& m_ctx;
    bool m_modifying = false;
    QString m_originalId;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QComboBox* m_kind;
    QStackedWidget* m_panels;
    QLineEdit* m_credit;  // kind 1
    QLineEdit* m_ljxf2;   // kind 2
    QLineEdit* m_zhje2;
    QLineEdit* m_ljxf3;  // kind 3
    QLineEdit* m_count3;
};
