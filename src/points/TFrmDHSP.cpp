/*
 * Shows a member's gift exchanges in a grid under a panel of the member's details, and offers
 * three actions on them through toolbar buttons and F3, F4 and F6. Adding runs the modal
 * TFrmXZDHSP selection dialog, which reports back through session.Saved and
 * session.ExchangeNewBalance. Changing opens an inline panel that calls ChangeExchangePieces.
 * Deleting asks first and then calls DeleteExchange. After any action that succeeds, the points
 * are shown from the balance the action returns, that value is stored in session.ExchangeBalance,
 * and the grid is reloaded. m_changing ties the change panel to one record id and is -1 while the
 * panel is closed.
 */
#include "points/TFrmDHSP.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/prompter.h"
#include "core/session.h"
#include "points/TFrmXZDHSP.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// The grid shows these four columns only; the record id used as the key field is not among them.
QList<GridColumn> RecordColumns() {
    return {
        GridColumn(QStringLiteral("spmc"), QStringLiteral("商品名称"), 150),
        GridColumn(QStringLiteral("dhrq"), QStringLiteral("兑换日期"), 100),
        GridColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60).number(),
        GridColumn(QStringLiteral("dhjf"), QStringLiteral("兑换积分"), 80).number(),
    };
}

}  // namespace

TFrmDHSP::TFrmDHSP(AppContext& ctx, const ExchangeMember& member, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_member(member) {
    setObjectName(QStringLiteral("TFrmDHSP"));
    setWindowTitle(QStringLiteral("兑换商品"));

    m_records = new DataGrid(this);
    m_records->setObjectName(QStringLiteral("recordsGrid"));
    m_records->setAccessibleName(QStringLiteral("兑换记录"));
    m_records->setColumns(RecordColumns());
    m_records->setKeyField(QStringLiteral("id"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addWidget(buildMemberPanel());
    layout->addWidget(m_records, 1);
    layout->addWidget(buildChangePanel());
    resize(640, 480);

    // These keys do the same as the buttons of the same names. The delete button has no key here.
    AddKey(this, QKeySequence(Qt::Key_F3), [this] { addClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { modifyClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F6), [this] { accept(); });

    m_ctx.session.ExchangeBalance = m_member.points;
    // showPoints also writes the value into session.ExchangeBalance, so the session holds the
    // points as this dialog last knew them.
    showPoints(m_member.points);
    loadRecords();
}

QWidget* TFrmDHSP::buildToolBar() {
    auto* bar = new QWidget(this);
    // slot is taken as auto so the same helper accepts both TFrmDHSP members and QDialog::accept.
    const auto button = [this, bar](const QString& text, const QString& name, auto slot) {
        QPushButton* b = MakeButton(text, name, bar);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        button(QStringLiteral("增加商品(F3)"), QStringLiteral("addButton"), &TFrmDHSP::addClicked));
    layout->addWidget(
        button(QStringLiteral("修改商品(F4)"), QStringLiteral("modifyButton"), &TFrmDHSP::modifyClicked));
    layout->addWidget(
        button(QStringLiteral("删除商品(F5)"), QStringLiteral("deleteButton"), &TFrmDHSP::deleteClicked));
    layout->addWidget(
        button(QStringLiteral("确定返回(F6)"), QStringLiteral("returnButton"), &QDialog::accept));
    layout->addStretch();
    return bar;
}

QWidget* TFrmDHSP::buildMemberPanel() {
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("memberPanel"));
    const auto field = [box](const char* name, const QString& text) {
        return ReadOnlyField(QLatin1String(name), text, box);
    };
    m_points = field("memberPoints", QString());
    auto* grid = new QGridLayout(box);
    AddFieldRow(grid, 0, QStringLiteral("会员卡号："), field("cardNo", m_member.hykh), 0);
    AddFieldRow(grid, 0, QStringLiteral("会员姓名："), field("memberName", m_member.hyxm), 2);
    AddFieldRow(grid, 0, QStringLiteral("会员级别："), field("memberLevel", m_member.kmc), 4);
    AddFieldRow(grid, 1, QStringLiteral("累计金额："), field("accumulated", m_member.hyje), 0);
    AddFieldRow(grid, 1, QStringLiteral("消费次数："),
                field("saleCount", QString::number(m_member.saleCount)), 2);
    AddFieldRow(grid, 1, QStringLiteral("会员积分："), m_points, 4);
    // The stretch goes to columns 1, 3 and 5, so extra width widens those columns and not columns
    // 0, 2 and 4.
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);
    return box;
}

QGroupBox* TFrmDHSP::buildChangePanel() {
    m_changePanel = new QGroupBox(this);
    m_changePanel->setObjectName(QStringLiteral("changePanel"));
    m_changeName = ReadOnlyField(QStringLiteral("changeName"), QString(), m_changePanel);
    m_changePoints = ReadOnlyField(QStringLiteral("changePoints"), QString(), m_changePanel);
    m_changeOld = ReadOnlyField(QStringLiteral("changeOld"), QString(), m_changePanel);
    m_changeNew = new QSpinBox(m_changePanel);
    m_changeNew->setObjectName(QStringLiteral("changeNew"));
    // The lowest count is 1, so a change can never bring an exchange to zero pieces. Removing an
    // exchange has to go through delete.
    m_changeNew->setRange(1, 10000);
    QPushButton* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("changeOkButton"), m_changePanel);
    QPushButton* close =
        MakeButton(QStringLiteral("关闭"), QStringLiteral("changeCloseButton"), m_changePanel);
    connect(ok, &QPushButton::clicked, this, &TFrmDHSP::changeConfirmed);
    connect(close, &QPushButton::clicked, this, &TFrmDHSP::changeClosed);
    auto* grid = new QGridLayout(m_changePanel);
    AddFieldRow(grid, 0, QStringLiteral("商品名称："), m_changeName, 0);
    AddFieldRow(grid, 0, QStringLiteral("兑换积分："), m_changePoints, 2);
    AddFieldRow(grid, 1, QStringLiteral("原始数量："), m_changeOld, 0);
    AddFieldRow(grid, 1, QStringLiteral("修改数量："), m_changeNew, 2);
    grid->addLayout(ButtonRow({ok, close}), 2, 0, 1, 4);
    // The panel stays hidden until modifyClicked fills it for a record.
    m_changePanel->hide();
    return m_changePanel;
}

void TFrmDHSP::loadRecords() {
    // The loader queries the exchanges by the member's card number each time the grid reloads.
    m_records->reload([this] { return MemberExchanges(m_ctx.db, m_member.hykh); });
}

void TFrmDHSP::showPoints(double points) {
    m_ctx.session.ExchangeBalance = points;
    m_points->setText(FormatNumber(points) + QStringLiteral("分"));
}

void TFrmDHSP::addClicked() {
    // Saved is cleared before the modal selection dialog runs, so a 1 left over from an earlier
    // dialog is not taken as a save made here. Only Saved == 1 reloads the grid and takes
    // ExchangeNewBalance as the new points.
    m_ctx.session.Saved = 0;
    TFrmXZDHSP selection(m_ctx, m_member.hykh, this);
    selection.exec();
    if (m_ctx.session.Saved != 1) return;
    loadRecords();
    showPoints(m_ctx.session.ExchangeNewBalance);
}

void TFrmDHSP::modifyClicked() {
    const std::optional<SqlRow> record = m_records->currentRecord();
    // With no record selected, the click does nothing.
    if (!record) return;
    // The id is stored so that the confirm button acts on this record even if the grid selection
    // moves afterwards.
    m_changing = record->integer(QStringLiteral("id"));
    m_changeName->setText(record->text(QStringLiteral("spmc")));
    m_changePoints->setText(FormatNumber(record->number(QStringLiteral("dhjf"))));
    m_changeOld->setText(FormatNumber(record->number(QStringLiteral("sl"))));
    // The new count starts at 1 rather than at the old count, which is shown beside it.
    m_changeNew->setValue(1);
    m_changePanel->show();
    m_changeNew->setFocus();
    m_changeNew->selectAll();
}

void TFrmDHSP::changeConfirmed() {
    // -1 means the panel is not open for any record.
    if (m_changing < 0) return;
    // This applies text still being typed in the spin box, so value() matches what the operator
    // sees.
    m_changeNew->interpretText();
    double points = 0;
    // The call writes the member's resulting points into points. If it reports failure, the panel
    // stays open and nothing is reloaded.
    if (!ReportExchangeOutcome(m_ctx,
                               ChangeExchangePieces(m_ctx.db, m_changing, m_changeNew->value(), &points)))
        return;
    showPoints(points);
    changeClosed();
    loadRecords();
}

void TFrmDHSP::changeClosed() {
    m_changing = -1;
    m_changePanel->hide();
}

void TFrmDHSP::deleteClicked() {
    const std::optional<SqlRow> record = m_records->currentRecord();
    if (!record) return;
    // Nothing is deleted unless the operator answers yes.
    if (!m_ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"))) return;
    double points = 0;
    if (!ReportExchangeOutcome(m_ctx,
                               DeleteExchange(m_ctx.db, record->integer(QStringLiteral("id")), &points)))
        return;
    showPoints(points);
    // If the change panel was open for the deleted record, it is closed so its confirm cannot
    // target an id that no longer exists.
    if (m_changing == record->integer(QStringLiteral("id"))) changeClosed();
    loadRecords();
}
