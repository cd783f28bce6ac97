#pragma once

#include <QString>

#include "widgets/Tmain.h"
#include "members/member_modify.h"

class MemberForm;
class QPushButton;

// 修改会员: changes a member's personal data and the changeable parts of the
// card (level, points, state, remark, password, expiry, automatic upgrade).
// Loads the member itself; on success Saved is 1 and LastMemberCardNo the card.
class TFrmXGHY final : public Tmain {
    Q_OBJECT
public:
    TFrmXGHY(AppContext& ctx, const QString& hykh, QWidget* parent = nullptr);

    // False when the member could not be read (the reason was shown).
    bool loaded() const { return m_loaded; }
    MemberForm* form() const { return m_form; }

    void saveClicked();
    void cancelClicked();

private:
    MemberForEdit m_member;
    bool m_loaded = false;
    MemberForm* m_form = nullptr;
    QPushButton* m_save = nullptr;
};
