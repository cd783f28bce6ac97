#include "sales/TFrmXGHYXF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/formatting.h"
#include "core/session.h"
#include "sales/receipt_print.h"
#include "sales/sale_form.h"
#include "sales/sale_line_rows.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

TFrmXGHYXF::TFrmXGHYXF(AppContext& ctx, const SaleEntryMember& member, const RecordedSale& sale, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_member(member), m_sale(sale) {
    setObjectName(QStringLiteral("TFrmXGHYXF"));
    setWindowTitle(QStringLiteral("修改会员消费"));

    auto* left = new QVBoxLayout;
    left->addWidget(BuildSaleMemberGroup(m_member, this));
    left->addWidget(buildSaleGroup(), 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buildLinesGroup(), 1);
    resize(1000, 560);

    AddKey(this, QKeySequence(Qt::Key_F5), [this] { saveClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { closeClicked(); });
    m_note->setFocus();
}

QWidget* TFrmXGHYXF::buildSaleGroup() {
    auto* group = new QGroupBox(QStringLiteral("消费及打折"), this);
    group->setObjectName(QStringLiteral("saleGroup"));
    auto* stack = new QStackedWidget(group);
    stack->setObjectName(QStringLiteral("saleStack"));
    auto* fields = new QWidget(stack);
    stack->addWidget(fields);

    QLineEdit* amount = MakeEdit(QStringLiteral("amountEdit"), fields, FormatNumber(m_sale.xfje));
    amount->setEnabled(false);
    auto* rate = new QComboBox(fields);
    rate->setObjectName(QStringLiteral("rateBox"));
    rate->setAccessibleName(QStringLiteral("消费几元积一分"));
    FillPointsRates(m_ctx, rate);
    rate->setEnabled(false);
    m_date = new DateField(QStringLiteral("saleDate"), fields);
    m_date->setDate(ParseDate(m_sale.xfrq));
    auto* note = new SaleNoteEditor(stack, fields);
    m_note = note->field();
    // The stored note is what the operator corrects; a date corrected alone
    // must not wipe it.
    m_note->setText(m_sale.bz);
    m_print = new QCheckBox(QStringLiteral("打印小票"), fields);
    m_print->setObjectName(QStringLiteral("printReceipt"));
    QPushButton* save = MakeButton(QStringLiteral("收费确定(F5)"), QStringLiteral("settleButton"), fields);
    QPushButton* close = MakeButton(QStringLiteral("关闭返回(F4)"), QStringLiteral("closeButton"), fields);
    connect(save, &QPushButton::clicked, this, &TFrmXGHYXF::saveClicked);
    connect(close, &QPushButton::clicked, this, &TFrmXGHYXF::closeClicked);

    auto* rateRow = new QHBoxLayout;
    auto* before = new QLabel(QStringLiteral("消费"), fields);
    before->setBuddy(rate);
    rateRow->addWidget(before);
    rateRow->addWidget(rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("元积一分"), fields));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(m_note, 1);
    noteRow->addWidget(note->editButton());

    auto* grid = new QGridLayout;
    AddFieldRow(grid, 0, QStringLiteral("此次消费金额共计："), amount);
    grid->addLayout(rateRow, 1, 1);
    AddFieldRow(grid, 2, QStringLiteral("消费日期："), m_date);
    grid->addWidget(BuddyLabel(QStringLiteral("消费备注："), m_note, fields), 3, 0, Qt::AlignRight);
    grid->addLayout(noteRow, 3, 1);
    grid->addWidget(m_print, 4, 1);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(grid);
    fieldsLayout->addStretch();
    fieldsLayout->addLayout(ButtonRow({save, close}));

    auto* layout = new QVBoxLayout(group);
    layout->addWidget(stack);
    new EnterChain({m_date, m_note, save}, this);
    return group;
}

QWidget* TFrmXGHYXF::buildLinesGroup() {
    auto* group = new QGroupBox(QStringLiteral("添加详细消费项目"), this);
    group->setObjectName(QStringLiteral("linesGroup"));
    // The lines of a recorded sale stay as they are: the goods controls of
    // the sale entry are shown, but do nothing here.
    QLineEdit* search = MakeEdit(QStringLiteral("searchEdit"), group);
    QList<QWidget*> disabled{search};
    auto* bar = new QHBoxLayout;
    bar->addWidget(BuddyLabel(QStringLiteral("输入商品编码或名称："), search, group));
    bar->addWidget(search, 1);
    for (const auto& [text, name] : {std::pair{"查找(Ctrl+F)", "findButton"}, std::pair{"浏览(Ctrl+L)", "browseButton"},
                                     std::pair{"删除(Ctrl+D)", "deleteButton"}}) {
        QPushButton* button = MakeButton(QString::fromUtf8(text), QString::fromLatin1(name), group);
        bar->addWidget(button);
        disabled << button;
    }
    auto* quantity = new QSpinBox(group);
    quantity->setObjectName(QStringLiteral("lastQuantityBox"));
    quantity->setRange(1, 10000);
    QPushButton* change = MakeButton(QStringLiteral("修改"), QStringLiteral("changeQuantityButton"), group);
    disabled << quantity << change;
    for (QWidget* w : disabled) w->setEnabled(false);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(BuddyLabel(QStringLiteral("修改最后消费数目："), quantity, group));
    quantityRow->addWidget(quantity);
    quantityRow->addWidget(change);
    quantityRow->addStretch();

    m_lines = new DataGrid(group);
    m_lines->setObjectName(QStringLiteral("linesGrid"));
    m_lines->setAccessibleName(QStringLiteral("消费项目"));
    m_lines->setColumns(SaleLineColumns());
    SaleEntry shown;
    for (const SaleLine& line : m_sale.lines) shown.addLine(line);
    m_lines->setRows(SaleLineRows(shown));

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(bar);
    layout->addLayout(quantityRow);
    layout->addWidget(m_lines, 1);
    return group;
}

void TFrmXGHYXF::saveClicked() {
    if (!ReportOutcome(m_ctx, CheckDates({m_date}))) return;
    const Outcome corrected = CorrectSale(m_ctx.db, m_sale.id, m_note->text(), m_date->date(), QDate::currentDate());
    if (!ReportOutcome(m_ctx, corrected)) return;
    m_ctx.session.ConsumptionSaved = 1;
    if (m_print->isChecked()) {
        // The receipt shows the sale as it is stored now, corrected date included.
        Outcome read = Outcome::ok();
        const std::optional<RecordedSale> stored = LoadRecordedSale(m_ctx.db, m_sale.id, &read);
        if (ReportOutcome(m_ctx, read) && stored) PrintSaleReceipt(m_ctx, ReprintReceipt(*stored), this);
    }
    accept();
}

void TFrmXGHYXF::closeClicked() {
    m_ctx.session.ConsumptionSaved = 0;
    reject();
}
