/*
 * Corrects a recorded member sale. The dialog shows the member, the sale's amount, points rate,
 * date and note, and its lines; only the date and note can be edited. The goods controls of the
 * sale entry appear but are disabled. Saving validates the date, stores the correction through
 * CorrectSale, sets ConsumptionSaved to 1, optionally reprints the receipt from the sale as stored
 * now, and accepts. Closing sets ConsumptionSaved to 0 and rejects.
 */
#include "sales/TFrmXGHYXF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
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

TFrmXGHYXF::TFrmXGHYXF(AppContext& ctx, const SaleEntryMember& member, const RecordedSale& sale,
                       QWidget* parent)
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

    // F5 and F4 do the same as the settle and close buttons.
    AddKey(this, QKeySequence(Qt::Key_F5), [this] { saveClicked(); });
    AddKey(this, QKeySequence(Qt::Key_F4), [this] { closeClicked(); });
    m_note->setFocus();
}

QWidget* TFrmXGHYXF::buildSaleGroup() {
    const SaleGroup g = BuildSaleGroup(this);
    g.amount->setText(FormatNumber(m_sale.xfje));
    // The amount and points rate come from the recorded sale and are shown disabled, so they
    // cannot be corrected here.
    g.amount->setEnabled(false);
    FillPointsRates(m_ctx, g.rate);
    g.rate->setEnabled(false);
    m_date = g.date;
    m_date->setDate(ParseDate(m_sale.xfrq));
    m_note = g.note;
    // The stored note is what the operator corrects; a date corrected alone
    // must not wipe it.
    m_note->setText(m_sale.bz);
    m_print = g.print;
    connect(g.settle, &QPushButton::clicked, this, &TFrmXGHYXF::saveClicked);
    connect(g.close, &QPushButton::clicked, this, &TFrmXGHYXF::closeClicked);
    new EnterChain({m_date, m_note, g.settle}, this);
    return g.group;
}

QWidget* TFrmXGHYXF::buildLinesGroup() {
    auto* group = new QGroupBox(QStringLiteral("添加详细消费项目"), this);
    group->setObjectName(QStringLiteral("linesGroup"));
    // The lines of a recorded sale stay as they are: the goods controls of
    // the sale entry are shown, but do nothing here.
    QLineEdit* search = MakeEdit(QStringLiteral("searchEdit"), group);
    // Collects every goods control so that all of them are disabled together below.
    QList<QWidget*> disabled{search};
    auto* bar = new QHBoxLayout;
    bar->addWidget(BuddyLabel(QStringLiteral("输入商品编码或名称："), search, group));
    bar->addWidget(search, 1);
    for (const auto& [text, name] :
         {std::pair{"查找(Ctrl+F)", "findButton"}, std::pair{"浏览(Ctrl+L)", "browseButton"},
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
    // The stored lines are added to a local SaleEntry only so SaleLineRows can format them the way
    // the sale entry does; nothing is saved from it.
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
    // An invalid date is reported and the dialog stays open before anything is stored.
    if (!ReportOutcome(m_ctx, CheckDates({m_date}))) return;
    const Outcome corrected =
        CorrectSale(m_ctx.db, m_sale.id, m_note->text(), m_date->date(), QDate::currentDate());
    if (!ReportOutcome(m_ctx, corrected)) return;
    // The flag is set as soon as the correction is stored, so the caller learns the sale changed
    // even if the reprint below fails.
    m_ctx.session.ConsumptionSaved = 1;
    if (m_print->isChecked()) {
        // The receipt shows the sale as it is stored now, corrected date included.
        Outcome read = Outcome::ok();
        const std::optional<RecordedSale> stored = LoadRecordedSale(m_ctx.db, m_sale.id, &read);
        // A failed reload is reported and only skips the receipt; the dialog is still accepted.
        if (ReportOutcome(m_ctx, read) && stored) PrintSaleReceipt(m_ctx, ReprintReceipt(*stored), this);
    }
    accept();
}

void TFrmXGHYXF::closeClicked() {
    // Closing without saving tells the caller that no sale was changed.
    m_ctx.session.ConsumptionSaved = 0;
    reject();
}
