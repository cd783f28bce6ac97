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
    // scan of every sale for the date text. The day's record of numbers
    // handed out counts too: a deleted sale's number is never given again.
    const SqlRows rows = db.OpenSQL(QStringLiteral("select (select max(id) from xfxx where id >= ? and id < ?) as idm,"
                                                   " (select max(xh) from lsdh where rq = ?) as xh"),
                                    {prefix, dayPrefix(day.addDays(1)), prefix});
    if (!rows.ok()) return {};
    const SqlRow row = rows.first();
    int serial = row.isNull(QStringLiteral("xh")) ? 0 : int(row.integer(QStringLiteral("xh")));
    // Read by position and parsed in place: no copies for a call made at
    // every sale.
    const QString stored = row.text(QStringLiteral("idm"));
    const QStringView highest = QStringView(stored).trimmed();
    if (!highest.isEmpty()) {
        bool isNumber = false;
        const int sold = highest.mid(kDateLength, kSerialLength).toInt(&isNumber);
        if (!isNumber) return {};
        serial = std::max(serial, sold);
    }
    if (serial >= kLastSerial) return {};
    return prefix + QString::number(std::max(serial + 1, kFirstSerial));
}

Outcome TakeSaleId(TDataModule5& db, const QDate& day, QString* id) {
    *id = NextSaleId(db, day);
    if (id->isEmpty())
        return db.lastError().isEmpty() ? Outcome::invalid(QStringLiteral("今天的流水单号已用完，不能再增加消费！"))
                                        : Outcome::readError(db.lastError());
    if (!db.RunSQL(QStringLiteral("insert into lsdh (rq,xh) values (?,?) on conflict (rq) do update set xh=excluded.xh"),
                   {id->left(kDateLength), id->mid(kDateLength).toInt()})) {
        id->clear();
        return Outcome::dbError(db.lastError());
    }
    return Outcome::ok();
}

void ConfirmSaleBy(Transaction& tx, const QString& saleId, const QDateTime& now) {
    tx.confirmBy(QStringLiteral("select 1 as saved from xfxx where id=? and fdid=?"), {saleId, FdidText(now)},
                 QStringLiteral("会员消费记录中的流水单号 %1").arg(saleId));
}
