/*
 * Builds the add-member dialog and saves a new member from it. The constructor fills the form's
 * level and scheme lists from the database and wires the 确定 and cancel buttons. saveClicked runs
 * in this order: it checks the form's dates, copies the form into a NewMember, and asks
 * PlanNewMember whether the member can be added and whether an opening payment is due. It takes
 * that payment when one is due, then stores the member with the payment, the current operator and
 * the current time, and closes.
 */
#include "members/TFormTJHY.h"

#include <QDateTime>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/session.h"
#include "members/member_add.h"
#include "members/member_form.h"
#include "widgets/TFrmSFCT.h"
#include "core/payment.h"
#include "widgets/entry_dialog.h"

TFormTJHY::TFormTJHY(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFormTJHY"));
    setWindowTitle(QStringLiteral("添加会员"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // saveClicked takes payments only through this member. Assigning another function replaces the
    // modal dialog without touching the rest of the save.
    runPayment = [this](double amount) { return RunPaymentDialog(m_ctx, amount, std::nullopt, this); };

    m_form = new MemberForm(ctx, MemberForm::Mode::Add, this);
    m_form->setLevels(LoadLevels(ctx.db));
    m_form->setSchemes(LoadSchemes(ctx.db));

    m_save = AddOkCancelButtons(
        this, m_form, [this] { saveClicked(); }, [this] { cancelClicked(); });
    resize(760, 540);
}

void TFormTJHY::saveClicked() {
    if (!ReportOutcome(m_ctx, m_form->checkDates())) return;
    NewMember member;
    member.cardNo = m_form->cardNo();
    member.kind = m_form->cardKind();
    member.details = m_form->details();
    member.card = m_form->cardFields();
    member.scheme = m_form->scheme();
    member.amountText = m_form->amountText();
    member.introducer = m_form->introducer();

    const NewMemberPlan plan = PlanNewMember(m_ctx.db, member);
    if (!plan.outcome) {
        // An Invalid outcome is shown as plain information under the plan's own caption, and any
        // other failure goes through ReportOutcome. In both cases nothing has been stored.
        if (plan.outcome.kind() == Outcome::Kind::Invalid)
            m_ctx.prompter.information(plan.outcome.message(), plan.caption);
        else
            ReportOutcome(m_ctx, plan.outcome);
        return;
    }
    Payment payment;
    if (plan.needsPayment) {
        // PaymentOk is cleared before the dialog runs, so no confirmation left in the session from
        // an earlier payment is there while this one is taken.
        m_ctx.session.PaymentOk = false;
        if (!runPayment(plan.amount)) return;
        payment = PaymentFromSession(m_ctx.session);
    }
    const Outcome saved =
        AddMember(m_ctx.db, member, payment, m_ctx.session.CurrentOperator, QDateTime::currentDateTime());
    if (!ReportOutcome(m_ctx, saved)) return;
    // The trimmed card number is what the member list reads, once Saved is 1, to show the new
    // member on its own.
    m_ctx.session.LastMemberCardNo = member.cardNo.trimmed();
    CloseSaved(m_ctx, this, QStringLiteral("添加成功！"), QStringLiteral("正确"));
}

void TFormTJHY::cancelClicked() {
    CloseCancelled(m_ctx, this);
}
