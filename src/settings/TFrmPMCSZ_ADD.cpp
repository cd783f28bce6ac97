/*
 * Edits one goods item: category, number, name, unit, prices, quantity, and a commission given as
 * a percentage or an amount. Add mode starts with no category chosen. Modify mode fills the
 * fields, makes number and name read-only, and keeps the original number, category id and quantity
 * as shown. save() collects the fields with typed() and passes them to AddGoods or UpdateGoods;
 * UpdateGoods also gets the original number and the quantity that was shown.
 */
#include "settings/TFrmPMCSZ_ADD.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "core/app_context.h"
#include "widgets/permission_check.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// Entering the quantity selects it whole, so typing replaces it.
class SelectAllOnEntry final : public QObject {
public:
    // The filter is parented to the edit it watches, so it is destroyed together with it.
    explicit SelectAllOnEntry(QLineEdit* edit) : QObject(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* edit = static_cast<QLineEdit*>(watched);
            // The selection is deferred to the event loop so it runs after the edit has finished
            // handling focus and any click that gave it focus; a click that places the cursor
            // would otherwise drop a selection made at once.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
        // Returning false lets the edit handle every event as usual; the filter only adds the
        // selection.
        return false;
    }
};

}  // namespace

TFrmPMCSZ_ADD::TFrmPMCSZ_ADD(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    build();
    // Index -1 and empty text make the editable combo show nothing, instead of the first loaded
    // category.
    m_category->setCurrentIndex(-1);
    m_category->setCurrentText(QString());
    // Choosing a category goes on to the goods number.
    connect(m_category, &QComboBox::activated, m_id, [this] { m_id->setFocus(); });
}

TFrmPMCSZ_ADD::TFrmPMCSZ_ADD(AppContext& ctx, const GoodsItem& item, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_modifying(true), m_originalId(item.id), m_originalLbid(item.lbid),
      m_shownQuantity(item.sl) {
    build();
    // On an editable combo this sets the shown text, which typed() reads back through
    // currentText().
    m_category->setCurrentText(item.category.trimmed());
    m_id->setText(item.id);
    m_name->setText(item.spmc);
    m_id->setReadOnly(true);
    m_name->setReadOnly(true);
    m_unit->setText(item.dw);
    m_price->setText(item.dj);
    m_cost->setText(item.jhdj);
    m_quantity->setText(item.sl);
    // The commission kind is chosen first, and the value is filled in after it.
    chooseCommission(item.tclb);
    m_commission->setText(item.tcje);
}

void TFrmPMCSZ_ADD::build() {
    setObjectName(QStringLiteral("TFrmPMCSZ_ADD"));
    setWindowTitle(QStringLiteral("商品设置"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    m_category->setEditable(true);
    // A category typed in is not added to the list; typed() still takes it as the current text.
    m_category->setInsertPolicy(QComboBox::NoInsert);
    Outcome read = Outcome::ok();
    // A failed read is reported and leaves the list with whatever names came back, but the dialog
    // stays usable.
    m_category->addItems(LoadCategoryChoices(m_ctx.db, &read).names);
    ReportOutcome(m_ctx, read);
    m_id = MakeEdit(QStringLiteral("edtId"), this);
    m_name = MakeEdit(QStringLiteral("edtName"), this);
    m_unit = MakeEdit(QStringLiteral("edtUnit"), this);
    m_price = MakeEdit(QStringLiteral("edtPrice"), this);
    m_cost = MakeEdit(QStringLiteral("edtCost"), this);
    m_quantity = MakeEdit(QStringLiteral("edtQuantity"), this);
    m_commission = MakeEdit(QStringLiteral("edtCommission"), this);
    for (QLineEdit* e : {m_price, m_cost, m_quantity, m_commission}) MakeNumeric(e);
    FillWhenLeftEmpty(m_quantity, QStringLiteral("0"));
    // Combined with the 0 refill, entering the quantity selects the whole value, so typing a
    // number replaces it.
    new SelectAllOnEntry(m_quantity);

    m_byPercent = new QRadioButton(QStringLiteral("提成按比例"), this);
    m_byPercent->setObjectName(QStringLiteral("rbPercent"));
    m_byAmount = new QRadioButton(QStringLiteral("提成按金额"), this);
    m_byAmount->setObjectName(QStringLiteral("rbAmount"));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_byPercent);
    kinds->addButton(m_byAmount);
    m_commissionLabel = BuddyLabel(QStringLiteral("提成比例："), m_commission, this);
    m_commissionLabel->setObjectName(QStringLiteral("lblCommission"));
    m_percentSign = new QLabel(QStringLiteral("%"), this);
    m_percentSign->setObjectName(QStringLiteral("lblPercent"));
    // Only the percent button is connected. The group is exclusive, so its turning off means the
    // amount button came on, and a single handler covers both directions.
    connect(m_byPercent, &QRadioButton::toggled, this,
            [this](bool on) { chooseCommission(on ? CommissionKind::Percentage : CommissionKind::Amount); });

    auto* grid = new QGridLayout;
    const QList<FieldRow> rows = {
        {QStringLiteral("所属类别："), m_category}, {QStringLiteral("商品编号："), m_id},
        {QStringLiteral("商品名称："), m_name},     {QStringLiteral("单位："), m_unit},
        {QStringLiteral("预设单价："), m_price},    {QStringLiteral("进货单价："), m_cost},
        {QStringLiteral("商品数量："), m_quantity}};
    AddFieldRows(grid, rows, 2);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_byPercent);
    kindRow->addWidget(m_byAmount);
    kindRow->addStretch();
    grid->addLayout(kindRow, rows.size(), 1, 1, 2);
    grid->addWidget(m_commissionLabel, rows.size() + 1, 0, Qt::AlignRight);
    grid->addWidget(m_commission, rows.size() + 1, 1);
    grid->addWidget(m_percentSign, rows.size() + 1, 2);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnMinimumWidth(2, 20);

    new EnterChain({m_id, m_name, m_unit, m_price, m_cost, m_quantity}, this);
    AddSaveCloseButtons(this, grid, [this] { save(); });
    // The default for add mode; the modifying constructor calls chooseCommission again with the
    // stored kind after build() returns.
    chooseCommission(CommissionKind::Percentage);
    m_category->setFocus();
}

void TFrmPMCSZ_ADD::chooseCommission(CommissionKind kind) {
    const bool percent = kind == CommissionKind::Percentage;
    (percent ? m_byPercent : m_byAmount)->setChecked(true);
    m_commissionLabel->setText(percent ? QStringLiteral("提成比例：") : QStringLiteral("提成金额："));
    m_commission->setAccessibleName(percent ? QStringLiteral("提成比例") : QStringLiteral("提成金额"));
    // The % sign shows only beside a percentage.
    m_percentSign->setVisible(percent);
}

GoodsItem TFrmPMCSZ_ADD::typed() const {
    GoodsItem item;
    item.category = m_category->currentText();
    // The category id is the one the item was opened with; nothing in this dialog changes it, even
    // when the category text is edited.
    item.lbid = m_originalLbid;
    item.id = m_id->text();
    item.spmc = m_name->text();
    item.dw = m_unit->text();
    item.dj = m_price->text();
    item.jhdj = m_cost->text();
    item.sl = m_quantity->text();
    // Amount only when its button is checked; any other state counts as a percentage.
    item.tclb = m_byAmount->isChecked() ? CommissionKind::Amount : CommissionKind::Percentage;
    item.tcje = m_commission->text();
    return item;
}

void TFrmPMCSZ_ADD::save() {
    const GoodsItem item = typed();
    const Outcome outcome =
        m_modifying ? UpdateGoods(m_ctx.db, m_originalId, item, m_shownQuantity) : AddGoods(m_ctx.db, item);
    if (!ReportOutcome(m_ctx, outcome)) return;
    CloseSaved(m_ctx, this, m_modifying ? QString() : QStringLiteral("输入成功！"));
}
