/*
 * Enters one member's sale: goods lines, amount, rate and note, then settlement and a receipt.
 * Lines are added from the search panel (findClicked, then addLineClicked) or from the TFrmXZXFSP
 * browse dialog. They are removed with deleteLineClicked, and each change goes through
 * linesChanged, which overwrites the amount with the lines' total. settleClicked plans the sale,
 * asks its questions, writes it with SettleSale and records it in the session. It then prints a
 * receipt or opens the drawer for the cash part, and closes the dialog. The session fields Saved,
 * PaidAmount and ChangeAmount carry results back from the other dialogs this one opens.
 */
#include "sales/TFrmADDHYXF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/printer_settings.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "sales/TFrmXZXFSP.h"
#include "sales/goods_picker.h"
#include "sales/receipt.h"
#include "sales/receipt_print.h"
#include "sales/sale_form.h"
#include "sales/sale_line_rows.h"
#include "sales/settlement.h"
#include "widgets/TFrmSFCT.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// The columns of the goods list in the search panel; 最低折扣 is declared but hidden.
QList<GridColumn> GoodsColumns() {
    return {
        GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 70),
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 130),
        GridColumn(QStringLiteral("dw"), QStringLiteral("单位"), 50),
        GridColumn(QStringLiteral("dj"), QStringLiteral("单价"), 60).number(),
        GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60).number(),
        GridColumn(QStringLiteral("dzl"), QStringLiteral("最低折扣"), 60).number().hide(),
    };
}

QString TotalText(double total) { return QStringLiteral("商品金额合计：") + FormatNumber(total) + QStringLiteral("元"); }

}  // namespace

TFrmADDHYXF::TFrmADDHYXF(AppContext& ctx, const SaleEntryMember& member, std::function<void(QWidget*)> addGoods,
                         QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_member(member), m_addGoods(std::move(addGoods)) {
    setObjectName(QStringLiteral("TFrmADDHYXF"));
    setWindowTitle(QStringLiteral("增加会员消费"));
    // The default payment dialog gets the balance only for a stored-value card (see
    // settleClicked). It can be replaced before settling.
    runPayment = [this](double amount, std::optional<double> balance) {
        return RunPaymentDialog(m_ctx, amount, balance, this);
    };

    auto* left = new QVBoxLayout;
    left->addWidget(BuildSaleMemberGroup(m_member, this));
    left->addWidget(buildSaleGroup(), 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buildLinesGroup(), 1);
    resize(1000, 560);

    // The shortcuts call the same slots as the buttons, so F5 is guarded inside settleClicked
    // rather than by the button's enabled state.
    AddKey(this, QKeySequence(Qt::Key_F5), [this] { settleClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { closeClicked(); });
    AddKey(this, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { findClicked(); });
    AddKey(this, QKeySequence(Qt::CTRL | Qt::Key_L), [this] { browseClicked(); });
    AddKey(this, QKeySequence(Qt::CTRL | Qt::Key_D), [this] { deleteLineClicked(); });

    // LoadSaleOptions records a failed read in read instead of returning it.
    Outcome read = Outcome::ok();
    const SaleOptions options = LoadSaleOptions(ctx.db, &read);
    // The amount is editable only when the options allow it and were actually read.
    m_amount->setEnabled(options.changeAmount && read);
    // No sale on settings that could not be read; one failure is shown.
    m_settle->setEnabled(FillPointsRates(m_ctx, m_rate) && ReportOutcome(m_ctx, read));
    // Whether a receipt prints starts from the printer settings in the application directory; the
    // operator can change it for this sale.
    m_print->setChecked(LoadPrinterSettings(ctx.db.appDir()).printReceipt);
    m_amount->selectAll();
    m_search->setFocus();
}

QWidget* TFrmADDHYXF::buildSaleGroup() {
    const SaleGroup g = BuildSaleGroup(this);
    m_amount = g.amount;
    // The amount starts at 0 and is replaced by the total once the first line is added.
    m_amount->setText(QStringLiteral("0"));
    MakeNumeric(m_amount, -1, 10);
    m_rate = g.rate;
    // The sale is dated with the moment it is settled; the field only shows the day.
    m_date = g.date;
    MakeReadOnly(m_date);
    m_date->setFocusPolicy(Qt::NoFocus);
    m_note = g.note;
    m_print = g.print;
    m_settle = g.settle;
    connect(g.settle, &QPushButton::clicked, this, &TFrmADDHYXF::settleClicked);
    connect(g.close, &QPushButton::clicked, this, &TFrmADDHYXF::closeClicked);
    // Enter walks amount, rate and note, then presses 收费确定.
    new EnterChain({m_amount, m_rate, m_note, g.settle}, this);
    return g.group;
}

QWidget* TFrmADDHYXF::buildLinesGroup() {
    auto* group = new QGroupBox(QStringLiteral("添加详细消费项目"), this);
    group->setObjectName(QStringLiteral("linesGroup"));
    m_search = MakeEdit(QStringLiteral("searchEdit"), group);
    QPushButton* find = MakeButton(QStringLiteral("查找(Ctrl+F)"), QStringLiteral("findButton"), group);
    QPushButton* browse = MakeButton(QStringLiteral("浏览(Ctrl+L)"), QStringLiteral("browseButton"), group);
    QPushButton* remove = MakeButton(QStringLiteral("删除(Ctrl+D)"), QStringLiteral("deleteButton"), group);
    connect(find, &QPushButton::clicked, this, &TFrmADDHYXF::findClicked);
    connect(browse, &QPushButton::clicked, this, &TFrmADDHYXF::browseClicked);
    connect(remove, &QPushButton::clicked, this, &TFrmADDHYXF::deleteLineClicked);
    // Typing re-reads the goods without opening the panel; Enter opens it.
    connect(m_search, &QLineEdit::textEdited, this, [this] { ShowFoundGoods(m_ctx, m_goods, m_search); });
    connect(m_search, &QLineEdit::returnPressed, this, &TFrmADDHYXF::findClicked);

    m_lines = new DataGrid(group);
    m_lines->setObjectName(QStringLiteral("linesGrid"));
    m_lines->setAccessibleName(QStringLiteral("消费项目"));
    m_lines->setColumns(SaleLineColumns());
    m_lines->setKeyField(QStringLiteral("id"));
    m_total = new QLabel(TotalText(0), group);
    m_total->setObjectName(QStringLiteral("totalLabel"));
    m_total->hide();

    auto* bar = new QHBoxLayout;
    bar->addWidget(BuddyLabel(QStringLiteral("输入商品编码或名称："), m_search, group));
    bar->addWidget(m_search, 1);
    bar->addWidget(find);
    bar->addWidget(browse);
    bar->addWidget(remove);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(bar);
    layout->addWidget(m_lines, 1);
    layout->addWidget(m_total);
    layout->addWidget(buildSearchPanel(), 1);
    // The lines grid starts with whatever the entry already holds.
    m_lines->setRows(SaleLineRows(m_entry));
    return group;
}

QWidget* TFrmADDHYXF::buildSearchPanel() {
    m_searchPanel = new QFrame(this);
    m_searchPanel->setObjectName(QStringLiteral("searchPanel"));
    m_searchPanel->setFrameShape(QFrame::StyledPanel);
    m_goods = new DataGrid(m_searchPanel);
    m_goods->setObjectName(QStringLiteral("goodsGrid"));
    m_goods->setAccessibleName(QStringLiteral("商品"));
    m_goods->setColumns(GoodsColumns());
    connect(m_goods, &DataGrid::activated, this, &TFrmADDHYXF::addLineClicked);
    // Confirming in the quantity box adds the line, just as 确定 does.
    m_quantity = MakeQuantityBox(QStringLiteral("quantityBox"), m_searchPanel, [this] { addLineClicked(); });
    QPushButton* newGoods = MakeButton(QStringLiteral("新增商品"), QStringLiteral("newGoodsButton"), m_searchPanel);
    // Without an addGoods callback the 新增商品 button stays disabled.
    newGoods->setEnabled(bool(m_addGoods));
    QPushButton* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("addLineButton"), m_searchPanel);
    QPushButton* quit = MakeButton(QStringLiteral("退出"), QStringLiteral("hidePanelButton"), m_searchPanel);
    connect(newGoods, &QPushButton::clicked, this, [this] {
        // Saved is cleared before the callback runs, as in browseClicked.
        m_ctx.session.Saved = 0;
        if (m_addGoods) m_addGoods(this);
    });
    connect(ok, &QPushButton::clicked, this, &TFrmADDHYXF::addLineClicked);
    // 退出 only hides the panel; the lines stay as they are.
    connect(quit, &QPushButton::clicked, m_searchPanel, &QWidget::hide);

    auto* row = new QHBoxLayout;
    row->addWidget(BuddyLabel(QStringLiteral("消费数目："), m_quantity, m_searchPanel));
    row->addWidget(m_quantity);
    row->addStretch();
    row->addWidget(newGoods);
    row->addWidget(ok);
    row->addWidget(quit);
    auto* layout = new QVBoxLayout(m_searchPanel);
    layout->addWidget(m_goods, 1);
    layout->addLayout(row);
    m_searchPanel->hide();
    return m_searchPanel;
}

void TFrmADDHYXF::findClicked() {
    m_searchPanel->show();
    ShowFoundGoods(m_ctx, m_goods, m_search);
    m_goods->setFocus();
}

void TFrmADDHYXF::addLineClicked() {
    const std::optional<SqlRow> goods = m_goods->currentRecord();
    // Without a current goods row, nothing is added.
    if (!goods) return;
    // The line is priced with the member's rate and card. When AddGoodsLine refuses, the grid,
    // amount and panel stay as they were.
    if (!AddGoodsLine(m_ctx, m_entry, m_entry, *goods, m_quantity, m_member.rate, m_member.hykh, this)) return;
    linesChanged();
    // The total label is hidden until the first line is added through the panel.
    m_total->show();
    m_searchPanel->hide();
    m_search->setFocus();
    m_search->selectAll();
}

void TFrmADDHYXF::browseClicked() {
    // Saved is cleared first, so only the browse dialog setting it to 1 refreshes the lines. A
    // value left over from an earlier dialog does not count, and a cancelled browse changes
    // nothing.
    m_ctx.session.Saved = 0;
    TFrmXZXFSP dialog(m_ctx, m_entry, m_member.hykh, m_member.rate, this);
    dialog.exec();
    if (m_ctx.session.Saved == 1) linesChanged();
}

void TFrmADDHYXF::deleteLineClicked() {
    // The question is asked before checking whether a line is selected; with no line selected,
    // confirming does nothing.
    if (!m_ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"))) return;
    const std::optional<SqlRow> line = m_lines->currentRecord();
    if (!line) return;
    // Lines are identified by their id field, the grid's key field.
    m_entry.removeLine(int(line->integer(QStringLiteral("id"))));
    linesChanged();
}

// Any change of the lines sets the amount to their total, also after the
// operator typed an amount of his own.
void TFrmADDHYXF::linesChanged() {
    m_lines->setRows(SaleLineRows(m_entry));
    // The newest line, the last row, is selected; with no lines left the row index is -1.
    m_lines->selectRow(m_lines->rowCount() - 1);
    // For example, lines of 2 × 12.5 and 1 × 5 give a total of 30 for both the amount and the
    // label.
    const double total = m_entry.lineTotal();
    m_amount->setText(FormatNumber(total));
    m_total->setText(TotalText(total));
}

void TFrmADDHYXF::settleClicked() {
    if (!m_settle->isEnabled()) return;  // F5 as well
    const SaleRequest request{m_member.hykh, m_amount->text(), m_rate->currentText(), m_note->text()};
    // Every check and every question comes before the sale is written.
    const SalePlan plan = PlanSale(m_ctx.db, request, m_entry);
    if (!ReportOutcome(m_ctx, plan.outcome)) return;
    std::optional<Payment> payment;
    if (plan.showPayment) {
        // The payment dialog gets a balance only for a stored-value card.
        const std::optional<double> balance = plan.storedValue ? std::optional<double>(plan.balance) : std::nullopt;
        // A cancelled payment dialog returns before anything is written.
        if (!runPayment(plan.amount, balance)) return;
        // The payment dialog leaves its figures in the session, and they are read back from there.
        payment = PaymentFromSession(m_ctx.session);
    } else if (!plan.shortBalanceQuestion.isEmpty() &&
               !m_ctx.prompter.question(plan.shortBalanceQuestion, QStringLiteral("提示"))) {
        return;
    }
    const SaleResult result = SettleSale(m_ctx.db, request, m_entry, plan, payment, m_ctx.session.CurrentOperator,
                                         QDateTime::currentDateTime());
    // A refused or failed sale wrote nothing: the entry stays open with its lines.
    if (!ReportOutcome(m_ctx, result.outcome)) return;
    // These session fields tell the caller that a sale was saved and which one.
    m_ctx.session.ConsumptionSaved = 1;
    m_ctx.session.LastSaleId = result.saleId;
    if (m_print->isChecked()) {
        // The cash part of the sale is passed to the receipt printer; without a receipt, the
        // drawer is opened for that same cash part.
        printReceipt(result, payment.has_value());
    } else {
        OpenDrawerForCash(m_ctx, result.split.xj);
    }
    accept();
}

void TFrmADDHYXF::printReceipt(const SaleResult& result, bool paidThroughDialog) {
    ReceiptData data;
    data.saleId = result.saleId;
    data.cardNo = m_member.hykh;
    data.name = m_member.hyxm;
    // The customer reads the card as the sale left it, never the figure
    // shown before it. A member that cannot be read prints no figure.
    const std::optional<ConsumptionMember> after = FindMemberByCard(m_ctx.db, m_member.hykh);
    // Card kind "1" shows the card balance; other cards show their points followed by 分.
    if (m_member.cardKind == QLatin1String("1")) {
        data.figureCaption = QStringLiteral("卡内余额：");
        if (after) data.memberFigure = after->knje;
    } else if (after) {
        data.memberFigure = after->hyjf + QStringLiteral("分");
    }
    data.lines = m_entry.lines();
    const QString amount = m_amount->text().trimmed();
    // An empty amount field prints as 0.
    data.amountText = amount.isEmpty() ? QStringLiteral("0") : amount;
    data.discount = result.discount;
    data.paidThroughDialog = paidThroughDialog;
    // Paid and change amounts exist only when the payment dialog ran; otherwise the receipt
    // carries none.
    if (paidThroughDialog) {
        data.paidAmount = m_ctx.session.PaidAmount;
        data.changeAmount = m_ctx.session.ChangeAmount;
    }
    data.operatorName = m_ctx.session.CurrentOperator;
    data.printedAt = QDateTime::currentDateTime();
    PrintSaleReceipt(m_ctx, data, this, result.split.xj);
}

void TFrmADDHYXF::closeClicked() { reject(); }

void TFrmADDHYXF::reject() {
    // Goods already entered are not dropped by a stray key without asking.
    if (!m_entry.isEmpty() &&
        !m_ctx.prompter.question(QStringLiteral("已录入的商品尚未收费，确定要关闭吗？"), QStringLiteral("提示")))
        return;
    // Both the 退出 button and F4 come here, so they share the question about unsettled goods.
    QDialog::reject();
}
