/*
 * Specialises the shared card password dialog for reporting a card lost or taking the report back:
 * the action only picks the title, and F5 and F4 reach the same confirm and cancel handlers as the
 * buttons.
 */
#include "members/TFrmHYKGS.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "members/member_password.h"
#include "widgets/field_keys.h"

TFrmHYKGS::TFrmHYKGS(AppContext& ctx, CardLossAction action, const QString& hykh, const QString& hyxm,
                     QWidget* parent)
    : CardPasswordDialog(ctx, hykh, hyxm, QStringLiteral("确定(F5)"), QStringLiteral("取消(F4)"), parent) {
    setObjectName(QStringLiteral("TFrmHYKGS"));
    setWindowTitle(action == CardLossAction::Report ? QStringLiteral("会员卡挂失")
                                                    : QStringLiteral("会员卡解除挂失"));
    m_password->setMinimumWidth(200);
    m_layout->setSpacing(14);
    AddKey(this, Qt::Key_F5, [this] { confirmClicked(); });
    AddKey(this, Qt::Key_F4, [this] { cancelClicked(); });
}

// The typed password is checked against the card shown in the read-only card number field.
Outcome TFrmHYKGS::checkPassword(const QString& typed) const {
    return CheckCardLossPassword(m_ctx.db, m_cardNo->text(), typed);
}
