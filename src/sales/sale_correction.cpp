/*
 * Reads a stored sale for the modify dialog, turns it into a receipt for reprinting, and writes
 * back the two fields that may be corrected. LoadRecordedSale joins the sale with its member and
 * fetches its lines. ReprintReceipt copies that record into ReceiptData. CorrectSale checks the
 * date and the member's card inside a transaction before updating the note and date. Both the
 * loader and the correction tell a failed read apart from a missing sale through Outcome.
 */
#include "sales/sale_correction.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "sales/consumption_page.h"

namespace {

// The stored xfrq format. A stored value that does not parse with it is handled as a date alone.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString saleGone(const QString& id) {
    return QStringLiteral("没有找到流水单号为%1的消费！").arg(id);
}

// dzl is stored as a number and turned back into the text a SaleLine keeps. The quantity is
// truncated to whole pieces.
SaleLine lineFrom(const SqlRow& row) {
    SaleLine line;
    line.spid = row.text(QStringLiteral("spid")).trimmed();
    line.spmc = row.text(QStringLiteral("spmc")).trimmed();
    line.dj = row.number(QStringLiteral("dj"));
    line.sl = qint64(row.number(QStringLiteral("sl")));
    line.dzl = FormatNumber(row.number(QStringLiteral("dzl")));
    line.zhje = row.number(QStringLiteral("zhje"));
    line.hjje = row.number(QStringLiteral("hjje"));
    return line;
}

}  // namespace

std::optional<RecordedSale> LoadRecordedSale(TDataModule5& db, const QString& saleId, Outcome* outcome) {
    // The trimmed id is used for both queries and stored in the result.
    const QString id = saleId.trimmed();
    const SqlRows sale =
        db.OpenSQL(QStringLiteral("select x.hykh,x.xfje,x.xfrq,x.czy,x.bz,h.hyxm,h.hyjf,h.klx,h.knje from xfxx x"
                                  " left join hyxx h on h.hykh=x.hykh where x.id=?"),
                   {id});
    // Lines are read only after the sale read succeeded. failed is then the sale's error, or else
    // the lines' error, and a null string counts as success.
    const SqlRows lines = sale.ok() ? SaleLines(db, id) : SqlRows();
    const QString failed = !sale.ok() ? sale.error() : lines.error();
    // The outcome is optional. A read error takes precedence over a missing sale.
    if (outcome) {
        *outcome = !failed.isNull() ? Outcome::readError(failed)
                   : sale.isEmpty() ? Outcome::invalid(saleGone(id))
                                    : Outcome::ok();
    }
    if (!failed.isNull() || sale.isEmpty()) return std::nullopt;
    const SqlRow s = sale.first();
    RecordedSale r;
    r.id = id;
    r.hykh = s.text(QStringLiteral("hykh")).trimmed();
    r.hyxm = s.text(QStringLiteral("hyxm")).trimmed();
    r.hyjf = FormatNumber(s.number(QStringLiteral("hyjf")));
    r.klx = s.text(QStringLiteral("klx")).trimmed();
    r.knje = FormatNumber(s.number(QStringLiteral("knje")));
    r.xfje = s.number(QStringLiteral("xfje"));
    r.xfrq = s.text(QStringLiteral("xfrq")).trimmed();
    r.czy = s.text(QStringLiteral("czy")).trimmed();
    r.bz = s.text(QStringLiteral("bz"));
    // Lines keep the order in which SaleLines returns them.
    for (const SqlRow line : lines) r.lines.append(lineFrom(line));
    return r;
}

ReceiptData ReprintReceipt(const RecordedSale& sale) {
    ReceiptData data;
    data.saleId = sale.id;
    data.cardNo = sale.hykh;
    data.name = sale.hyxm;
    // Card kind 1 shows the card balance under its own caption. Any other kind shows points and
    // leaves figureCaption as ReceiptData sets it.
    if (sale.klx == QLatin1String("1")) {
        data.figureCaption = QStringLiteral("卡内余额：");
        data.memberFigure = sale.knje;
    } else {
        data.memberFigure = sale.hyjf;
    }
    data.lines = sale.lines;
    data.amountText = FormatNumber(sale.xfje);
    data.showsDiscount = false;
    data.operatorName = sale.czy;
    QDateTime moment = QDateTime::fromString(sale.xfrq, kDateTimeFormat);
    // A stored value with no time of day falls back to ParseDate's reading, printed at the start
    // of that day.
    if (!moment.isValid()) moment = ParseDate(sale.xfrq).startOfDay();
    data.printedAt = moment;
    return data;
}

Outcome CorrectSale(TDataModule5& db, const QString& saleId, const QString& note, const QDate& date,
                    const QDate& today) {
    if (!date.isValid())
        return Outcome::invalid(QStringLiteral("消费日期不是有效的日期，请按 2011-11-10 的格式输入！"));
    if (date > today) return Outcome::invalid(QStringLiteral("消费日期不能晚于今天！"));
    const QString id = saleId.trimmed();
    // Every early return below leaves without calling commit().
    Transaction tx(db);
    if (!tx.active()) return Outcome::dbError(db.lastError());
    // kzt comes from hyzkk when klx is 0 and from hyczk otherwise. Only the first matching row is
    // used.
    const SqlRows sale = db.OpenSQL(
        QStringLiteral("select x.xfrq,h.klx,"
                       " case when trim(h.klx)='0' then (select kzt from hyzkk where hykh=h.hykh limit 1)"
                       "  else (select kzt from hyczk where hykh=h.hykh limit 1) end as kzt"
                       " from xfxx x left join hyxx h on h.hykh=x.hykh where x.id=?"),
        {id});
    if (!sale.ok()) return Outcome::readError(sale.error());
    if (sale.isEmpty()) return Outcome::invalid(saleGone(id));
    const SqlRow s = sale.first();
    if (s.text(QStringLiteral("klx")).trimmed() == QLatin1String("2"))
        return Outcome::invalid(QStringLiteral("计次卡不能修改消费！"));
    if (s.text(QStringLiteral("kzt")).trimmed() == QStringLiteral("不可用"))
        return Outcome::invalid(QStringLiteral("该卡会员不可用，不能修改消费！"));
    QString xfrq = s.text(QStringLiteral("xfrq")).trimmed();
    // xfrq is rewritten only when the day changes. The new day keeps the stored hours, minutes and
    // seconds, and a stored value without a time becomes the bare date.
    if (ParseDate(xfrq) != date) {
        const QDateTime stored = QDateTime::fromString(xfrq, kDateTimeFormat);
        xfrq = stored.isValid() ? DateTimeText(QDateTime(date, stored.time())) : DateText(date);
    }
    // The commit result is checked as well, so a failed commit reports the database error instead
    // of success.
    if (!db.RunSQL(QStringLiteral("update xfxx set bz=?,xfrq=? where id=?"), {note.trimmed(), xfrq, id}) ||
        !tx.commit())
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
