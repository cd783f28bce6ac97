#pragma once

#include <QString>

#include <functional>

#include "widgets/Tmain.h"
#include "members/recharge.h"

class QLabel;
class QLineEdit;
class QPushButton;

// 会员卡充值: adds money to a stored-value card or uses to a count card,
// after the payment dialog took the amount paid.
class TFrmHYKCZ final : public Tmain {
    Q_OBJECT
public:
    TFrmHYKCZ(AppContext& ctx, const QString& hykh, QWidget* parent = nullptr);

    // Takes the payment of the given amount; true when it was confirmed.
    // Shows the payment dialog modally unless replaced (tests answer it).
    std::function<bool(double amount)> runPayment;

    bool loaded() const { return m_loaded; }
    const RechargeCard& card() const { return m_card; }

    void saveClicked();
    void cancelClicked();

private:
    void paidChanged();

    RechargeCard m_card;
    bool m_loaded = false;
    QLineEdit* m_paid = nullptr;
    QLineEdit* m_credited = nullptr;
    QLabel* m_creditedLabel = nullptr;
    QLineEdit* m_remark = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
