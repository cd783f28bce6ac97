/*
 * Builds the 统计报表 menu: one button per report window in a two-column grid, each tied to a
 * permission key and a factory that creates the window. A click checks the key, creates the window
 * with this dialog as parent, shows it through showModal and deletes it when showModal returns.
 * showModal defaults to exec() and may be replaced.
 */
#include "reports/TFrmTJBB.h"

#include "core/app_context.h"
#include "reports/TFrmDHSPTJ.h"
#include "reports/TFrmHYCZTJ.h"
#include "reports/TFrmHYQKTJ.h"
#include "reports/TFrmHYXFTJ.h"
#include "reports/TFrmKCSPTJ.h"
#include "reports/TFrmSPXFTJ.h"
#include "reports/TFrmYGTCTJ.h"
#include "reports/TFrmZHTJ.h"
#include "widgets/permission_check.h"

#include <QGridLayout>
#include <QPushButton>

#include <memory>

namespace {

template <class Window>
std::function<QDialog*(QWidget*)> opener(AppContext& ctx) {
    // The factory captures the context by reference and creates a fresh window on each call.
    return [&ctx](QWidget* parent) { return new Window(ctx, parent); };
}

}  // namespace

TFrmTJBB::TFrmTJBB(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmTJBB"));
    setWindowTitle(QStringLiteral("统计报表"));
    showModal = [](QDialog& dialog) { dialog.exec(); };
    new QGridLayout(this);

    addReport(QStringLiteral("会员情况统计"), "memberStats", QStringLiteral("hyqktj"), opener<TFrmHYQKTJ>(ctx));
    addReport(QStringLiteral("会员消费统计"), "memberSales", QStringLiteral("hyxfbb"), opener<TFrmHYXFTJ>(ctx));
    addReport(QStringLiteral("会员充值统计"), "recharges", QStringLiteral("hycztj"), opener<TFrmHYCZTJ>(ctx));
    addReport(QStringLiteral("兑换商品统计"), "exchanges", QStringLiteral("dhsptj"), opener<TFrmDHSPTJ>(ctx));
    addReport(QStringLiteral("库存商品统计"), "stock", QStringLiteral("hymxcx"), opener<TFrmKCSPTJ>(ctx));
    addReport(QStringLiteral("商品消费统计"), "goodsSales", QStringLiteral("spxftj"), opener<TFrmSPXFTJ>(ctx));
    addReport(QStringLiteral("综合统计"), "overall", QStringLiteral("tjtb"), opener<TFrmZHTJ>(ctx));
    addReport(QStringLiteral("员工提成统计"), "commissions", QStringLiteral("ygtctj"), opener<TFrmYGTCTJ>(ctx));
}

QPushButton* TFrmTJBB::addReport(const QString& text, const char* name, const QString& key,
                                 std::function<QDialog*(QWidget*)> open) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(150, 48);
    // A button without a factory is shown but disabled.
    button->setEnabled(bool(open));
    connect(button, &QPushButton::clicked, this, [this, key, open] {
        // The permission is checked on every click, before the window is created; when it is
        // denied, nothing is built.
        if (!CheckPermission(m_ctx, key)) return;
        // The unique_ptr deletes the window once showModal returns, so each click starts from a
        // new window.
        std::unique_ptr<QDialog> window(open(this));
        showModal(*window);
    });
    auto* grid = static_cast<QGridLayout*>(layout());
    // Buttons fill the grid two per row in adding order: the fifth button, with m_buttons at 4,
    // goes to row 2, column 0.
    grid->addWidget(button, m_buttons / 2, m_buttons % 2);
    ++m_buttons;
    return button;
}
