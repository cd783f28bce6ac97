#include "sales/sale_number.h"

#include <QDateTime>

#include "core/data_module.h"
#include "core/formatting.h"

namespace {

constexpr int kFirstSerial = 10001;
constexpr int kLastSerial = 99999;
constexpr int kDateLength = 8;  // yyyymmdd
constexpr int kSerialLength = 5;

// Written digit by digit: the number is taken at every sale, and a format
// string would be parsed anew on each call.
QString dayPrefix(const QDate& day) {
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    const int digits[kDateLength] = {year / 1000 % 10, year / 100 % 10, year / 10 % 10, year % 10,
                                     month / 10,       month % 10,      dayOfMonth / 10, dayOfMonth % 10};
    QString text(kDateLength, Qt::Uninitialized);
    for (int i = 0; i < kDateLength; ++i) text[i] = QLatin1Char(char('0' + digits[i]));
    return text;
}

}  // namespace

QString NextSaleId(TDataModule5& db, const QDate& day) {
    const QString prefix = dayPrefix(day);
    // Every number of the day sorts between "yyyymmdd" and the next day's
    // "yyyymmdd", so the highest is one step down the id index instead of a
    // scan of every sale for the date text.
    const SqlRows rows = db.OpenSQL(QStringLiteral("select max(id) as idm from xfxx where id >= ? and id < ?"),
                                    {prefix, dayPrefix(day.addDays(1))});
    if (!rows.ok()) return {};
    // Read by position and parsed in place: no copies for a call made at
    // every sale.
    const QString stored = rows.scalar().toString();
    const QStringView highest = QStringView(stored).trimmed();
    if (highest.isEmpty()) return prefix + QString::number(kFirstSerial);
    bool isNumber = false;
    const int serial = highest.mid(kDateLength, kSerialLength).toInt(&isNumber);
    if (!isNumber || serial >= kLastSerial) return {};
    return prefix + QString::number(std::max(serial + 1, kFirstSerial));
}

Outcome TakeSaleId(TDataModule5& db, const QDate& day, QString* id) {
    *id = NextSaleId(db, day);
    if (!id->isEmpty()) return Outcome::ok();
    return db.lastError().isEmpty() ? Outcome::invalid(QStringLiteral("今天的流水单号已用完，不能再增加消费！"))
                                    : Outcome::readError(db.lastError());
}

void ConfirmSaleBy(Transaction& tx, const QString& saleId, const QDateTime& now) {
    tx.confirmBy(QStringLiteral("select 1 as saved from xfxx where id=? and fdid=?"), {saleId, FdidText(now)},
                 QStringLiteral("会员消费记录中的流水单号 %1").arg(saleId));
}
