#pragma once

#include <QString>

#include <optional>

#include "widgets/Tmain.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 收费窗体: takes a payment (cash, credit card, voucher, the member's
// stored-value card or a combination), shows the change and leaves the
// result in the session's payment values. Stores nothing itself.
class TFrmSFCT final : public Tmain {
    Q_OBJECT
public:
    // amountDue is shown as 应收金额 and is the initial amount received. A
    // card balance enables 储值卡付款 (a stored-value member paying a sale).
    TFrmSFCT(AppContext& ctx, double amountDue, std::optional<double> cardBalance = std::nullopt,
             QWidget* parent = nullptr);

    void setReceived(const QString& text);
    QString methodName() const;
    QString changeText() const;

    // Method codes "1" … "5" as in PaymentMethod.
    void chooseMethod(const QString& method);
    // 确定(F5) and 取消(F4).
    void confirmClicked();
    void cancelClicked();

    void reject() override;

private:
    void updateChange();
    QLineEdit* amountEdit(const QString& objectName);

    double m_due;
    std::optional<double> m_cardBalance;
    double m_change = 0;
    QLabel* m_dueText;
    QRadioButton* m_cash;
    QRadioButton* m_credit;
    QRadioButton* m_voucher;
    QRadioButton* m_card;
    QRadioButton* m_combined;
    QLineEdit* m_received;
    QLineEdit* m_changeEdit;
    QLineEdit* m_methodName;
    QGroupBox* m_combinedPanel;
    QLineEdit* m_partCash;
    QLineEdit* m_partCard;
    QLineEdit* m_partCredit;
    QLineEdit* m_partVoucher;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Sets PaymentOk to 0, shows the payment dialog modally and returns PaymentOk.
bool RunPaymentDialog(AppContext& ctx, double amountDue, std::optional<double> cardBalance = std::nullopt,
                      QWidget* parent = nullptr);
