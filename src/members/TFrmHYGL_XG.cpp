/*
 * Builds the member list page: a search bar, action buttons and a 其他操作 menu above a grid of
 * members. Each handler checks its permission, apart from recharge and view, then takes the grid's
 * current member. It hands the work to a hook in dialogs or to a member operation on ctx.db.
 * Dialogs report success through session.Saved, which handlers clear to 0 before the dialog and
 * read afterwards. On success the grid is refilled with that single member, or with every member
 * and the cursor on that one. The grid always runs the query last given to showRows.
 */
#include "members/TFrmHYGL_XG.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/session.h"
#include "widgets/data_grid.h"

namespace {

// hykh is set below as the grid's key field, and it is the value every handler reads from the
// current row. Points and spending get sum footers.
QList<GridColumn> MemberColumns() {
    return {
        GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 100),
        GridColumn(QStringLiteral("jrrq"), QStringLiteral("加入日期"), 90).date(),
        GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 80),
        GridColumn(QStringLiteral("xb"), QStringLiteral("性别"), 40),
        GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡类型"), 80),
        GridColumn(QStringLiteral("kmc"), QStringLiteral("会员卡级别"), 90),
        GridColumn(QStringLiteral("lxdz"), QStringLiteral("会员联系地址"), 150),
        GridColumn(QStringLiteral("qtxx"), QStringLiteral("其他信息"), 100),
        GridColumn(QStringLiteral("hyjf"), QStringLiteral("会员积分"), 70).number().sum(),
        GridColumn(QStringLiteral("hyje"), QStringLiteral("累计消费"), 80).number().sum(),
        // Balances and uses left share the column, so a sum of it means nothing.
        GridColumn(QStringLiteral("knje"), QStringLiteral("卡内余额/次数"), 100).number().noFooter(),
        GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 100),
        GridColumn(QStringLiteral("zjlx"), QStringLiteral("证件类型"), 70),
        GridColumn(QStringLiteral("zjhm"), QStringLiteral("证件号码"), 140),
        GridColumn(QStringLiteral("csrq"), QStringLiteral("出生日期"), 90).date(),
        GridColumn(QStringLiteral("dwzy"), QStringLiteral("单位职业"), 90),
        GridColumn(QStringLiteral("dzyj"), QStringLiteral("电子邮件"), 140),
    };
}

}  // namespace

// dialogs starts from the defaults, and any hook can be replaced or emptied. An empty hook is
// skipped, which leaves Saved at 0, so the handler stops as if the dialog had been cancelled.
TFrmHYGL_XG::TFrmHYGL_XG(AppContext& ctx, QWidget* parent)
    : Tmain(ctx, parent), dialogs(DefaultMemberPageDialogs(ctx)) {
    setObjectName(QStringLiteral("TFrmHYGL_XG"));
    setWindowTitle(QStringLiteral("会员管理"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setMinimumWidth(180);
    auto* searchLabel = new QLabel(QStringLiteral("输入会员卡或者是姓名："), this);
    searchLabel->setBuddy(m_search);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(searchLabel);
    bar->addWidget(m_search);
    bar->addWidget(
        addButton(QStringLiteral("查询"), QStringLiteral("searchButton"), &TFrmHYGL_XG::searchClicked));
    bar->addSpacing(16);
    bar->addWidget(
        addButton(QStringLiteral("添加会员"), QStringLiteral("addButton"), &TFrmHYGL_XG::addClicked));
    bar->addWidget(
        addButton(QStringLiteral("修改信息"), QStringLiteral("modifyButton"), &TFrmHYGL_XG::modifyClicked));
    bar->addWidget(
        addButton(QStringLiteral("删除会员"), QStringLiteral("deleteButton"), &TFrmHYGL_XG::deleteClicked));
    bar->addWidget(addButton(QStringLiteral("会员充值"), QStringLiteral("rechargeButton"),
                             &TFrmHYGL_XG::rechargeClicked));

    m_other = new QPushButton(QStringLiteral("其他操作"), this);
    m_other->setObjectName(QStringLiteral("otherButton"));
    m_other->setAutoDefault(false);
    auto* menu = new QMenu(m_other);
    menu->setObjectName(QStringLiteral("otherMenu"));
    // This helper does for the menu's actions what addButton does for buttons: each action's
    // triggered signal calls the given member function on this page.
    const auto addAction = [this, menu](const QString& text, const QString& name,
                                        void (TFrmHYGL_XG::*slot)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    addAction(QStringLiteral("会员卡挂失"), QStringLiteral("reportLossAction"),
              &TFrmHYGL_XG::reportLossClicked);
    addAction(QStringLiteral("取消挂失"), QStringLiteral("cancelLossAction"),
              &TFrmHYGL_XG::cancelLossClicked);
    addAction(QStringLiteral("查看会员信息"), QStringLiteral("viewAction"), &TFrmHYGL_XG::viewClicked);
    m_other->setMenu(menu);
    bar->addWidget(m_other);
    bar->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("memberGrid"));
    m_grid->setAccessibleName(QStringLiteral("会员列表"));
    m_grid->setColumns(MemberColumns());
    m_grid->setKeyField(QStringLiteral("hykh"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addLayout(bar);
    layout->addWidget(m_grid, 1);

    connect(m_search, &QLineEdit::returnPressed, this, &TFrmHYGL_XG::searchClicked);
    connect(m_grid, &DataGrid::activated, this, [this](int) { modifyClicked(); });
    m_search->setFocus();
}

QPushButton* TFrmHYGL_XG::addButton(const QString& text, const QString& name, void (TFrmHYGL_XG::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void TFrmHYGL_XG::showEvent(QShowEvent* event) {
    Tmain::showEvent(event);
    // Only shows caused by the program move focus back to the search box; shows from the window
    // system, such as restoring the window, leave focus where it was.
    if (!event->spontaneous()) m_search->setFocus();
}

// The grid lets go of the list it shows before it reads the next one, and a
// long list comes a page at a time as the operator scrolls.
void TFrmHYGL_XG::showRows(std::function<PagedRows()> query) {
    // The query is kept so that reload and currentMember can use it later, for example to refill
    // the grid after a delete.
    m_query = std::move(query);
    m_grid->reloadPages(m_query);
}

void TFrmHYGL_XG::showMember(const QString& hykh) {
    // The query returns only the row LoadMember gives for hykh. After an add or a modify, the list
    // therefore holds just that member. hykh is captured by value and the database by reference.
    showRows([&db = m_ctx.db, hykh] { return PagedRows{LoadMember(db, hykh), {}, {}}; });
}

void TFrmHYGL_XG::showEveryMember(const QString& hykh) {
    // The query is MemberPages with an empty text, the same one a search with an empty box runs.
    showRows([&db = m_ctx.db] { return MemberPages(db, QString()); });
    // The member the operator worked on stays under the cursor, wherever it is in the list.
    m_grid->selectWhere(QStringLiteral("hykh"), hykh);
}

void TFrmHYGL_XG::reload() {
    // Before any query has been given, the page shows nothing of its own, so reload does nothing.
    if (m_query) m_grid->reloadPages(m_query);
}

std::optional<SqlRow> TFrmHYGL_XG::currentMember() const {
    // Without a query the page has never filled the grid, so no member counts as current and every
    // handler that needs one returns at once.
    if (!m_query) return std::nullopt;
    return m_grid->currentRecord();
}

void TFrmHYGL_XG::searchClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("hycx"))) return;
    // The text is captured when the search is clicked, so a later reload repeats that search even
    // if the box has changed since.
    showRows([&db = m_ctx.db, text = m_search->text()] { return MemberPages(db, text); });
}

void TFrmHYGL_XG::addClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("zjhy"))) return;
    Session& s = m_ctx.session;
    // Saved is cleared so that a 1 left by an earlier dialog is not taken as this dialog's
    // success.
    s.Saved = 0;
    if (dialogs.addMember) dialogs.addMember(this);
    if (s.Saved == 1 && !s.LastMemberCardNo.isEmpty()) showMember(s.LastMemberCardNo);
}

void TFrmHYGL_XG::modifyClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("xghy"))) return;
    const std::optional<SqlRow> row = currentMember();
    if (!row) return;
    Session& s = m_ctx.session;
    const QString hykh = row->text(QStringLiteral("hykh"));
    const QString hyxm = row->text(QStringLiteral("hyxm")).trimmed();
    const QString kmc = row->text(QStringLiteral("kmc")).trimmed();
    s.Saved = 0;
    // Every card type other than 折扣卡 goes through the password dialog. The type is compared after
    // trimming, so padded text still matches.
    if (row->text(QStringLiteral("klxmc")).trimmed() != QStringLiteral("折扣卡")) {
        // A stored-value or count card holds money or uses: its password
        // (or the administrator's) comes first.
        if (dialogs.memberPassword) dialogs.memberPassword(hykh, hyxm, this);
        if (s.Saved != 1) return;
        // Saved is cleared again after the password has passed. The check after the modify dialog
        // then reads that dialog's result alone.
        s.Saved = 0;
    }
    // The session carries the row's trimmed level to the modify dialog.
    s.EditedMemberLevel = kmc;
    if (dialogs.modifyMember) dialogs.modifyMember(hykh, this);
    if (s.Saved == 1 && !s.LastMemberCardNo.isEmpty()) showMember(s.LastMemberCardNo);
}

void TFrmHYGL_XG::deleteClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("schy"))) return;
    const std::optional<SqlRow> row = currentMember();
    if (!row) return;
    const QString hykh = row->text(QStringLiteral("hykh"));
    if (!m_ctx.prompter.question(QStringLiteral("是否要删除记录？"), QStringLiteral("提示"))) return;
    // The grid is reloaded after the outcome is shown, whether the delete worked or failed.
    ReportOutcome(m_ctx, DeleteMember(m_ctx.db, hykh));
    reload();
}

void TFrmHYGL_XG::rechargeClicked() {
    const std::optional<SqlRow> row = currentMember();
    if (!row) return;
    const QString hykh = row->text(QStringLiteral("hykh"));
    Session& s = m_ctx.session;
    s.Saved = 0;
    // Recharge checks no permission of its own. RechargeAllowed decides, and its refusal is shown
    // before any dialog opens.
    if (!ReportOutcome(m_ctx, RechargeAllowed(m_ctx.db, hykh))) return;
    if (dialogs.recharge) dialogs.recharge(hykh, this);
    // After a recharge the whole list is shown, with the cursor on the recharged member wherever
    // that member falls.
    if (s.Saved == 1) showEveryMember(hykh);
}

void TFrmHYGL_XG::reportLossClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("hykgs"))) return;
    cardLoss(CardLossAction::Report);
}

void TFrmHYGL_XG::cancelLossClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("hykqxgs"))) return;
    cardLoss(CardLossAction::Cancel);
}

void TFrmHYGL_XG::cardLoss(CardLossAction action) {
    const std::optional<SqlRow> row = currentMember();
    if (!row) return;
    Session& s = m_ctx.session;
    const QString hykh = row->text(QStringLiteral("hykh"));
    const QString hyxm = row->text(QStringLiteral("hyxm")).trimmed();
    const bool discountCard = row->text(QStringLiteral("klxmc")).trimmed() == QStringLiteral("折扣卡");
    s.Saved = 0;
    // The database check comes before any question or password, so a refused action opens no
    // dialog.
    if (!ReportOutcome(m_ctx, CardLossAllowed(m_ctx.db, hykh, action))) return;
    if (discountCard) {
        // A discount card has no password: a question is enough.
        const QString question = action == CardLossAction::Report ? QStringLiteral("你确信要挂失吗？")
                                                                  : QStringLiteral("你确信要解除挂失吗？");
        if (!m_ctx.prompter.question(question, QStringLiteral("提示"))) return;
    } else {
        if (dialogs.cardPassword) dialogs.cardPassword(action, hykh, hyxm, this);
        if (s.Saved != 1) return;
    }
    // A failed apply puts Saved back to 0, even though the password dialog had set it to 1. On
    // success, Saved is set to 1 here for both card kinds, because a discount card passes no
    // dialog that would set it.
    if (!ReportOutcome(m_ctx, ApplyCardLoss(m_ctx.db, hykh, action))) {
        s.Saved = 0;
        return;
    }
    s.Saved = 1;
    showEveryMember(hykh);
}

void TFrmHYGL_XG::viewClicked() {
    const std::optional<SqlRow> row = currentMember();
    if (!row) return;
    // The summary is built from the grid row as it was loaded, so it shows the values from the
    // last query.
    if (dialogs.memberView) dialogs.memberView(MemberSummary::fromRow(*row), this);
}
