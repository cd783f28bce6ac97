/*
 * Builds the 修改会员 dialog: a MemberForm in modify mode with 确定 and 取消, filled from
 * LoadMemberForEdit. saveClicked writes the form's details and card fields back with
 * SaveMemberChanges. The session's EditedMemberLevel is set from the stored level before the form
 * selects it, and LastMemberCardNo is set only after a successful save.
 */
#include "members/TFrmXGHY.h"

#include <QDateTime>
#include <QPushButton>

#include "core/app_context.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/session.h"
#include "members/member_form.h"
#include "widgets/entry_dialog.h"

TFrmXGHY::TFrmXGHY(AppContext& ctx, const QString& hykh, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmXGHY"));
    setWindowTitle(QStringLiteral("修改会员"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_form = new MemberForm(ctx, MemberForm::Mode::Modify, this);
    m_save = AddOkCancelButtons(
        this, m_form, [this] { saveClicked(); }, [this] { cancelClicked(); });
    resize(760, 540);

    // A failed read is reported, 确定 is disabled and the form stays unfilled; saveClicked also
    // refuses through m_loaded.
    const Outcome read = LoadMemberForEdit(ctx.db, hykh, m_member);
    m_loaded = read.isOk();
    if (!m_loaded) {
        ReportOutcome(ctx, read);
        m_save->setEnabled(false);
        return;
    }
    ctx.session.EditedMemberLevel = m_member.card.level;
    m_form->setCardNo(m_member.cardNo);
    m_form->setCardKind(m_member.kind);
    QString description;
    // The scheme stays fixed for an existing member. Its description comes from the scheme whose
    // name matches (the last one if names repeat) and stays empty if none does.
    for (const SchemeOption& scheme : LoadSchemes(ctx.db))
        if (scheme.name == m_member.schemeName) description = SchemeDescription(scheme);
    m_form->setFixedScheme(m_member.schemeName, description);
    m_form->setLevels(LoadLevels(ctx.db));
    m_form->setCardFields(m_member.card);
    m_form->selectLevel(ctx.session.EditedMemberLevel);
    m_form->setAmountText(FormatNumber(m_member.balance));
    m_form->setDetails(m_member.details);
}

void TFrmXGHY::saveClicked() {
    if (!m_loaded) return;
    if (!ReportOutcome(m_ctx, m_form->checkDates())) return;
    // Starts from the loaded member so card number, kind and scheme stay as read; only the details
    // and the card fields come from the form.
    MemberForEdit changed = m_member;
    changed.details = m_form->details();
    changed.card = m_form->cardFields();
    const Outcome saved =
        SaveMemberChanges(m_ctx.db, changed, m_ctx.session.CurrentOperator, QDateTime::currentDateTime());
    if (!ReportOutcome(m_ctx, saved)) return;
    m_ctx.session.LastMemberCardNo = changed.cardNo;
    CloseSaved(m_ctx, this, QStringLiteral("修改成功！"), QStringLiteral("正确"));
}

void TFrmXGHY::cancelClicked() {
    CloseCancelled(m_ctx, this);
}
