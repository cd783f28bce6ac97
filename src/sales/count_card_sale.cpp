/*
 * Checks and records the spending of count-card uses. check runs the validations in a fixed order
 * and fills the caller's SaleGoods only when all of them pass. CheckCountCardUse throws that goods
 * away, while RecordCountCardUse calls check again after opening its transaction. It then prices
 * the one line, takes the sale number and writes the sale, both card deductions, the reversal
 * record and the line, in that order. Any refusal or failed statement returns before tx.commit()
 * is reached, and saleId and line stay empty in the result.
 */
#include "sales/count_card_sale.h"

#include "core/data_module.h"
#include "core/formatting.h"
#include "sales/goods_pricing.h"
#include "sales/sale_number.h"

namespace {

// The checks, with the goods read for the line when they pass.
Outcome check(TDataModule5& db, const CountCardUse& use, SaleGoods* goods) {
    if (use.spid.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("请选择商品！"));
    if (use.uses < 1) return Outcome::invalid(QStringLiteral("消费次数必须是大于0的整数！"));
    const QString cardNo = use.cardNo.trimmed();
    // The left join lets a member without a hyczk row still be found, and only a kzt of 不可用
    // refuses the card.
    const SqlRows member = db.OpenSQL(
        QStringLiteral(
            "select a.klx,a.knje,b.kzt from hyxx a left join hyczk b on b.hykh=a.hykh where a.hykh=?"),
        {cardNo});
    if (!member.ok()) return Outcome::readError(member.error());
    if (member.isEmpty()) return Outcome::invalid(QStringLiteral("没有找到会员卡号为%1的会员！").arg(cardNo));
    const SqlRow m = member.first();
    if (m.text(QStringLiteral("klx")).trimmed() != QLatin1String("2"))
        return Outcome::invalid(QStringLiteral("该会员不是计次卡会员，请使用增加会员消费！"));
    if (m.text(QStringLiteral("kzt")).trimmed() == QStringLiteral("不可用"))
        return Outcome::invalid(QStringLiteral("该卡会员不可用，不能消费！"));
    // knje holds the uses left, compared as a number: with 3 left, 3 uses pass and leave 0, and 4
    // are refused.
    if (m.number(QStringLiteral("knje")) < double(use.uses))
        return Outcome::invalid(QStringLiteral("消费次数超出剩余次数！"));
    const SqlRows found =
        db.OpenSQL(QStringLiteral("select id,spmc,dj,sl,dzl from sp where id=?"), {use.spid.trimmed()});
    if (!found.ok()) return Outcome::readError(found.error());
    if (found.isEmpty())
        return Outcome::invalid(
            QStringLiteral("没有找到编号为%1的商品，请重新选择！").arg(use.spid.trimmed()));
    *goods = SaleGoodsFromRow(found.first());
    return Outcome::ok();
}

}  // namespace

Outcome CheckCountCardUse(TDataModule5& db, const CountCardUse& use) {
    SaleGoods goods;
    return check(db, use, &goods);
}

CountCardResult RecordCountCardUse(TDataModule5& db, const CountCardUse& use, const QString& operatorName,
                                   const QDateTime& now) {
    CountCardResult result;
    Transaction tx(db);
    // If the transaction cannot start, nothing has been checked or written, and the database's own
    // error is returned.
    if (!tx.active()) {
        result.outcome = Outcome::dbError(db.lastError());
        return result;
    }
    SaleGoods goods;
    result.outcome = check(db, use, &goods);
    if (!result.outcome) return result;
    // No member rate enters a count-card line: a member rate of 0 leaves the
    // goods' own lowest rate in force.
    SaleLine line;
    result.outcome = PriceLine(goods, use.uses, QStringLiteral("0"), &line);
    if (!result.outcome) return result;
    QString saleId;
    result.outcome = TakeSaleId(db, now.date(), &saleId);
    if (!result.outcome) return result;
    ConfirmSaleBy(tx, saleId, now);
    const QString cardNo = use.cardNo.trimmed();
    const double uses = double(use.uses);
    // The && chain stops at the first failing statement, so neither the later writes nor the
    // commit run. xfje and every deduction carry the number of uses, not money: 2 uses on a card
    // with knje 5 leave 3 and store -2 in xfbd.
    const bool written =
        db.RunSQL(QStringLiteral("insert into xfxx (id,hykh,xfje,xfrq,czy,fdid,bz) values (?,?,?,?,?,?,?)"),
                  {saleId, cardNo, uses, now, operatorName, FdidText(now), use.note.trimmed()}) &&
        db.RunSQL(QStringLiteral("update hyxx set knje=normalize_money(coalesce(knje,0)-?) where hykh=?"),
                  {uses, cardNo}) &&
        db.RunSQL(QStringLiteral("update hyczk set dqje=normalize_money(coalesce(dqje,0)-?) where hykh=?"),
                  {uses, cardNo}) &&
        // What the use took, so that deleting it gives back exactly that.
        db.RunSQL(QStringLiteral("insert into xfbd (xfid,hykh,klx,knje) values (?,?,'2',?)"),
                  {saleId, cardNo, -uses}) &&
        db.RunSQL(
            QStringLiteral("insert into xfsp (xfid,hykh,spid,dj,sl,hjje,dzl,zhje) values (?,?,?,?,?,?,?,?)"),
            {saleId, cardNo, line.spid, line.dj, line.sl, line.hjje, ParseNumber(line.dzl).value_or(0.0),
             line.zhje}) &&
        tx.commit();
    if (!written) {
        result.outcome = Outcome::dbError(db.lastError());
        return result;
    }
    // Filled only after the commit succeeded, so a caller can tell a written sale by a non-empty
    // saleId.
    result.saleId = saleId;
    result.line = line;
    return result;
}
