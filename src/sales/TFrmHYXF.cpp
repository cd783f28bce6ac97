/*
 * Runs the member consumption page: a search bar over a stacked body whose first page shows one
 * member's fields, the member's sales with the lines of the current sale (or the member's notes),
 * and whose second page is a member list. CxHuiyuanXinXi is the central lookup by card, phone or
 * name; one match goes to showMember, which fills the fields, copies card kind and points into the
 * session and reloads the sales, while several matches go to the list for a choice. The sale
 * actions first pass memberActionAllowed, then open their dialog and look the member up again,
 * reading ConsumptionSaved and LastSaleId from the session to know what the dialog stored.
 */
#include "sales/TFrmHYXF.h"

#include <QAction>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/prompter.h"
#include "core/session.h"
#include "sales/TFrmADDHYXF.h"
#include "sales/TFrmADDHYXF_CS.h"
#include "sales/TFrmXGHYXF.h"
#include "sales/settlement.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// 6000 ms: an unusable-member notice stays six seconds unless shown again.
constexpr int kNoticeMilliseconds = 6000;

// The toggle button always names the view it switches to, not the one shown.
const QString kNotesCaption = QStringLiteral("查看备注");
const QString kSalesCaption = QStringLiteral("查看消费");

// The amount and points columns are summed in the footer over all the member's sales.
QList<GridColumn> SaleColumns() {
    return {
        GridColumn(QStringLiteral("xfrq"), QStringLiteral("消费日期"), 140).footer(QStringLiteral("合计：")),
        GridColumn(QStringLiteral("xfje"), QStringLiteral("消费金额"), 80).number().sum(),
        GridColumn(QStringLiteral("sdjf"), QStringLiteral("所得积分"), 70).number().sum(),
        GridColumn(QStringLiteral("bz"), QStringLiteral("备注"), 120).noFooter(),
        GridColumn(QStringLiteral("czy"), QStringLiteral("操作员"), 70).noFooter(),
    };
}

// The quantity column key a.sl is used as it stands.
QList<GridColumn> LineColumns() {
    return {
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 120).footer(QStringLiteral("合计：")),
        GridColumn(QStringLiteral("zhje"), QStringLiteral("单价"), 70).number().sum(),
        GridColumn(QStringLiteral("a.sl"), QStringLiteral("数量"), 50).number().sum(),
        GridColumn(QStringLiteral("hjje"), QStringLiteral("合计金额"), 80).number().sum(),
    };
}

// hykh is the column browseChosen reads to look the chosen member up.
QList<GridColumn> BrowseColumns() {
    return {
        GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 100),
        GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 90),
        GridColumn(QStringLiteral("klxmc"), QStringLiteral("会员卡等级"), 90),
        GridColumn(QStringLiteral("kmc"), QStringLiteral("优惠方式"), 90),
        GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 200),
    };
}

}  // namespace

TFrmHYXF::TFrmHYXF(AppContext& ctx, QWidget* parent, ConsumptionPageOpeners openers)
    : Tmain(ctx, parent), m_openers(std::move(openers)) {
    setObjectName(QStringLiteral("TFrmHYXF"));
    setWindowTitle(QStringLiteral("会员消费"));
    // Card kind "2" opens the count-card dialog; every other kind opens the general sale dialog
    // with the goods opener. Both run modally, and what they stored is read afterwards from the
    // session.
    openSaleEntry = [this](const SaleEntryMember& member, QWidget* parent) {
        if (member.cardKind == QLatin1String("2")) {
            TFrmADDHYXF_CS entry(m_ctx, member, parent);
            entry.exec();
            return;
        }
        TFrmADDHYXF entry(m_ctx, member, m_openers.addGoods, parent);
        entry.exec();
    };

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 8, 8, 8);
    rightLayout->setSpacing(6);
    rightLayout->addWidget(buildSearchBar());

    auto* memberAndSales = new QWidget(this);
    auto* mainLayout = new QVBoxLayout(memberAndSales);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(buildMemberPanel());
    mainLayout->addWidget(buildConsumptionArea(), 1);

    // Index 0 is the member page and 1 the member list; showMember, showMatches, showBrowseList
    // and the list's close button switch by these numbers.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("pageBody"));
    m_body->addWidget(memberAndSales);
    m_body->addWidget(buildBrowsePanel());
    rightLayout->addWidget(m_body, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildLeftBar());
    layout->addWidget(right, 1);

    // Built after the consumption area because it reads m_exchange's enabled state and m_sales's
    // table view.
    buildSalesMenu();

    // The notice slides over the page's corner and goes by itself: the
    // cashier sees it without having to click it away.
    m_notice = new QFrame(this);
    m_notice->setObjectName(QStringLiteral("popupNotice"));
    m_notice->setFrameShape(QFrame::Box);
    m_notice->setAutoFillBackground(true);
    m_notice->setAccessibleName(QStringLiteral("提示"));
    auto* noticeTitle = new QLabel(QStringLiteral("提示"), m_notice);
    noticeTitle->setObjectName(QStringLiteral("noticeTitle"));
    QFont bold = noticeTitle->font();
    bold.setBold(true);
    noticeTitle->setFont(bold);
    auto* noticeText = new QLabel(QStringLiteral("该会员状态不可用，或已到期。"), m_notice);
    noticeText->setObjectName(QStringLiteral("noticeText"));
    auto* noticeLayout = new QVBoxLayout(m_notice);
    noticeLayout->addWidget(noticeTitle);
    noticeLayout->addWidget(noticeText);
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    // Single shot and restarted by each showNotice, so a second unusable member within six seconds
    // keeps the notice up six more seconds from then.
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(kNoticeMilliseconds);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);

    // The page opens on the sales grid, not the notes.
    showConsumptionArea();
}

// Every button built here belongs to the page and calls one parameterless member slot when
// clicked.
QPushButton* TFrmHYXF::addButton(const QString& text, const QString& name, void (TFrmHYXF::*slot)()) {
    QPushButton* button = MakeButton(text, name, this);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

QWidget* TFrmHYXF::buildLeftBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("leftBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFixedWidth(104);
    auto* picture = new QLabel(bar);
    picture->setObjectName(QStringLiteral("leftPicture"));
    picture->setAccessibleName(QStringLiteral("会员消费"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    QPushButton* consumption = MakeButton(QStringLiteral("会员消费"), QStringLiteral("consumptionButton"), bar);
    consumption->setMinimumHeight(40);
    QPushButton* statistics = MakeButton(QStringLiteral("会员查询"), QStringLiteral("statisticsButton"), bar);
    statistics->setMinimumHeight(40);
    // Disabled when no statistics opener was given; a click still needs the hyqktj permission.
    statistics->setEnabled(bool(m_openers.memberStatistics));
    connect(statistics, &QPushButton::clicked, this, [this] {
        if (CheckPermission(m_ctx, QStringLiteral("hyqktj"))) m_openers.memberStatistics(this);
    });
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->addWidget(picture);
    layout->addWidget(consumption);
    layout->addWidget(statistics);
    layout->addStretch();
    return bar;
}

QWidget* TFrmHYXF::buildSearchBar() {
    auto* bar = new QWidget(this);
    m_search = MakeEdit(QStringLiteral("searchEdit"), bar);
    m_search->setMinimumWidth(180);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuddyLabel(QStringLiteral("请输入会员编号或姓名"), m_search, bar));
    layout->addWidget(m_search);
    layout->addWidget(addButton(QStringLiteral("查询"), QStringLiteral("searchButton"), &TFrmHYXF::searchClicked));
    layout->addWidget(addButton(QStringLiteral("浏览"), QStringLiteral("browseButton"), &TFrmHYXF::browseClicked));
    layout->addWidget(addButton(QStringLiteral("清除"), QStringLiteral("clearButton"), &TFrmHYXF::clearClicked));
    QPushButton* add =
        addButton(QStringLiteral("添加会员"), QStringLiteral("addMemberButton"), &TFrmHYXF::addMemberClicked);
    add->setEnabled(bool(m_openers.addMember));
    layout->addWidget(add);
    layout->addStretch();
    // Enter looks the member up without asking for the search permission.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { CxHuiyuanXinXi(); });
    return bar;
}

QLineEdit* TFrmHYXF::addField(const QString& name, const QString& accessibleName) {
    QLineEdit* field = ReadOnlyField(name, QString(), this);
    field->setAccessibleName(accessibleName);
    // Every member field is collected here, so showMember can reset their cursors and clearClicked
    // can clear them in one loop.
    m_memberFields << field;
    return field;
}

QWidget* TFrmHYXF::buildMemberPanel() {
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("memberPanel"));
    m_cardNo = addField(QStringLiteral("cardNo"), QStringLiteral("会员卡号"));
    m_name = addField(QStringLiteral("memberName"), QStringLiteral("会员姓名"));
    m_cardType = addField(QStringLiteral("cardType"), QStringLiteral("会员卡类型"));
    m_level = addField(QStringLiteral("level"), QStringLiteral("优惠方式"));
    m_balance = addField(QStringLiteral("balance"), QStringLiteral("卡内余额"));
    m_accumulated = addField(QStringLiteral("accumulated"), QStringLiteral("累计金额"));
    m_saleCount = addField(QStringLiteral("saleCount"), QStringLiteral("总共消费次数"));
    m_state = addField(QStringLiteral("cardState"), QStringLiteral("会员卡状态"));
    m_phones = addField(QStringLiteral("phones"), QStringLiteral("联系电话"));
    m_address = addField(QStringLiteral("address"), QStringLiteral("会员联系地址"));
    m_work = addField(QStringLiteral("work"), QStringLiteral("职业单位"));
    m_idType = addField(QStringLiteral("idType"), QStringLiteral("证件类型"));
    m_idNumber = addField(QStringLiteral("idNumber"), QStringLiteral("证件号码"));
    m_email = addField(QStringLiteral("email"), QStringLiteral("电子邮件"));
    m_other = addField(QStringLiteral("other"), QStringLiteral("其他信息"));

    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    AddFieldRow(grid, 0, QStringLiteral("会员卡号："), m_cardNo, 0);
    AddFieldRow(grid, 0, QStringLiteral("会员姓名："), m_name, 2);
    AddFieldRow(grid, 0, QStringLiteral("会员卡类型："), m_cardType, 4);
    AddFieldRow(grid, 1, QStringLiteral("优惠方式："), m_level, 0);
    // The caption is kept because showMember rewrites it per member from balanceCaption.
    m_balanceCaption = AddFieldRow(grid, 1, QStringLiteral("卡内余额："), m_balance, 2);
    m_balanceCaption->setObjectName(QStringLiteral("balanceCaption"));
    AddFieldRow(grid, 1, QStringLiteral("累计金额："), m_accumulated, 4);
    AddFieldRow(grid, 2, QStringLiteral("总共消费次数："), m_saleCount, 0);
    AddFieldRow(grid, 2, QStringLiteral("会员卡状态："), m_state, 2);
    AddFieldRow(grid, 2, QStringLiteral("联系电话："), m_phones, 4);
    AddFieldRow(grid, 3, QStringLiteral("会员联系地址："), m_address, 0, 3);
    AddFieldRow(grid, 3, QStringLiteral("职业单位："), m_work, 4);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(m_idType, 1);
    idRow->addWidget(m_idNumber, 2);
    grid->addWidget(BuddyLabel(QStringLiteral("证件类型："), m_idType, box), 4, 0, Qt::AlignRight);
    grid->addLayout(idRow, 4, 1, 1, 3);
    AddFieldRow(grid, 4, QStringLiteral("电子邮件："), m_email, 4);
    AddFieldRow(grid, 5, QStringLiteral("其他信息："), m_other, 0, 5);
    // Columns 1, 3 and 5 hold the fields and share the spare width; the caption columns keep their
    // size.
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);
    return box;
}

QWidget* TFrmHYXF::buildConsumptionArea() {
    auto* area = new QWidget(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("会员消费详细列表"), area);
    title->setObjectName(QStringLiteral("salesTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(
        addButton(QStringLiteral("增加消费"), QStringLiteral("addSaleButton"), &TFrmHYXF::addSaleClicked));
    m_exchange = addButton(QStringLiteral("兑换商品"), QStringLiteral("exchangeButton"), &TFrmHYXF::exchangeClicked);
    m_exchange->setEnabled(bool(m_openers.exchange));
    header->addWidget(m_exchange);
    m_notesToggle = addButton(kNotesCaption, QStringLiteral("notesToggle"), &TFrmHYXF::notesToggled);
    header->addWidget(m_notesToggle);

    m_sales = new DataGrid(area);
    m_sales->setObjectName(QStringLiteral("salesGrid"));
    m_sales->setAccessibleName(QStringLiteral("会员消费详细列表"));
    m_sales->setColumns(SaleColumns());
    m_sales->setKeyField(QStringLiteral("id"));
    m_lines = new DataGrid(area);
    m_lines->setObjectName(QStringLiteral("linesGrid"));
    m_lines->setAccessibleName(QStringLiteral("消费商品"));
    m_lines->setColumns(LineColumns());
    // Each move of the current sale reloads the lines grid beside it.
    connect(m_sales, &DataGrid::currentRowChanged, this, [this] { loadLines(); });

    auto* grids = new QHBoxLayout;
    grids->addWidget(m_sales, 3);
    grids->addWidget(m_lines, 2);

    // Index 0 holds the two grids, index 1 the notes; only showConsumptionArea and notesToggled
    // switch between them.
    m_area = new QStackedWidget(area);
    m_area->setObjectName(QStringLiteral("consumptionArea"));
    auto* salesPage = new QWidget(m_area);
    salesPage->setLayout(grids);
    grids->setContentsMargins(0, 0, 0, 0);
    m_area->addWidget(salesPage);
    m_area->addWidget(buildNotesArea());

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_area, 1);
    return area;
}

QWidget* TFrmHYXF::buildNotesArea() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("notesArea"));
    m_notes = new QPlainTextEdit(area);
    m_notes->setObjectName(QStringLiteral("notesEdit"));
    m_notes->setAccessibleName(QStringLiteral("会员备注"));
    // The page filters the notes editor's keys so eventFilter can catch F2.
    m_notes->installEventFilter(this);
    auto* hint = new QLabel(QStringLiteral("快捷键F2插入时间"), area);
    hint->setObjectName(QStringLiteral("notesHint"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(
        addButton(QStringLiteral("保  存"), QStringLiteral("saveNotesButton"), &TFrmHYXF::saveNotesClicked));
    buttons->addWidget(
        addButton(QStringLiteral("返  回"), QStringLiteral("notesBackButton"), &TFrmHYXF::notesBackClicked));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notes, 1);
    layout->addLayout(buttons);
    return area;
}

QWidget* TFrmHYXF::buildBrowsePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("browsePanel"));
    m_browse = new DataGrid(panel);
    m_browse->setObjectName(QStringLiteral("browseGrid"));
    m_browse->setAccessibleName(QStringLiteral("会员列表"));
    m_browse->setColumns(BrowseColumns());
    connect(m_browse, &DataGrid::activated, this, [this] { browseChosen(); });
    m_choiceHint = new QLabel(panel);
    m_choiceHint->setObjectName(QStringLiteral("choiceHint"));
    m_choiceHint->hide();
    auto* ok = addButton(QStringLiteral("确定"), QStringLiteral("browseOkButton"), &TFrmHYXF::browseChosen);
    auto* close = MakeButton(QStringLiteral("关闭"), QStringLiteral("browseCloseButton"), panel);
    // Closing goes back to the member page without choosing, leaving the member shown before.
    connect(close, &QPushButton::clicked, this, [this] { m_body->setCurrentIndex(0); });
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_choiceHint);
    layout->addWidget(m_browse, 1);
    layout->addLayout(ButtonRow({ok, close}));
    return panel;
}

void TFrmHYXF::buildSalesMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("salesMenu"));
    const auto add = [this](const QString& text, const char* name) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    connect(add(QStringLiteral("删除当前消费"), "deleteSaleAction"), &QAction::triggered, this,
            &TFrmHYXF::deleteSaleClicked);
    connect(add(QStringLiteral("增加消费"), "addSaleAction"), &QAction::triggered, this, &TFrmHYXF::addSaleClicked);
    m_modifyAction = add(QStringLiteral("修改消费"), "modifySaleAction");
    connect(m_modifyAction, &QAction::triggered, this, &TFrmHYXF::modifySaleClicked);
    // Returns and reprints from the list are not offered.
    add(QStringLiteral("会员退货"), "returnAction")->setEnabled(false);
    add(QStringLiteral("打印小票"), "printAction")->setEnabled(false);
    m_menu->addSeparator();
    QAction* exchange = add(QStringLiteral("兑换商品"), "exchangeAction");
    // The menu entry copies the button's state once, here; both depend only on whether an exchange
    // opener was given.
    exchange->setEnabled(m_exchange->isEnabled());
    connect(exchange, &QAction::triggered, this, &TFrmHYXF::exchangeClicked);

    QTableView* table = m_sales->tableView();
    // The menu pops up where the right click landed, mapped from viewport to screen coordinates.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& at) { m_menu->popup(table->viewport()->mapToGlobal(at)); });
    connect(m_sales, &DataGrid::activated, this, [this] {
        // A double click or Enter on a sale opens the modify dialog only while that action is
        // enabled.
        if (m_modifyAction->isEnabled()) m_modifyAction->trigger();
    });
}

void TFrmHYXF::showEvent(QShowEvent* event) {
    Tmain::showEvent(event);
    // Shows coming from the window system keep the page as it was; a show by the application puts
    // back the sales grid and the search focus.
    if (event->spontaneous()) return;
    showConsumptionArea();
    m_search->setFocus();
}

bool TFrmHYXF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_notes && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        m_notes->appendPlainText(DateTimeText(QDateTime::currentDateTime()));
        return true;
    }
    return Tmain::eventFilter(watched, event);
}

bool TFrmHYXF::reportRead(const QString& error) {
    // An empty error means the read succeeded; otherwise the failure is shown and false stops the
    // caller.
    if (error.isEmpty()) return true;
    m_ctx.prompter.information(ReadFailureText(error), QStringLiteral("错误"));
    return false;
}

// A card passed in wins over the box text. With both empty the whole member list opens. False is
// returned only when a read failed; finding nobody is still true.
bool TFrmHYXF::CxHuiyuanXinXi(const QString& card) {
    const QString text = m_search->text().trimmed();
    if (card.trimmed().isEmpty() && text.isEmpty()) {
        showBrowseList();
        return true;
    }
    // Worked out from the box text only; once a card is passed in, the card branch always returns
    // before this matters.
    const bool phone = LooksLikePhoneNumber(text);
    if (!card.trimmed().isEmpty() || IsCardNumberText(text)) {
        QString error;
        const std::optional<ConsumptionMember> found =
            FindMemberByCard(m_ctx.db, card.trimmed().isEmpty() ? text : card, &error);
        if (!reportRead(error)) return false;
        if (found) showMember(*found);
        // A number that is no card number may still be a phone number; a card
        // that finds nobody leaves the member shown before.
        if (found || !card.trimmed().isEmpty() || !phone) return true;
    }
    // Box text that is neither a found card nor a card-like number is searched as a phone number
    // when it looks like one, otherwise as a name.
    return showMatches(phone ? MembersWithPhone(m_ctx.db, text) : MembersNamed(m_ctx.db, text), text);
}

bool TFrmHYXF::showMatches(const SqlRows& matches, const QString& text) {
    if (!reportRead(matches.ok() ? QString() : matches.error())) return false;
    // A single match is looked up again by its card; since that call has a card, it ends in the
    // card branch and never recurses further.
    if (matches.size() == 1) return CxHuiyuanXinXi(matches.first().text(QStringLiteral("hykh")));
    if (matches.size() > 1) {
        // Never one of them silently: charging the wrong card is worse than a click.
        m_browse->setRows(matches);
        m_choiceHint->setText(
            QStringLiteral("有%1位会员符合“%2”，请选择一位后按确定").arg(matches.size()).arg(text));
        m_choiceHint->show();
        m_body->setCurrentIndex(1);
        m_browse->setFocus();
    }
    return true;
}

void TFrmHYXF::showMember(const ConsumptionMember& m) {
    // m_member is what the sale actions use; clearClicked resets it while the session keeps the
    // copied figures.
    m_member = m;
    m_body->setCurrentIndex(0);  // a member found while browsing is shown at once
    Session& s = m_ctx.session;
    // The sale windows read the card kind and points from the session, so every member shown
    // updates them.
    s.CurrentCardKind = m.klx;
    s.CurrentMemberPoints = m.hyjf.toDouble();
    m_cardNo->setText(m.hykh);
    m_name->setText(m.hyxm);
    // The level name is followed by the points and 分, all in the one field.
    m_cardType->setText(m.klxmc + m.hyjf + QStringLiteral("分"));
    m_level->setText(m.kmc);
    m_balanceCaption->setText(m.balanceCaption());
    m_balance->setText(m.balance());
    m_accumulated->setText(m.hyje);
    m_saleCount->setText(QString::number(m.saleCount));
    m_state->setText(m.kzt);
    m_phones->setText(m.phones);
    m_address->setText(m.lxdz);
    m_work->setText(m.dwzy);
    m_idType->setText(m.zjlx);
    m_idNumber->setText(m.zjhm);
    m_email->setText(m.dzyj);
    m_other->setText(m.qtxx);
    m_notes->setPlainText(m.bzxx);
    // Long values then show their beginning rather than their end.
    for (QLineEdit* field : m_memberFields) field->setCursorPosition(0);
    // An unusable member is still shown in full; the notice only warns, and memberActionAllowed or
    // usable() refuse the sales.
    if (!m.usable()) showNotice();
    // Loaded last, so the count of listed sales replaces the count just written from the member
    // record.
    loadSales();
}

// The grids show a failed read of their rows themselves.
void TFrmHYXF::loadSales() {
    if (!m_member) return;
    const QString hykh = m_member->hykh;
    m_sales->reload([this, &hykh] { return MemberSales(m_ctx.db, hykh); });
    // A list that could not be read keeps the count read with the member.
    if (m_sales->readFailure().isEmpty()) m_saleCount->setText(QString::number(m_sales->rowCount()));
}

void TFrmHYXF::loadLines() {
    const std::optional<SqlRow> sale = m_sales->currentRecord();
    if (!sale) {
        // With no current sale the lines grid is emptied rather than left on the previous sale's
        // lines.
        m_lines->setRows(SqlRows());
        return;
    }
    m_lines->setRows(SaleLines(m_ctx.db, sale->text(QStringLiteral("id"))));
}

void TFrmHYXF::showNotice() {
    m_notice->adjustSize();
    // Placed 12 pixels in from the page's bottom-right corner after sizing to its text, and raised
    // above the other children.
    m_notice->move(width() - m_notice->width() - 12, height() - m_notice->height() - 12);
    m_notice->raise();
    m_notice->show();
    m_noticeTimer->start();
}

void TFrmHYXF::showBrowseList() {
    // The hint belongs to filtered matches only; the full list is loaded page by page from
    // BrowseMemberPages.
    m_choiceHint->hide();
    m_browse->reloadPages([this] { return BrowseMemberPages(m_ctx.db); });
    m_body->setCurrentIndex(1);
    m_browse->setFocus();
}

void TFrmHYXF::searchClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("hycx"))) return;
    CxHuiyuanXinXi();
}

void TFrmHYXF::browseClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("hycx"))) return;
    showBrowseList();
}

void TFrmHYXF::browseChosen() {
    const std::optional<SqlRow> row = m_browse->currentRecord();
    if (!row) return;
    const QString hykh = row->text(QStringLiteral("hykh"));
    // Goes through the card branch, so exactly the chosen card is shown even if other members
    // share the name.
    CxHuiyuanXinXi(hykh);
}

void TFrmHYXF::clearClicked() {
    // The card kind, points and notes of the last member stay, as the sale
    // windows read them; the page itself shows no member any more.
    m_member.reset();
    // Only the fields are cleared; the notes editor keeps its text.
    for (QLineEdit* field : m_memberFields) field->clear();
    m_sales->setRows(SqlRows());
    m_lines->setRows(SqlRows());
}

void TFrmHYXF::addMemberClicked() {
    if (!CheckPermission(m_ctx, QStringLiteral("zjhy"))) return;
    // The button is disabled without an opener, but the shortcut-free call path is checked again
    // here.
    if (m_openers.addMember) m_openers.addMember(this);
}

bool TFrmHYXF::memberActionAllowed(const QString& key, const QString& noMember, const QString& unusable) {
    if (!CheckPermission(m_ctx, key)) return false;
    // Both a remembered member and a card number on screen are needed, so a page whose fields were
    // cleared refuses.
    if (!m_member || m_cardNo->text().trimmed().isEmpty()) {
        m_ctx.prompter.information(noMember, QStringLiteral("提示"));
        return false;
    }
    // Judged from the state text showMember wrote from kzt, not from usable().
    if (m_state->text().trimmed() == QStringLiteral("不可用")) {
        m_ctx.prompter.information(unusable, QStringLiteral("提示"));
        return false;
    }
    return true;
}

void TFrmHYXF::addSaleClicked() {
    if (!memberActionAllowed(QStringLiteral("zjxf"), QStringLiteral("不能增加消费，请选择会员"),
                             QStringLiteral("该卡会员不可用，不能消费！")))
        return;
    // The sales grid is brought back first, so the saved sale selected afterwards is visible.
    showConsumptionArea();
    Session& s = m_ctx.session;
    // Reset before the dialog, so only a save during this call can leave it at 1.
    s.ConsumptionSaved = 0;
    // The member is read again: the entry shows the figures as they are now,
    // and a card locked at another till meanwhile is refused here.
    const QString hykh = m_member->hykh;
    QString error;
    const std::optional<ConsumptionMember> fresh = FindMemberByCard(m_ctx.db, hykh, &error);
    if (!reportRead(error)) return;
    // If the card is no longer found, the member shown before stays and is the one checked for
    // usability.
    if (fresh) showMember(*fresh);
    if (!m_member->usable()) {
        m_ctx.prompter.information(QStringLiteral("该卡会员不可用，不能消费！"), QStringLiteral("提示"));
        return;
    }
    // Cleared so a dialog that stored nothing leaves showSavedSale with an empty id, which does
    // nothing.
    s.LastSaleId.clear();
    if (openSaleEntry) openSaleEntry(SaleEntryMember::from(*m_member), this);
    // The member is read again only after a save, and the new sale is selected only if that read
    // succeeded.
    if (s.ConsumptionSaved == 1 && CxHuiyuanXinXi(hykh)) showSavedSale(s.LastSaleId);
    m_search->setFocus();
    // With the text selected, the next card number typed replaces the old one.
    m_search->selectAll();
}

// The list runs oldest first: the sale just stored is selected and scrolled
// to, with its lines beside it, instead of the one selected before.
void TFrmHYXF::showSavedSale(const QString& saleId) {
    if (saleId.isEmpty()) return;
    // The lines are loaded for the selected sale; the status message is emitted whether or not the
    // row was found.
    if (m_sales->selectWhere(QStringLiteral("id"), saleId)) loadLines();
    emit statusMessage(QStringLiteral("收费成功：流水单号 ") + saleId);
}

void TFrmHYXF::modifySaleClicked() {
    if (!memberActionAllowed(QStringLiteral("xgxf"), QStringLiteral("不能修改消费，请选择会员"),
                             QStringLiteral("该卡会员不可用，不能修改消费！")))
        return;
    showConsumptionArea();
    Session& s = m_ctx.session;
    s.ConsumptionSaved = 0;
    // Card kind "2" is the count card, whose sales cannot be modified here.
    if (m_member->klx == QLatin1String("2")) {
        m_ctx.prompter.information(QStringLiteral("计次卡不能修改消费！"), QStringLiteral("提示"));
        return;
    }
    const std::optional<SqlRow> sale = m_sales->currentRecord();
    if (!sale) return;
    const QString hykh = m_member->hykh;
    Outcome read = Outcome::ok();
    const std::optional<RecordedSale> recorded = LoadRecordedSale(m_ctx.db, sale->text(QStringLiteral("id")), &read);
    // A failed read is reported; a sale that simply was not found returns silently.
    if (!ReportOutcome(m_ctx, read) || !recorded) return;
    TFrmXGHYXF dialog(m_ctx, SaleEntryMember::from(*m_member), *recorded, this);
    dialog.exec();
    // The member and sales are reloaded only when the dialog reports a save.
    if (s.ConsumptionSaved == 1) CxHuiyuanXinXi(hykh);
}

void TFrmHYXF::deleteSaleClicked() {
    if (!memberActionAllowed(QStringLiteral("scxf"), QStringLiteral("不能删除消费，请选择会员"),
                             QStringLiteral("该卡会员不可用，不能删除消费！")))
        return;
    const std::optional<SqlRow> sale = m_sales->currentRecord();
    if (!sale) return;
    const QString saleId = sale->text(QStringLiteral("id"));
    if (!m_ctx.prompter.question(QStringLiteral("是否删除该消费信息？"), QStringLiteral("提示"))) return;
    if (m_member->klx == QLatin1String("2")) {
        m_ctx.prompter.information(QStringLiteral("计次卡不能删除消费！"), QStringLiteral("提示"));
        return;
    }
    // Points the sale earned may have been spent since: the operator sees
    // the figures before anything is written.
    const SaleDeletionPlan plan = PlanSaleDeletion(m_ctx.db, saleId);
    if (!ReportOutcome(m_ctx, plan.outcome)) return;
    if (!plan.question.isEmpty() && !m_ctx.prompter.question(plan.question, QStringLiteral("提示"))) return;
    // The outcome is reported, but the member is looked up again whatever it was, so the list
    // shows what is stored.
    ReportOutcome(m_ctx, DeleteSale(m_ctx.db, saleId, plan.question));
    const QString hykh = m_member->hykh;
    CxHuiyuanXinXi(hykh);
}

void TFrmHYXF::exchangeClicked() {
    if (!memberActionAllowed(QStringLiteral("dhsp"), QStringLiteral("不能兑换商品，请选择会员"),
                             QStringLiteral("该卡会员不可用，兑换商品！")))
        return;
    // The exchange starts from the points as stored now, and a card locked at
    // another till meanwhile is refused here.
    const QString hykh = m_member->hykh;
    // A failed read stops here; the check below then uses the member as just stored.
    if (!CxHuiyuanXinXi(hykh)) return;
    if (!m_member->usable()) {
        m_ctx.prompter.information(QStringLiteral("该卡会员不可用，兑换商品！"), QStringLiteral("提示"));
        return;
    }
    if (m_openers.exchange) m_openers.exchange(*m_member, this);
    // The member is read again after the exchange dialog, whatever it did, so the points on screen
    // are current.
    CxHuiyuanXinXi(hykh);
}

void TFrmHYXF::showConsumptionArea() {
    m_area->setCurrentIndex(0);
    m_notesToggle->setText(kNotesCaption);
}

void TFrmHYXF::notesToggled() {
    // The toggle flips between the two views: from the notes it returns to the grids.
    if (m_area->currentIndex() == 1) {
        showConsumptionArea();
        return;
    }
    m_area->setCurrentIndex(1);
    m_notesToggle->setText(kSalesCaption);
    m_notes->setFocus();
}

void TFrmHYXF::notesBackClicked() { showConsumptionArea(); }

void TFrmHYXF::saveNotesClicked() {
    // Saved against the card number on screen; on failure neither the remembered notes nor the
    // success message follow.
    if (!ReportOutcome(m_ctx, SaveMemberNotes(m_ctx.db, m_cardNo->text(), m_notes->toPlainText()))) return;
    // The remembered notes are stored trimmed, while the editor keeps the text as typed.
    if (m_member) m_member->bzxx = m_notes->toPlainText().trimmed();
    m_ctx.prompter.information(QStringLiteral("保存成功！"), QStringLiteral("提示"));
}
