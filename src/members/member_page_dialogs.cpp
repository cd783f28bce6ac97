/*
 * Builds the MemberPageDialogs callbacks. Each one opens a member dialog modally on the stack with
 * the shared context. The modify and recharge dialogs are shown only when their loaded() reports
 * success. Every lambda captures ctx by reference, so the AppContext must outlive the returned
 * set.
 */
#include "members/TFormTJHY.h"
#include "members/TFrmCKHHXX.h"
#include "members/TFrmHYGL_XG.h"
#include "members/TFrmHYKCZ.h"
#include "members/TFrmHYKGS.h"
#include "members/TFrmHYXGMM.h"
#include "members/TFrmXGHY.h"

MemberPageDialogs DefaultMemberPageDialogs(AppContext& ctx) {
    MemberPageDialogs d;
    d.addMember = [&ctx](QWidget* parent) {
        TFormTJHY dialog(ctx, parent);
        dialog.exec();
    };
    d.modifyMember = [&ctx](const QString& hykh, QWidget* parent) {
        TFrmXGHY dialog(ctx, hykh, parent);
        if (dialog.loaded()) dialog.exec();  // a member it could not read was already reported
    };
    d.recharge = [&ctx](const QString& hykh, QWidget* parent) {
        TFrmHYKCZ dialog(ctx, hykh, parent);
        // As with modify, no dialog appears when the recharge card could not be loaded.
        if (dialog.loaded()) dialog.exec();
    };
    d.memberPassword = [&ctx](const QString& hykh, const QString& hyxm, QWidget* parent) {
        TFrmHYXGMM dialog(ctx, hykh, hyxm, parent);
        dialog.exec();
    };
    d.cardPassword = [&ctx](CardLossAction action, const QString& hykh, const QString& hyxm,
                            QWidget* parent) {
        TFrmHYKGS dialog(ctx, action, hykh, hyxm, parent);
        dialog.exec();
    };
    d.memberView = [&ctx](const MemberSummary& summary, QWidget* parent) {
        TFrmCKHHXX dialog(ctx, summary, parent);
        dialog.exec();
    };
    return d;
}
