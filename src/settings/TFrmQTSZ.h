/*
 * Keeps every control of the 其他设置 page as a member, so that load() and the public save methods can
 * reach the widgets the private build methods create. The three Outcome members carry load()'s
 * read results into the matching save guards. Printer settings and operators have no Outcome
 * because they are not saved back through a read guard.
 */
#pragma once

#include "core/outcome.h"
#include "widgets/Tmain.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class DateField;
class QLineEdit;
class QSpinBox;
class QWidget;

// 其他设置: reminders, the sale options, the SMS account, the receipt, the
// clearing of data and the operators.
class TFrmQTSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmQTSZ(AppContext& ctx, QWidget* parent);

    // Reads storage into the controls again and discards unsaved edits. The birthday day count is
    // an exception: it is left as it is when the stored reminder is off.
    void load();
    void saveReminders();
    void saveSaleOptions();
    void saveSmsAccount();
    void savePrinter();
    void clearData();
    void addOperator();
    void modifyOperator();
    void deleteOperator();

private:
    QWidget* buildRemindersTab();
    QWidget* buildSaleOptionsTab();
    QWidget* buildSmsTab();
    QWidget* buildClearTab();
    QWidget* buildPrinterGroup();
    QWidget* buildOperatorsGroup();
    void reloadOperators();

    // 提醒设置
    QCheckBox* m_birthdayOn;
    QSpinBox* m_birthdayDays;
    QCheckBox* m_dailyWindow;
    // 会员消费设置
    QCheckBox* m_showPayment;
    QCheckBox* m_carryRemainder;
    QCheckBox* m_sellWithoutStock;
    QCheckBox* m_changeAmount;
    // 短信账户设置
    QLineEdit* m_smsUser;
    QLineEdit* m_smsPassword;
    QLineEdit* m_smsCode;
    QLineEdit* m_smsGateway;
    // 清除数据库设置
    QCheckBox* m_clearSales;
    DateField* m_salesFrom;
    DateField* m_salesTo;
    QCheckBox* m_clearExchanges;
    DateField* m_exchangesFrom;
    DateField* m_exchangesTo;
    QCheckBox* m_clearPoints;
    QCheckBox* m_clearGoods;
    QCheckBox* m_clearExchangeGoods;
    // 小票打印设置
    QCheckBox* m_printReceipt;
    QComboBox* m_printMethod;
    QLineEdit* m_title1;
    QLineEdit* m_title2;
    QLineEdit* m_footer1;
    QLineEdit* m_footer2;
    QComboBox* m_queue;
    QLineEdit* m_device;
    QSpinBox* m_copies;
    QCheckBox* m_openDrawer;
    // 管理员设置
    DataGrid* m_operators;
    // How the last load went, per group that is saved back.
    Outcome m_remindersRead = Outcome::ok();
    Outcome m_saleOptionsRead = Outcome::ok();
    Outcome m_smsRead = Outcome::ok();
};
