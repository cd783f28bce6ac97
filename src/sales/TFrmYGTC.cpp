/*
 * Splits the commission of one sale line among employees, either on a sale still being entered
 * (shares go into the SaleEntry) or on a stored sale (shares are written to and deleted from ygtc
 * at once). The kind and total come from the line's goods into m_shares, which tracks what is left
 * and how many shares were taken. The left list holds employees without a share, the right tree
 * those with one. Adding opens a share panel for the employee; saving it takes the share from
 * m_shares, records it and moves the employee to the right. Removing reverses each step and gives
 * the share back.
 */
#include "sales/TFrmYGTC.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/data_module.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// Item data roles: the employee id sits on list items and on column 0 of tree rows, and the share
// taken sits on column 0 of tree rows for removeClicked.
constexpr int kEmployeeId = Qt::UserRole;
constexpr int kShare = Qt::UserRole + 1;

// A line id the entry does not hold gives a default SaleLine rather than a failure.
SaleLine LineOf(const SaleEntry& entry, int lineId) {
    const SaleLine* line = entry.line(lineId);
    return line ? *line : SaleLine();
}

}  // namespace

TFrmYGTC::TFrmYGTC(AppContext& ctx, SaleEntry& entry, int lineId, const QString& cardNo, QWidget* parent)
    : TFrmYGTC(ctx, &entry, LineOf(entry, lineId), QString(), cardNo, parent) {}

TFrmYGTC::TFrmYGTC(AppContext& ctx, const SaleLine& storedLine, const QString& saleId, const QString& cardNo,
                   QWidget* parent)
    : TFrmYGTC(ctx, nullptr, storedLine, saleId, cardNo, parent) {}

// m_shares starts as kind 1 with total 0 because CommissionShares has no default constructor; it
// is replaced once the goods' commission is read.
TFrmYGTC::TFrmYGTC(AppContext& ctx, SaleEntry* entry, const SaleLine& line, const QString& saleId,
                   const QString& cardNo, QWidget* parent)
    : QDialog(parent),
      m_ctx(ctx),
      m_entry(entry),
      m_saleId(saleId),
      m_line(line),
      m_cardNo(cardNo.trimmed()),
      m_shares(1, 0) {
    setObjectName(QStringLiteral("TFrmYGTC"));
    setWindowTitle(QStringLiteral("员工提成"));

    Outcome read = Outcome::ok();
    m_employees = LoadCommissionEmployees(ctx.db, &read);
    // The shares are read only when the employees were, so read holds the first failure and is
    // reported once below.
    if (read) m_shares = LoadCommissionShares(ctx.db, m_line.spid, &read);
    // Shares taken from a total that could not be read would be booked
    // against nothing.
    const bool loaded = ReportOutcome(ctx, read);

    // The commission must be loaded before building: the column title, share label and unit are
    // taken from m_shares here and never updated later.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSharesGroup());
    layout->addWidget(buildSharePanel());
    layout->addWidget(buildGoodsGroup());
    hideSharePanel();

    for (const CommissionEmployee& e : m_employees) {
        auto* item = new QListWidgetItem(e.name, m_all);
        item->setData(kEmployeeId, e.id);
    }
    // With no employees there is no current item, so add stays disabled whatever was read.
    m_all->setCurrentRow(0);
    m_add->setEnabled(loaded && m_all->count() > 0);
    m_remove->setEnabled(false);
}

QWidget* TFrmYGTC::buildSharesGroup() {
    auto* group = new QGroupBox(QStringLiteral("提成设置"), this);
    group->setObjectName(QStringLiteral("sharesGroup"));
    m_all = new QListWidget(group);
    m_all->setObjectName(QStringLiteral("employeeList"));
    m_all->setAccessibleName(QStringLiteral("所有员工"));
    m_chosen = new QTreeWidget(group);
    m_chosen->setObjectName(QStringLiteral("shareList"));
    m_chosen->setAccessibleName(QStringLiteral("该商品提成的员工"));
    m_chosen->setRootIsDecorated(false);
    m_chosen->setHeaderLabels({QStringLiteral("员工姓名"), m_shares.columnTitle()});
    m_chosen->header()->setStretchLastSection(true);
    m_add = MakeButton(QStringLiteral("添加"), QStringLiteral("addButton"), group);
    m_remove = MakeButton(QStringLiteral("删除"), QStringLiteral("removeButton"), group);
    QPushButton* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("okButton"), group);
    connect(m_add, &QPushButton::clicked, this, &TFrmYGTC::addClicked);
    connect(m_remove, &QPushButton::clicked, this, &TFrmYGTC::removeClicked);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // A double click only opens the share panel for the employee.
    connect(m_all, &QListWidget::itemDoubleClicked, this, [this] { showSharePanel(); });

    auto* lists = new QGridLayout;
    lists->addWidget(BuddyLabel(QStringLiteral("所有员工"), m_all, group), 0, 0);
    lists->addWidget(BuddyLabel(QStringLiteral("该商品提成的员工"), m_chosen, group), 0, 2);
    lists->addWidget(m_all, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    lists->addLayout(middle, 1, 1);
    lists->addWidget(m_chosen, 1, 2);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(lists);
    layout->addLayout(ButtonRow({ok}));
    return group;
}

QWidget* TFrmYGTC::buildSharePanel() {
    m_panel = new QGroupBox(QStringLiteral("多员工提成设置"), this);
    m_panel->setObjectName(QStringLiteral("sharePanel"));
    m_status = new QLabel(m_panel);
    m_status->setObjectName(QStringLiteral("shareStatus"));
    m_employee = new QLabel(m_panel);
    m_employee->setObjectName(QStringLiteral("shareEmployee"));
    m_share = MakeEdit(QStringLiteral("shareEdit"), m_panel);
    MakeNumeric(m_share);
    m_shareLabel = BuddyLabel(m_shares.shareLabel(), m_share, m_panel);
    m_shareLabel->setObjectName(QStringLiteral("shareLabel"));
    m_unit = new QLabel(m_shares.unit(), m_panel);
    m_unit->setObjectName(QStringLiteral("shareUnit"));
    QPushButton* save = MakeButton(QStringLiteral("保存"), QStringLiteral("saveShareButton"), m_panel);
    QPushButton* cancel = MakeButton(QStringLiteral("取消"), QStringLiteral("cancelShareButton"), m_panel);
    connect(save, &QPushButton::clicked, this, &TFrmYGTC::saveShareClicked);
    connect(cancel, &QPushButton::clicked, this, &TFrmYGTC::cancelShareClicked);
    // Enter in the share field saves like the 保存 button.
    connect(m_share, &QLineEdit::returnPressed, this, &TFrmYGTC::saveShareClicked);

    auto* row = new QHBoxLayout;
    row->addWidget(m_shareLabel);
    row->addWidget(m_employee);
    row->addWidget(m_share, 1);
    row->addWidget(m_unit);
    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_status);
    layout->addLayout(row);
    layout->addLayout(ButtonRow({save, cancel}));
    return m_panel;
}

QWidget* TFrmYGTC::buildGoodsGroup() {
    auto* group = new QGroupBox(QStringLiteral("商品信息"), this);
    group->setObjectName(QStringLiteral("goodsGroup"));
    auto* grid = new QGridLayout(group);
    AddFieldRow(grid, 0, QStringLiteral("商品编号："), ReadOnlyField(QStringLiteral("goodsId"), m_line.spid, group));
    AddFieldRow(grid, 0, QStringLiteral("商品名称："),
                ReadOnlyField(QStringLiteral("goodsName"), m_line.spmc, group), 2);
    AddFieldRow(grid, 1, QStringLiteral("商品售价："),
                ReadOnlyField(QStringLiteral("goodsPrice"), FormatNumber(m_line.dj), group));
    AddFieldRow(grid, 1, QStringLiteral("消费数量："),
                ReadOnlyField(QStringLiteral("goodsQuantity"), QString::number(m_line.sl), group), 2);
    return group;
}

// Does nothing without a current item. A double click opens the panel with whatever share text is
// left in the field, while addClicked first refreshes the status and the proposed share.
void TFrmYGTC::showSharePanel() {
    QListWidgetItem* item = m_all->currentItem();
    if (!item) return;
    m_panelEmployee = CommissionEmployee{item->data(kEmployeeId).toLongLong(), item->text()};
    m_employee->setText(m_panelEmployee.name);
    m_panel->show();
    m_share->setFocus();
    m_share->selectAll();
}

void TFrmYGTC::hideSharePanel() { m_panel->hide(); }

void TFrmYGTC::addClicked() {
    if (!m_all->currentItem()) return;
    // Example: kind 1, total 100, one share of 60 taken: the status names one employee and 40%
    // left, and 40 is proposed.
    m_status->setText(m_shares.statusText());
    // What is left is proposed as the share.
    m_share->setText(FormatNumber(m_shares.left()));
    showSharePanel();
}

void TFrmYGTC::cancelShareClicked() { hideSharePanel(); }

void TFrmYGTC::saveShareClicked() {
    if (!m_panel->isVisible()) return;
    const CommissionEmployee employee = m_panelEmployee;
    QListWidgetItem* item = nullptr;
    // Looks the employee up by id instead of taking the current item, which may have changed. An
    // employee already given a share is no longer in the list, so they cannot get a second one.
    for (int i = 0; i < m_all->count() && !item; ++i)
        if (m_all->item(i)->data(kEmployeeId).toLongLong() == employee.id) item = m_all->item(i);
    if (!item) return;
    double share = 0;
    const Outcome taken = m_shares.take(m_share->text(), &share);
    // The panel closes whether or not the share is accepted; a refused share leaves m_shares
    // unchanged.
    hideSharePanel();
    if (!ReportOutcome(m_ctx, taken)) return;

    const PendingCommission commission =
        MakeCommission(m_line, m_shares, employee, share, m_cardNo, QDate::currentDate());
    // On an entry the share is kept for booking with the sale. On a stored sale it is written now,
    // and a failed write gives the share back so the balance and count stay as before.
    if (m_entry) {
        m_entry->addCommission(commission);
    } else if (!ReportOutcome(m_ctx, BookCommission(m_ctx.db, m_saleId, commission))) {
        m_shares.giveBack(share);
        return;
    }

    // The share is stored on the row so removeClicked gives back exactly what was taken.
    auto* row = new QTreeWidgetItem(m_chosen, {employee.name, FormatNumber(share)});
    row->setData(0, kEmployeeId, employee.id);
    row->setData(0, kShare, share);
    m_chosen->setCurrentItem(row);
    // takeItem only detaches the item; deleting it frees it.
    delete m_all->takeItem(m_all->row(item));
    m_all->setCurrentRow(0);
    m_add->setEnabled(m_all->count() > 0);
    m_remove->setEnabled(true);
}

void TFrmYGTC::removeClicked() {
    QTreeWidgetItem* row = m_chosen->currentItem();
    if (!row) return;
    const qint64 id = row->data(0, kEmployeeId).toLongLong();
    if (m_entry) {
        // On an entry the commission is matched by line id and employee; on a stored sale by sale,
        // goods and employee. A failed delete leaves both lists and the shares as they were.
        m_entry->removeCommission(m_line.id, id);
    } else if (!ReportOutcome(m_ctx, RemoveBookedCommission(m_ctx.db, m_saleId, m_line.spid, id))) {
        return;
    }
    // The employee goes back at the end of the list, not at their place in the id order.
    auto* item = new QListWidgetItem(row->text(0), m_all);
    item->setData(kEmployeeId, id);
    m_all->setCurrentRow(0);
    m_add->setEnabled(true);
    // Read before the row is deleted, since deleting frees the item holding the share.
    m_shares.giveBack(row->data(0, kShare).toDouble());
    delete row;
    m_remove->setEnabled(m_chosen->topLevelItemCount() > 0);
}
