#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The values the windows share for the whole run: who is logged in, what the
// last dialog stored and the results of the payment dialog. One instance
// lives as long as the program.
struct Session final {
    // The folder of Member.dat and printer.ini, with a trailing '/'.
    QString AppDir;

    // Login state.
    QString CurrentOperator;
    QString CurrentOperatorId;
    QHash<QString, QString> Permissions;  // key -> "1" or "0"
    QStringList PermissionKeys;
    bool LoggedIn = false;
    // The operator logged in with an empty password (the main window says
    // where to set one).
    bool EmptyPassword = false;

    // A dialog sets Saved to 1 when it stored something.
    int Saved = 0;

    // Members.
    QString LastMemberCardNo;
    QString EditedMemberLevel;

    // Consumption page.
    int ConsumptionSaved = 0;
    QString LastSaleId;  // the sale the entry stored last, shown selected on the page
    QString CurrentCardKind;
    double CurrentMemberPoints = 0;

    // Results of the payment dialog.
    bool PaymentOk = false;
    QString PaymentMethod;
    double PayCashPart = 0;
    double PayCardPart = 0;
    double PayCreditPart = 0;
    double PayVoucherPart = 0;
    // As the dialog showed them, for the receipt: the amount received as
    // typed ("100.00" stays "100.00") and the change as displayed.
    QString PaidAmount;
    QString ChangeAmount;

    // Gift exchange.
    double ExchangeBalance = 0;
    double ExchangeNewBalance = 0;

    // Reminder page.
    QString ReminderFilter;

    // What a report hands to its print layout (ReportFrom, ReportWhere,
    // ReportTitle, ReportSubtitle, ReportFooter, ReportColumns) is not kept
    // here: it belongs to the report tab that ran the query (ReportPrint in
    // reports/report_query.h), so a print never picks up another report's filter.

    // Backup ("0") or restore ("1").
    QString BackupMode;

    // An action guarded by a key is refused only when the operator's value for
    // it is exactly "0"; any other value, or a missing key, allows it.
    bool permitted(const QString& key) const { return Permissions.value(key) != QLatin1String("0"); }

    void resetPayment() {
        PaymentOk = false;
        PaymentMethod.clear();
        PayCashPart = PayCardPart = PayCreditPart = PayVoucherPart = 0;
        PaidAmount.clear();
        ChangeAmount.clear();
    }
};
