#pragma once

#include <functional>

#include "widgets/Tmain.h"

class MemberForm;
class QPushButton;

// 添加会员: registers a member with a discount, stored-value or count card.
// The opening payment of a stored-value or count card goes through the
// payment dialog; on success Saved is 1 and LastMemberCardNo the new card.
class TFormTJHY final : public Tmain {
    Q_OBJECT
public:
    TFormTJHY(AppContext& ctx, QWidget* parent = nullptr);

    // Takes the opening payment of the given amount; true when it was
    // confirmed (the method and parts are then in the session). Shows the
    // payment dialog modally unless replaced (tests answer it directly).
    std::function<bool(double amount)> runPayment;

    MemberForm* form() const { return m_form; }

    // 确定: checks, takes the payment, stores the member and closes.
    void saveClicked();
    void cancelClicked();

private:
    MemberForm* m_form = nullptr;
    QPushButton* m_save = nullptr;
};
