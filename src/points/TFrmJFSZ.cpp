/*
 * Edits the points settings and the list of special goods. The top group loads the general rules
 * with LoadPointsSettings and saves them with SavePointsSettings against the copy it read; its
 * save button is enabled only when that read succeeded. The bottom group searches all goods, adds
 * the selected one to the special goods with a points value per piece, changes a special row's
 * points in an inline panel, and deletes rows. The special grid is keyed by rid. m_modifyRid ties
 * the panel to one row and is null while the panel is closed.
 */
#include "points/TFrmJFSZ.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "points/TFrmXFJF.h"
#include "points/special_goods.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// Whether the operator is typing a name: the character before the cursor is
// Chinese. Otherwise the text is a goods number.
bool typingName(const QLineEdit* edit) {
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    // For example, "可乐" with the cursor at 2 looks at '乐', which is Han script, so this returns
    // true. "6901" with the cursor at 4 returns false, and so does cursor 0. The bound check keeps
    // at() inside the text.
    return cursor > 0 && cursor <= text.size() && text.at(cursor - 1).script() == QChar::Script_Han;
}

}  // namespace

// buildRulesGroup must run before load, because load sets m_save's enabled state.
// buildSpecialGroup must run before the grids are filled. The first goods list is a search with
// empty text, treated as a number search.
TFrmJFSZ::TFrmJFSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmJFSZ"));
    setWindowTitle(QStringLiteral("积分设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildRulesGroup());
    layout->addWidget(buildSpecialGroup(), 1);
    load();
    m_allGoods->setRows(SearchGoods(m_ctx.db, QString(), false));
    reloadSpecialGoods();
}

QWidget* TFrmJFSZ::buildRulesGroup() {
    auto* group = new QGroupBox(QStringLiteral("普通商品积分"), this);
    group->setObjectName(QStringLiteral("groupRules"));
    // These starting texts stay only until load() puts in the stored values.
    m_rate = new QLineEdit(QStringLiteral("0.00"), group);
    m_rate->setObjectName(QStringLiteral("edtRate"));
    m_threshold = new QLineEdit(QStringLiteral("0.00"), group);
    m_threshold->setObjectName(QStringLiteral("edtThreshold"));
    for (QLineEdit* e : {m_rate, m_threshold}) {
        e->setFixedWidth(100);
        MakeNumeric(e);
    }
    m_goodsPoints = new QCheckBox(QStringLiteral("启用商品消费积分"), group);
    m_goodsPoints->setObjectName(QStringLiteral("chkGoodsPoints"));
    m_goodsPoints->setChecked(true);
    m_storedValueMode = new QComboBox(group);
    m_storedValueMode->setObjectName(QStringLiteral("cmbStoredValueMode"));
    // The settings store the selected index: 0 is points on consumption and 1 is points on stored
    // value.
    m_storedValueMode->addItems({QStringLiteral("会员消费时积分"), QStringLiteral("会员储值时积分")});
    m_introducer = new QCheckBox(QStringLiteral("启用给介绍人加积分"), group);
    m_introducer->setObjectName(QStringLiteral("chkIntroducer"));
    m_introducerPoints = new QSpinBox(group);
    m_introducerPoints->setObjectName(QStringLiteral("spnIntroducerPoints"));
    m_introducerPoints->setRange(0, 1000000);
    // updateEnabled reads both check boxes, so either toggle refreshes all three dependent fields.
    connect(m_goodsPoints, &QCheckBox::toggled, this, &TFrmJFSZ::updateEnabled);
    connect(m_introducer, &QCheckBox::toggled, this, &TFrmJFSZ::updateEnabled);

    auto* more = MakeButton(QStringLiteral("更多..."), QStringLiteral("btnMore"), group);
    auto* saveButton = MakeButton(QStringLiteral("保存"), QStringLiteral("btnSave"), group);
    // The button is kept because its enabled state records whether the settings were read, and
    // save() checks it.
    m_save = saveButton;
    connect(more, &QPushButton::clicked, this, &TFrmJFSZ::openRates);
    connect(saveButton, &QPushButton::clicked, this, &TFrmJFSZ::save);

    auto* grid = new QGridLayout(group);
    grid->addWidget(BuddyLabel(QStringLiteral("每消费"), m_rate, group), 0, 0, Qt::AlignRight);
    grid->addWidget(m_rate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("元积一分"), group), 0, 2);
    grid->addWidget(m_goodsPoints, 0, 4);
    grid->addWidget(BuddyLabel(QStringLiteral("会员累计消费"), m_threshold, group), 1, 0, Qt::AlignRight);
    grid->addWidget(m_threshold, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("元后开始积分"), group), 1, 2);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(BuddyLabel(QStringLiteral("会员储值卡积分"), m_storedValueMode, group));
    modeRow->addWidget(m_storedValueMode);
    modeRow->addStretch();
    grid->addLayout(modeRow, 1, 4);
    auto* introducerRow = new QHBoxLayout;
    introducerRow->addWidget(m_introducer);
    introducerRow->addSpacing(12);
    introducerRow->addWidget(BuddyLabel(QStringLiteral("每介绍一人加"), m_introducerPoints, group));
    introducerRow->addWidget(m_introducerPoints);
    introducerRow->addWidget(new QLabel(QStringLiteral("分"), group));
    introducerRow->addStretch();
    grid->addLayout(introducerRow, 2, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(more);
    buttons->addWidget(saveButton);
    grid->addLayout(buttons, 3, 0, 1, 6);
    // Column 3 is an empty gap at least 30 wide between the rate fields and the right-hand
    // options. Column 5 takes the extra width.
    grid->setColumnMinimumWidth(3, 30);
    grid->setColumnStretch(5, 1);
    // Enter moves through the rules in this order and ends on the save button.
    new EnterChain(
        {m_rate, m_threshold, m_goodsPoints, m_storedValueMode, m_introducer, m_introducerPoints, saveButton},
        this);
    return group;
}

QWidget* TFrmJFSZ::buildSpecialGroup() {
    auto* group = new QGroupBox(
        QStringLiteral(
            "商品类别设置（当启用商品积分消费时如有商品不参与积分或者商品不按价格积分按照数量积分时"
            "可以将商品添加到特殊商品里）"),
        this);
    group->setObjectName(QStringLiteral("groupSpecial"));
    auto* tabs = new QTabWidget(group);
    tabs->setObjectName(QStringLiteral("tabsGoods"));
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tabGoodsItems"));
    tabs->addTab(page, QStringLiteral("商品项目"));

    // Left: every goods, searched and added from here.
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    // textEdited fires only for the operator's typing, not for setText, so each keystroke runs a
    // new search.
    connect(m_search, &QLineEdit::textEdited, this, &TFrmJFSZ::searchGoods);
    m_allGoods = new DataGrid(page);
    m_allGoods->setObjectName(QStringLiteral("gridAllGoods"));
    m_allGoods->setAccessibleName(QStringLiteral("所有商品"));
    m_allGoods->setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 70),
                            GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 120),
                            GridColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70).money()});
    m_allGoods->setKeyField(QStringLiteral("id"));
    // Activating a goods row adds it, as the add button does.
    connect(m_allGoods, &DataGrid::activated, this, [this](int) { addSpecialGoods(); });
    m_piecePoints = new QLineEdit(QStringLiteral("1"), page);
    m_piecePoints->setObjectName(QStringLiteral("edtPiecePoints"));
    m_piecePoints->setFixedWidth(60);
    MakeNumeric(m_piecePoints, 0);
    auto* addButton = MakeButton(QStringLiteral("添加=>>"), QStringLiteral("btnAddSpecial"), page);
    connect(addButton, &QPushButton::clicked, this, &TFrmJFSZ::addSpecialGoods);

    auto* left = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(BuddyLabel(QStringLiteral("商品名称或编号："), m_search, page));
    searchRow->addWidget(m_search);
    left->addLayout(searchRow);
    auto* allTitle = new QLabel(QStringLiteral("所有商品"), page);
    left->addWidget(allTitle);
    left->addWidget(m_allGoods, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    auto* pointsRow = new QHBoxLayout;
    pointsRow->addWidget(BuddyLabel(QStringLiteral("每消费一件积"), m_piecePoints, page));
    pointsRow->addWidget(m_piecePoints);
    pointsRow->addWidget(new QLabel(QStringLiteral("分"), page));
    middle->addLayout(pointsRow);
    middle->addWidget(addButton);
    middle->addStretch();

    // Right: the special goods, with their points changed in place.
    m_special = new DataGrid(page);
    m_special->setObjectName(QStringLiteral("gridSpecial"));
    m_special->setAccessibleName(QStringLiteral("特殊商品"));
    m_special->setColumns({GridColumn(QStringLiteral("spid"), QStringLiteral("编号"), 70),
                           GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 120),
                           GridColumn(QStringLiteral("jf"), QStringLiteral("所得积分"), 70).number()});
    // Rows are identified by rid, not by the goods number spid, and every modify and delete passes
    // that rid.
    m_special->setKeyField(QStringLiteral("rid"));
    // Activating a special row leads to deleting it; deleteSpecialGoods still asks before it does.
    connect(m_special, &DataGrid::activated, this, [this](int) { deleteSpecialGoods(); });
    auto* modifyButton = MakeButton(QStringLiteral("修改"), QStringLiteral("btnModifySpecial"), page);
    auto* deleteButton = MakeButton(QStringLiteral("删除"), QStringLiteral("btnDeleteSpecial"), page);
    connect(modifyButton, &QPushButton::clicked, this, &TFrmJFSZ::startModifySpecial);
    connect(deleteButton, &QPushButton::clicked, this, &TFrmJFSZ::deleteSpecialGoods);

    m_modifyPanel = new QGroupBox(QStringLiteral("修改积分"), page);
    m_modifyPanel->setObjectName(QStringLiteral("panelModifyPoints"));
    m_modifyName = new QLabel(m_modifyPanel);
    m_modifyName->setObjectName(QStringLiteral("lblModifyName"));
    m_modifyPoints = new QLineEdit(m_modifyPanel);
    m_modifyPoints->setObjectName(QStringLiteral("edtModifyPoints"));
    m_modifyPoints->setFixedWidth(60);
    MakeNumeric(m_modifyPoints, 0);
    auto* savePoints = MakeButton(QStringLiteral("保存"), QStringLiteral("btnSavePoints"), m_modifyPanel);
    auto* cancelPoints = MakeButton(QStringLiteral("取消"), QStringLiteral("btnCancelPoints"), m_modifyPanel);
    connect(savePoints, &QPushButton::clicked, this, &TFrmJFSZ::saveSpecialPoints);
    connect(cancelPoints, &QPushButton::clicked, this, &TFrmJFSZ::cancelSpecialPoints);
    auto* panelLayout = new QHBoxLayout(m_modifyPanel);
    panelLayout->addWidget(BuddyLabel(QStringLiteral("商品名称："), m_modifyName, m_modifyPanel));
    panelLayout->addWidget(m_modifyName, 1);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(BuddyLabel(QStringLiteral("所得积分："), m_modifyPoints, m_modifyPanel));
    panelLayout->addWidget(m_modifyPoints);
    panelLayout->addWidget(savePoints);
    panelLayout->addWidget(cancelPoints);
    new EnterChain({m_modifyPoints, savePoints}, m_modifyPanel);
    // The panel is hidden until startModifySpecial fills it for a row.
    m_modifyPanel->hide();

    auto* right = new QVBoxLayout;
    auto* specialHead = new QHBoxLayout;
    specialHead->addWidget(new QLabel(QStringLiteral("特殊商品"), page));
    specialHead->addStretch();
    specialHead->addWidget(modifyButton);
    specialHead->addWidget(deleteButton);
    right->addLayout(specialHead);
    right->addWidget(m_special, 1);
    right->addWidget(m_modifyPanel);

    // The two grids share the width equally, and the middle column takes only the size it needs.
    auto* row = new QHBoxLayout(page);
    row->addLayout(left, 1);
    row->addLayout(middle);
    row->addLayout(right, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(tabs);
    return group;
}

// Rate and threshold follow the goods points box, and the introducer count follows the introducer
// box. The other fields stay enabled.
void TFrmJFSZ::updateEnabled() {
    const bool on = m_goodsPoints->isChecked();
    m_rate->setEnabled(on);
    m_threshold->setEnabled(on);
    m_introducerPoints->setEnabled(m_introducer->isChecked());
}

void TFrmJFSZ::load() {
    Outcome read = Outcome::ok();
    // The read result goes into read. m_loaded keeps what was read and is handed to
    // SavePointsSettings later.
    m_loaded = LoadPointsSettings(m_ctx.db, &read);
    // The defaults shown in place of settings that could not be read must
    // never be saved over them.
    m_save->setEnabled(ReportOutcome(m_ctx, read));
    // The fields are filled even after a failed read, but they cannot be saved then because the
    // save button stays disabled.
    m_rate->setText(m_loaded.rate);
    m_threshold->setText(m_loaded.threshold);
    m_goodsPoints->setChecked(m_loaded.goodsPoints);
    m_storedValueMode->setCurrentIndex(m_loaded.storedValueMode);
    m_introducer->setChecked(m_loaded.introducerPoints);
    m_introducerPoints->setValue(m_loaded.introducerPointsValue);
    // This is called directly because setChecked to an unchanged state emits no toggled signal.
    updateEnabled();
}

void TFrmJFSZ::save() {
    // The check also covers calls that do not come from clicking, such as the Enter chain.
    if (!m_save->isEnabled()) return;
    PointsSettings input;
    input.rate = m_rate->text();
    input.threshold = m_threshold->text();
    input.goodsPoints = m_goodsPoints->isChecked();
    input.storedValueMode = m_storedValueMode->currentIndex();
    input.introducerPoints = m_introducer->isChecked();
    input.introducerPointsValue = m_introducerPoints->value();
    // m_loaded goes along with the typed values so the save can compare them with what was read.
    if (!ReportOutcome(m_ctx, SavePointsSettings(m_ctx.db, input, m_loaded))) return;
    m_ctx.prompter.information(QStringLiteral("修改成功"), QStringLiteral("正确"));
    // Reloading makes m_loaded and the fields match what is now stored.
    load();
}

void TFrmJFSZ::openRates() {
    // The rates dialog keeps its own list: what the operator typed on this
    // page and has not saved yet stays.
    TFrmXFJF dialog(m_ctx, this);
    // The dialog is modal; this page's fields are left as they were.
    dialog.exec();
}

void TFrmJFSZ::searchGoods() {
    // The name flag depends on the character just before the cursor, so a mixed text can be
    // searched either way as it is typed.
    m_allGoods->setRows(SearchGoods(m_ctx.db, m_search->text(), typingName(m_search)));
}

void TFrmJFSZ::reloadSpecialGoods() {
    m_special->setRows(LoadSpecialGoods(m_ctx.db));
}

void TFrmJFSZ::addSpecialGoods() {
    const auto goods = m_allGoods->currentRecord();
    // With no goods selected, nothing is added.
    if (!goods) return;
    const QString id = goods->text(QStringLiteral("id"));
    // The per-piece points go over as typed, and the special list is reloaded only when the add
    // succeeds.
    if (ReportOutcome(m_ctx, AddSpecialGoods(m_ctx.db, id, m_piecePoints->text()))) reloadSpecialGoods();
}

void TFrmJFSZ::startModifySpecial() {
    const auto row = m_special->currentRecord();
    if (!row) return;
    // The rid is stored so that saving targets the row the panel was opened for, even if the
    // selection moves.
    m_modifyRid = row->value(QStringLiteral("rid"));
    m_modifyName->setText(row->text(QStringLiteral("spmc")).trimmed());
    m_modifyPoints->setText(FormatNumber(row->number(QStringLiteral("jf"))));
    m_modifyPanel->show();
    m_modifyPoints->setFocus();
    m_modifyPoints->selectAll();
}

void TFrmJFSZ::saveSpecialPoints() {
    // A null rid means the panel was not opened for any row.
    if (m_modifyRid.isNull()) return;
    // On failure the panel stays open with the typed points, so they can be corrected.
    if (!ReportOutcome(m_ctx, SetSpecialGoodsPoints(m_ctx.db, m_modifyRid, m_modifyPoints->text()))) return;
    m_modifyPanel->hide();
    m_modifyRid.clear();
    reloadSpecialGoods();
}

void TFrmJFSZ::cancelSpecialPoints() {
    m_modifyPanel->hide();
    m_modifyRid.clear();
}

void TFrmJFSZ::deleteSpecialGoods() {
    const auto row = m_special->currentRecord();
    if (!row) return;
    // The rid is taken before the question is asked, so the confirmed delete removes the row that
    // was current at the click.
    const QVariant rid = row->value(QStringLiteral("rid"));
    if (!m_ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"))) return;
    // Whether or not the delete succeeds, the modify panel is closed and the list is reloaded.
    ReportOutcome(m_ctx, DeleteSpecialGoods(m_ctx.db, rid));
    // This drops the modify panel even when it was open for a different row.
    cancelSpecialPoints();
    reloadSpecialGoods();
}
