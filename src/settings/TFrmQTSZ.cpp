/*
 * Builds the 其他设置 page and fills it through load(): four tabs (reminders, member sale options, SMS
 * account, data clearing), a receipt printer group and an operator grid. Reminders, sale options
 * and the SMS account are read from and written to m_ctx.db. Each of these three remembers in an
 * Outcome how its read went, and its save button refuses to write while that read failed. Printer
 * settings are read from and saved under the application directory instead. Clearing data checks
 * the chosen date ranges and asks once for confirmation before ClearData runs. Operator changes go
 * through the TFrmGLYSZ dialog, and the grid reloads when session.Saved reports a save.
 */
#include "settings/TFrmQTSZ.h"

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

#include <algorithm>

#include "core/app_context.h"
#include "core/data_module.h"
#include "widgets/permission_check.h"
#include "core/prompter.h"
#include "core/session.h"
#include "settings/TFrmGLYSZ.h"
#include "settings/operators.h"
#include "core/shop_settings.h"
#include "settings/other_settings.h"
#include "core/printer_settings.h"
#include "sales/receipt_device.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

QCheckBox* makeCheck(const QString& text, const char* name, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Every date field starts disabled. buildClearTab enables a pair only while its check box is
// ticked, so a range cannot be edited for a clearing that is not chosen.
DateField* makeDate(const char* name, QWidget* parent) {
    auto* d = new DateField(QLatin1String(name), parent);
    d->setEnabled(false);
    return d;
}

// Shared confirmation for the save buttons. Each caller shows it only after ReportOutcome accepts
// the result of the save.
void showSaved(AppContext& ctx) {
    ctx.prompter.information(QStringLiteral("修改成功"), QStringLiteral("正确"));
}

}  // namespace

// load() must run last because it fills controls that the build methods create. The tabs and
// printer group stack on the left and take three parts of the width to the operator group's two.
TFrmQTSZ::TFrmQTSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmQTSZ"));
    setWindowTitle(QStringLiteral("其他设置"));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabsSettings"));
    tabs->addTab(buildRemindersTab(), QStringLiteral("提醒设置"));
    tabs->addTab(buildSaleOptionsTab(), QStringLiteral("会员消费设置"));
    tabs->addTab(buildSmsTab(), QStringLiteral("短信账户设置"));
    tabs->addTab(buildClearTab(), QStringLiteral("清除数据库设置"));

    auto* left = new QVBoxLayout;
    left->addWidget(tabs);
    left->addWidget(buildPrinterGroup());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(buildOperatorsGroup(), 2);
    load();
}

// The day count accepts 0 to 10000. As the note below says, 0 means reminding on the birthday
// itself.
QWidget* TFrmQTSZ::buildRemindersTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabReminders"));
    m_birthdayOn = makeCheck(QStringLiteral("启动生日提前提醒"), "chkBirthdayOn", page);
    m_birthdayDays = new QSpinBox(page);
    m_birthdayDays->setObjectName(QStringLiteral("spnBirthdayDays"));
    m_birthdayDays->setRange(0, 10000);
    m_birthdayDays->setAccessibleName(QStringLiteral("生日提前天数"));
    m_dailyWindow = makeCheck(QStringLiteral("系统运行时显示每日提醒窗口"), "chkDailyWindow", page);
    auto* save = MakeButton(QStringLiteral("保存"), QStringLiteral("btnSaveReminders"), page);
    // This button saves only this tab's three controls; the other tabs have their own buttons.
    connect(save, &QPushButton::clicked, this, &TFrmQTSZ::saveReminders);

    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(BuddyLabel(QStringLiteral("生日提前"), m_birthdayDays, page));
    daysRow->addWidget(m_birthdayDays);
    daysRow->addWidget(new QLabel(QStringLiteral("天提醒"), page));
    daysRow->addStretch();
    auto* note = new QLabel(QStringLiteral("（如果要在生日当天提醒就输入身日提前0天提醒）"), page);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_birthdayOn);
    layout->addLayout(daysRow);
    layout->addWidget(note);
    layout->addWidget(m_dailyWindow);
    layout->addStretch();
    layout->addLayout(ButtonRow({save}));
    return page;
}

QWidget* TFrmQTSZ::buildSaleOptionsTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSaleOptions"));
    m_showPayment = makeCheck(QStringLiteral("收费确定时显示收费找零窗体"), "chkShowPayment", page);
    m_carryRemainder =
        makeCheck(QStringLiteral("消费时积分剩余金额累计到下次积分"), "chkCarryRemainder", page);
    m_sellWithoutStock = makeCheck(QStringLiteral("商品库存为零时允许销售"), "chkSellWithoutStock", page);
    m_changeAmount = makeCheck(QStringLiteral("会员增加消费时允许修改消费金额"), "chkChangeAmount", page);
    auto* save = MakeButton(QStringLiteral("保存"), QStringLiteral("btnSaveSaleOptions"), page);
    connect(save, &QPushButton::clicked, this, &TFrmQTSZ::saveSaleOptions);
    auto* layout = new QVBoxLayout(page);
    // All four boxes start ticked. The constructor's load() then sets each one from the stored
    // SaleOptions.
    for (QCheckBox* c : {m_showPayment, m_carryRemainder, m_sellWithoutStock, m_changeAmount}) {
        c->setChecked(true);
        layout->addWidget(c);
    }
    layout->addStretch();
    layout->addLayout(ButtonRow({save}));
    return page;
}

QWidget* TFrmQTSZ::buildSmsTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSms"));
    m_smsUser = MakeEdit(QStringLiteral("edtSmsUser"), page);
    m_smsPassword = MakeEdit(QStringLiteral("edtSmsPassword"), page);
    // The password is masked but saved as typed. The gateway placeholder shows the expected
    // host:port form.
    m_smsPassword->setEchoMode(QLineEdit::Password);
    m_smsCode = MakeEdit(QStringLiteral("edtSmsCode"), page);
    m_smsGateway = MakeEdit(QStringLiteral("edtSmsGateway"), page);
    m_smsGateway->setPlaceholderText(QStringLiteral("http://主机:端口"));
    auto* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("btnSaveSms"), page);
    connect(ok, &QPushButton::clicked, this, &TFrmQTSZ::saveSmsAccount);
    auto* grid = new QGridLayout;
    AddFieldRows(grid, {{QStringLiteral("用户名"), m_smsUser},
                        {QStringLiteral("密码"), m_smsPassword},
                        {QStringLiteral("业务代码"), m_smsCode},
                        {QStringLiteral("网关地址"), m_smsGateway}});
    new EnterChain({m_smsUser, m_smsPassword, m_smsCode, m_smsGateway, ok}, page);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(ButtonRow({ok}));
    return page;
}

QWidget* TFrmQTSZ::buildClearTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabClear"));
    m_clearSales = makeCheck(QStringLiteral("清除会员消费记录"), "chkClearSales", page);
    m_salesFrom = makeDate("dateSalesFrom", page);
    m_salesTo = makeDate("dateSalesTo", page);
    m_clearExchanges = makeCheck(QStringLiteral("清除会员兑换商品记录"), "chkClearExchanges", page);
    m_exchangesFrom = makeDate("dateExchangesFrom", page);
    m_exchangesTo = makeDate("dateExchangesTo", page);
    m_clearPoints = makeCheck(QStringLiteral("清除会员积分和累计消费金额"), "chkClearPoints", page);
    m_clearGoods = makeCheck(QStringLiteral("清除所有商品信息"), "chkClearGoods", page);
    m_clearExchangeGoods = makeCheck(QStringLiteral("清除所有兑换商品信息"), "chkClearExchangeGoods", page);
    // Each dated clearing connects its check box's toggled signal to both of its date fields.
    // Ticking enables the range and unticking disables it again.
    for (auto [box, from, to] : {std::tuple{m_clearSales, m_salesFrom, m_salesTo},
                                 std::tuple{m_clearExchanges, m_exchangesFrom, m_exchangesTo}}) {
        connect(box, &QCheckBox::toggled, from, &QWidget::setEnabled);
        connect(box, &QCheckBox::toggled, to, &QWidget::setEnabled);
    }
    auto* ok = MakeButton(QStringLiteral("确定"), QStringLiteral("btnClear"), page);
    connect(ok, &QPushButton::clicked, this, &TFrmQTSZ::clearData);

    auto* grid = new QGridLayout;
    // Lays one dated clearing on a row: the box, then 从 with the start date, then 至 with the end
    // date. The accessible names join the box text with 从 or 至, so assistive tools can tell the
    // two pairs apart.
    auto addRange = [&](int row, QCheckBox* box, DateField* from, DateField* to, const QString& what) {
        grid->addWidget(box, row, 0);
        grid->addWidget(BuddyLabel(QStringLiteral("从"), from, page), row, 1, Qt::AlignRight);
        grid->addWidget(from, row, 2);
        grid->addWidget(BuddyLabel(QStringLiteral("至"), to, page), row, 3, Qt::AlignRight);
        grid->addWidget(to, row, 4);
        from->setAccessibleName(what + QStringLiteral("从"));
        to->setAccessibleName(what + QStringLiteral("至"));
    };
    addRange(0, m_clearSales, m_salesFrom, m_salesTo, m_clearSales->text());
    addRange(1, m_clearExchanges, m_exchangesFrom, m_exchangesTo, m_clearExchanges->text());
    grid->addWidget(m_clearPoints, 2, 0);
    // Clearing points has no dates; its row carries only an explanatory label across columns 1 to
    // 4.
    grid->addWidget(new QLabel(QStringLiteral("会员积分和累计消费金额将都设置为0"), page), 2, 1, 1, 4);
    grid->addWidget(m_clearGoods, 3, 0);
    grid->addWidget(m_clearExchangeGoods, 4, 0);
    // The empty column 5 takes all spare width, so the fields stay packed to the left.
    grid->setColumnStretch(5, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(ButtonRow({ok}));
    return page;
}

QWidget* TFrmQTSZ::buildPrinterGroup() {
    auto* group = new QGroupBox(QStringLiteral("小票打印设置"), this);
    group->setObjectName(QStringLiteral("groupPrinter"));
    m_printReceipt = makeCheck(QStringLiteral("是否打印小票"), "chkPrintReceipt", group);
    m_printMethod = new QComboBox(group);
    m_printMethod->setObjectName(QStringLiteral("cmbPrintMethod"));
    // The item order is the stored value: load() calls setCurrentIndex(printer.method) and
    // savePrinter stores currentIndex(). So 0 is the POS printer and 1 the ordinary printer, and
    // reordering these items would change what saved settings mean.
    m_printMethod->addItems({QStringLiteral("POS打印机"), QStringLiteral("普通打印机")});
    m_title1 = MakeEdit(QStringLiteral("edtTitle1"), group);
    m_title2 = MakeEdit(QStringLiteral("edtTitle2"), group);
    m_footer1 = MakeEdit(QStringLiteral("edtFooter1"), group);
    m_footer2 = MakeEdit(QStringLiteral("edtFooter2"), group);
    // The system's printer queues take the receipt as raw bytes; the first
    // item sends it to the device or network address typed beside it.
    m_queue = new QComboBox(group);
    m_queue->setObjectName(QStringLiteral("cmbReceiptQueue"));
    // Item 0 carries empty data. savePrinter stores currentData as the queue, so choosing this
    // item saves no queue and leaves the typed device in charge.
    m_queue->addItem(QStringLiteral("设备或网络地址"), QString());
    for (const QString& queue : ReceiptQueues()) m_queue->addItem(queue, queue);
    m_queue->setToolTip(QStringLiteral("系统打印机（CUPS 打印队列）要设为原始(raw)队列"));
    m_device = MakeEdit(QStringLiteral("edtReceiptDevice"), group);
    m_device->setPlaceholderText(DefaultReceiptDevice());
    m_device->setToolTip(QStringLiteral("USB打印机 /dev/usb/lp0，并口打印机 /dev/lp0，网络打印机 tcp://地址:9100，"
                                        "也可以是一个文件"));
    // The device edit is usable only while item 0 is chosen. load() repeats this after setting the
    // index, because setCurrentIndex to an unchanged index emits no signal.
    connect(m_queue, &QComboBox::currentIndexChanged, this, [this](int index) { m_device->setEnabled(index == 0); });
    m_copies = new QSpinBox(group);
    m_copies->setObjectName(QStringLiteral("spnCopies"));
    // Copies range from 1 to 10000, so at least one receipt is printed whenever printing is on.
    m_copies->setRange(1, 10000);
    m_openDrawer = makeCheck(QStringLiteral("打开钱箱"), "chkOpenDrawer", group);
    m_openDrawer->setToolTip(QStringLiteral("收取现金时随小票打开接在小票打印机上的钱箱"));
    auto* save = MakeButton(QStringLiteral("保存"), QStringLiteral("btnSavePrinter"), group);
    connect(save, &QPushButton::clicked, this, &TFrmQTSZ::savePrinter);

    auto* grid = new QGridLayout(group);
    grid->addWidget(m_printReceipt, 0, 0, 1, 2);
    AddFieldRow(grid, 0, QStringLiteral("打印方式"), m_printMethod, 2);
    AddFieldRow(grid, 1, QStringLiteral("小票标题1"), m_title1);
    AddFieldRow(grid, 1, QStringLiteral("小票标题2"), m_title2, 2);
    AddFieldRow(grid, 2, QStringLiteral("小票脚注1"), m_footer1);
    AddFieldRow(grid, 2, QStringLiteral("小票脚注2"), m_footer2, 2);
    AddFieldRow(grid, 3, QStringLiteral("小票打印机"), m_queue);
    AddFieldRow(grid, 3, QStringLiteral("设备"), m_device, 2);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(BuddyLabel(QStringLiteral("小票同时打印"), m_copies, group));
    copiesRow->addWidget(m_copies);
    copiesRow->addWidget(new QLabel(QStringLiteral("份"), group));
    copiesRow->addSpacing(24);
    copiesRow->addWidget(m_openDrawer);
    copiesRow->addStretch();
    copiesRow->addWidget(save);
    grid->addLayout(copiesRow, 4, 0, 1, 4);
    new EnterChain({m_title1, m_title2, m_footer1, m_footer2, m_queue, m_device, m_copies, save}, group);
    return group;
}

QWidget* TFrmQTSZ::buildOperatorsGroup() {
    auto* group = new QGroupBox(QStringLiteral("管理员设置"), this);
    group->setObjectName(QStringLiteral("groupOperators"));
    m_operators = new DataGrid(group);
    m_operators->setObjectName(QStringLiteral("gridOperators"));
    m_operators->setAccessibleName(QStringLiteral("管理员设置"));
    m_operators->setColumns({GridColumn(QStringLiteral("id"), QStringLiteral("编号"), 80),
                             GridColumn(QStringLiteral("glymc"), QStringLiteral("用户名"), 140)});
    m_operators->setKeyField(QStringLiteral("id"));
    connect(m_operators, &DataGrid::activated, this, [this](int) { modifyOperator(); });
    auto* add = MakeButton(QStringLiteral("添加"), QStringLiteral("btnAddOperator"), group);
    auto* modify = MakeButton(QStringLiteral("修改"), QStringLiteral("btnModifyOperator"), group);
    auto* remove = MakeButton(QStringLiteral("删除"), QStringLiteral("btnDeleteOperator"), group);
    connect(add, &QPushButton::clicked, this, &TFrmQTSZ::addOperator);
    connect(modify, &QPushButton::clicked, this, &TFrmQTSZ::modifyOperator);
    connect(remove, &QPushButton::clicked, this, &TFrmQTSZ::deleteOperator);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(modify);
    buttons->addWidget(remove);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_operators, 1);
    layout->addLayout(buttons);
    return group;
}

void TFrmQTSZ::load() {
    // Each Load call writes how its read went into the Outcome member it is given. The returned
    // values are put into the controls even when the read failed.
    const ReminderSettings reminders = LoadReminderSettings(m_ctx.db, &m_remindersRead);
    m_birthdayOn->setChecked(reminders.birthdayOn);
    // The day count is applied only when the reminder is on. Otherwise the spin box keeps its
    // current value, which is 0 on the first load.
    if (reminders.birthdayOn) m_birthdayDays->setValue(reminders.birthdayDays);
    m_dailyWindow->setChecked(reminders.dailyWindow);

    const SaleOptions options = LoadSaleOptions(m_ctx.db, &m_saleOptionsRead);
    m_showPayment->setChecked(options.showPayment);
    m_carryRemainder->setChecked(options.carryRemainder);
    m_sellWithoutStock->setChecked(options.sellWithoutStock);
    m_changeAmount->setChecked(options.changeAmount);

    const SmsAccount sms = LoadSmsAccount(m_ctx.db, &m_smsRead);
    m_smsUser->setText(sms.user);
    m_smsPassword->setText(sms.password);
    m_smsCode->setText(sms.businessCode);
    m_smsGateway->setText(sms.gateway);
    // One message for the page, not one per group that failed.
    for (const Outcome* read : {&m_remindersRead, &m_saleOptionsRead, &m_smsRead})
        if (!ReportOutcome(m_ctx, *read)) break;

    // Operators come from the database too, but no Outcome is kept for them because the grid has
    // no save button.
    reloadOperators();

    // Printer settings live under the application directory, not in the database, and load() keeps
    // no read outcome for them.
    const PrinterSettings printer = LoadPrinterSettings(m_ctx.db.appDir());
    m_printReceipt->setChecked(printer.printReceipt);
    m_printMethod->setCurrentIndex(printer.method);
    m_title1->setText(printer.title1);
    m_title2->setText(printer.title2);
    m_footer1->setText(printer.footer1);
    m_footer2->setText(printer.footer2);
    m_device->setText(printer.device);
    // A queue that is gone from the system (or a print service that is not
    // running now) stays chosen, so saving the page does not drop it.
    if (!printer.queue.isEmpty() && m_queue->findData(printer.queue) < 0) m_queue->addItem(printer.queue, printer.queue);
    // findData returns -1 when nothing matches, and std::max turns that into item 0, the device
    // entry. For example, a saved queue "A" that is missing from ReceiptQueues() is appended just
    // above, so it is found at the last index.
    m_queue->setCurrentIndex(std::max(0, m_queue->findData(printer.queue)));
    m_device->setEnabled(m_queue->currentIndex() == 0);
    m_copies->setValue(printer.copies);
    m_openDrawer->setChecked(printer.openDrawer);
}

void TFrmQTSZ::saveReminders() {
    // Saving what could not be read would put the defaults over the stored settings.
    if (!ReportOutcome(m_ctx, m_remindersRead)) return;
    // The day count is saved even when the birthday reminder is unticked.
    const ReminderSettings s{m_birthdayOn->isChecked(), m_birthdayDays->value(), m_dailyWindow->isChecked()};
    if (ReportOutcome(m_ctx, SaveReminderSettings(m_ctx.db, s))) showSaved(m_ctx);
}

void TFrmQTSZ::saveSaleOptions() {
    // Same guard as saveReminders: stored options that could not be read are not overwritten.
    if (!ReportOutcome(m_ctx, m_saleOptionsRead)) return;
    const SaleOptions o{m_showPayment->isChecked(), m_carryRemainder->isChecked(),
                        m_sellWithoutStock->isChecked(), m_changeAmount->isChecked()};
    if (ReportOutcome(m_ctx, SaveSaleOptions(m_ctx.db, o))) showSaved(m_ctx);
}

void TFrmQTSZ::saveSmsAccount() {
    // If the account could not be read, this returns before the typed fields overwrite what is
    // stored.
    if (!ReportOutcome(m_ctx, m_smsRead)) return;
    const SmsAccount a{m_smsUser->text(), m_smsPassword->text(), m_smsCode->text(), m_smsGateway->text()};
    if (ReportOutcome(m_ctx, SaveSmsAccount(m_ctx.db, a))) showSaved(m_ctx);
}

// Has no read guard, unlike the database-backed saves, because load() records no Outcome for
// printer settings.
void TFrmQTSZ::savePrinter() {
    PrinterSettings s;
    s.printReceipt = m_printReceipt->isChecked();
    s.method = m_printMethod->currentIndex();
    s.title1 = m_title1->text();
    s.title2 = m_title2->text();
    s.footer1 = m_footer1->text();
    s.footer2 = m_footer2->text();
    s.copies = m_copies->value();
    // Surrounding spaces are trimmed from the device text before saving. The queue is empty when
    // item 0 is chosen.
    s.device = m_device->text().trimmed();
    s.queue = m_queue->currentData().toString();
    s.openDrawer = m_openDrawer->isChecked();
    if (ReportOutcome(m_ctx, SavePrinterSettings(m_ctx.db.appDir(), s))) showSaved(m_ctx);
}

void TFrmQTSZ::clearData() {
    // Dates are checked only for the ranges that are ticked. A failed check stops everything
    // before the confirmation is asked.
    if (m_clearSales->isChecked() && !ReportOutcome(m_ctx, CheckDates({m_salesFrom, m_salesTo}))) return;
    if (m_clearExchanges->isChecked() && !ReportOutcome(m_ctx, CheckDates({m_exchangesFrom, m_exchangesTo})))
        return;
    if (!m_ctx.prompter.question(QStringLiteral("是否确定要清除您选中的？"), QStringLiteral("提示"))) return;
    // Both date ranges are always copied, even for unticked clearings. The sales and exchanges
    // flags tell ClearData which ranges apply.
    ClearOptions o;
    o.sales = m_clearSales->isChecked();
    o.salesFrom = m_salesFrom->date();
    o.salesTo = m_salesTo->date();
    o.exchanges = m_clearExchanges->isChecked();
    o.exchangesFrom = m_exchangesFrom->date();
    o.exchangesTo = m_exchangesTo->date();
    o.points = m_clearPoints->isChecked();
    o.goods = m_clearGoods->isChecked();
    o.exchangeGoods = m_clearExchangeGoods->isChecked();
    // The result is reported but nothing on the page is reloaded, because no shown control holds
    // cleared data.
    ReportOutcome(m_ctx, ClearData(m_ctx.db, o));
}

void TFrmQTSZ::reloadOperators() {
    m_operators->setRows(LoadOperators(m_ctx.db));
}

// Saved is reset before the modal dialog runs, so only a save made inside this dialog (Saved == 1)
// reloads the grid.
void TFrmQTSZ::addOperator() {
    if (!CheckPermission(m_ctx, QStringLiteral("czysz"))) return;
    m_ctx.session.Saved = 0;
    TFrmGLYSZ dialog(m_ctx, this);
    dialog.exec();
    if (m_ctx.session.Saved == 1) reloadOperators();
}

// Also reached by activating a grid row. Without a current row nothing happens. The row's id is
// trimmed before the edit dialog gets it.
void TFrmQTSZ::modifyOperator() {
    if (!CheckPermission(m_ctx, QStringLiteral("czysz"))) return;
    const auto row = m_operators->currentRecord();
    if (!row) return;
    m_ctx.session.Saved = 0;
    TFrmGLYSZ dialog(m_ctx, row->text(QStringLiteral("id")).trimmed(), this);
    dialog.exec();
    if (m_ctx.session.Saved == 1) reloadOperators();
}

void TFrmQTSZ::deleteOperator() {
    if (!CheckPermission(m_ctx, QStringLiteral("czysz"))) return;
    const auto row = m_operators->currentRecord();
    if (!row) return;
    // The default administrator is recognised by its name column and refused before any
    // confirmation is asked.
    if (IsDefaultAdmin(row->text(QStringLiteral("glymc")))) {
        m_ctx.prompter.information(QStringLiteral("对不起，默认管理员不能删除！"), QStringLiteral("提示"));
        return;
    }
    const QString id = row->text(QStringLiteral("id")).trimmed();
    if (!m_ctx.prompter.question(QStringLiteral("你确信要删除吗？"), QStringLiteral("提示"))) return;
    ReportOutcome(m_ctx, DeleteOperator(m_ctx.db, id));
    // The grid is reloaded whether or not the delete succeeded, so it shows what the database now
    // holds.
    reloadOperators();
}
