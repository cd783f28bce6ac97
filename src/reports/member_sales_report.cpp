#include "reports/member_sales_report.h"

#include "core/formatting.h"
#include "reports/report_pages.h"

namespace {

const QString kSalesPeriod = QStringLiteral("消费时间：");

// An index named to SQLite; the server has no such hint and plans on its own.
QString indexHint(const ReportFilters& f, const QString& index) {
    return f.engine == DatabaseEngine::SQLite ? QStringLiteral(" indexed by ") + index : QString();
}

// The member columns of a sales listing come from an index that holds them
// (hyxx_hykh_cover): a month lists tens of thousands of sales, and reading
// each member's whole row for them cost more than the sales themselves.
// SQLite prefers the plain unique index on the card number, hence the name.
QString memberColumns(const ReportFilters& f) { return indexHint(f, QStringLiteral("hyxx_hykh_cover")); }

// The members' per-day sums answer a listing's footer without a card number
// (one member's sales are few and found by their index). They keep a missing
// card kind or operator as '', so an empty choice (no such entry exists) is
// left to the listing itself.
bool daySumsAnswer(const ReportFilters& f) {
    return f.cardNo.trimmed().isEmpty() && !f.cardType.isEmpty() && !f.operatorName.isEmpty();
}

ReportConditions memberSumsConditions(const ReportFilters& f) {
    ReportConditions c;
    c.addChoice(QStringLiteral("t.klxmc"), f.cardType, kAllCardTypes);
    c.addChoice(QStringLiteral("t.czy"), f.operatorName, kAllOperators);
    return c;
}

// The figures of a sale: numbers.
const QStringList kSalesFigures = {QStringLiteral("xfje"), QStringLiteral("sdjf"), QStringLiteral("xj"),
                                   QStringLiteral("czk"),  QStringLiteral("xyk"),  QStringLiteral("djq")};

// The figures of a sale line.
const QStringList kLineFigures = {QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("dzl"),
                                  QStringLiteral("zhje"), QStringLiteral("hjje")};

// Half a year and more.
constexpr int kLongPeriodDays = 180;

}  // namespace

QString CardTypePeriodSubtitle(const QString& label, const QString& cardType, const QString& periodLabel,
                               const QDate& start, const QDate& end) {
    return label + cardType + QStringLiteral("  ") + periodLabel + DateText(start) + QStringLiteral("至") +
           DateText(end);
}

ReportRun MemberSalesSummary(const ReportFilters& f) {
    ReportConditions c;
    c.addChoice(QStringLiteral("a.klxmc"), f.cardType, kAllCardTypes);
    c.addChoice(QStringLiteral("b.czy"), f.operatorName, kAllOperators);
    // The sale's own card number: the same rows as the member's, found by the sales index.
    c.addText(QStringLiteral("b.hykh"), f.cardNo);
    c.addPeriod(QStringLiteral("b.xfrq"), f.start, f.end);

    const QString columns = QStringLiteral(
        "a.hykh, a.hyxm, a.klxmc, a.kmc, b.id, b.xfrq, b.xfje, b.sdjf, b.xj, b.czk, b.xyk, b.djq, b.czy, b.bz");
    const QString from = QStringLiteral(" from hyxx a") + memberColumns(f) + QStringLiteral(", xfxx b where a.hykh=b.hykh and ");
    ReportRun run;
    run.sql = QStringLiteral("select ") + columns + from + c.text();
    run.params = c.params();
    ReportConditions joined = c;
    joined.add(QStringLiteral("a.hykh=b.hykh"));
    ReportPages pages = KeysetPages(columns, QStringLiteral("hyxx a") + memberColumns(f) + QStringLiteral(", xfxx b"),
                                    joined, {QStringLiteral("b.xfrq"), QStringLiteral("b.id")});
    pages.sortable = SortableColumns(columns, kSalesFigures);
    pages.rowTable = QStringLiteral("b");
    if (daySumsAnswer(f)) {
        // The footer from the members' per-day sales sums (per card kind and
        // operator): a year is about a thousand rows there instead of its
        // sales each joined to its member.
        UseDaySumsTotals(pages, QStringLiteral("hyxfrhz t"), kSalesFigures, f.start, f.end, memberSumsConditions(f));
    }
    run.pages = std::move(pages);
    ReportPrint& p = run.print;
    p.ReportFrom = QStringLiteral("hyxx a") + memberColumns(f) + QStringLiteral(", xfxx b");
    p.ReportWhere = c.text() + QStringLiteral(" and a.hykh=b.hykh");
    p.params = c.params();
    p.ReportTitle = QStringLiteral("会员消费汇总表");
    p.ReportSubtitle =
        CardTypePeriodSubtitle(QStringLiteral("会员卡类型："), f.cardType, kSalesPeriod, f.start, f.end);
    p.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("a.hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("a.hyxm")},
                       {QStringLiteral("消费日期"), QStringLiteral("b.xfrq")},
                       {QStringLiteral("消费金额次数"), QStringLiteral("b.xfje")},
                       {QStringLiteral("会员卡类型"), QStringLiteral("a.klxmc")},
                       {QStringLiteral("现金"), QStringLiteral("b.xj")},
                       {QStringLiteral("储值卡"), QStringLiteral("b.czk")},
                       {QStringLiteral("信用卡"), QStringLiteral("b.xyk")},
                       {QStringLiteral("代金券"), QStringLiteral("b.djq")},
                       {QStringLiteral("会员卡级别"), QStringLiteral("a.kmc")},
                       {QStringLiteral("所得积分"), QStringLiteral("b.sdjf")},
                       {QStringLiteral("操作员"), QStringLiteral("b.czy")},
                       {QStringLiteral("备注"), QStringLiteral("b.bz")}};
    p.printed = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("消费日期"),
                 QStringLiteral("消费金额次数"), QStringLiteral("会员卡类型")};
    return run;
}

SaleGoodsQuery SaleGoods(const QString& saleId) {
    return {QStringLiteral("select a.xfid, b.spmc, a.dj, a.sl, a.dzl, a.zhje, a.hjje from xfsp a, sp b"
                           " where a.spid=b.id and a.xfid=?"),
            {saleId}};
}

ReportRun MemberSalesLines(const ReportFilters& f) {
    ReportConditions c;
    c.addChoice(QStringLiteral("hyxx.klxmc"), f.cardType, kAllCardTypes);
    c.addChoice(QStringLiteral("xfxx.czy"), f.operatorName, kAllOperators);
    c.addChoice(QStringLiteral("lb.lbmc"), f.category, kAllCategories);
    c.addText(QStringLiteral("hyxx.hykh"), f.cardNo);
    c.addText(QStringLiteral("sp.spmc"), f.goodsName);
    c.addPeriod(QStringLiteral("xfxx.xfrq"), f.start, f.end);

    const QString from = QStringLiteral("xfsp LEFT JOIN sp ON xfsp.spid = sp.id INNER JOIN hyxx") + memberColumns(f) +
                         QStringLiteral(" ON xfsp.hykh = hyxx.hykh INNER JOIN xfxx ON xfsp.xfid = xfxx.id"
                                        " LEFT JOIN lb ON sp.lbid = lb.id");
    ReportRun run = PagedListingRun(
        QStringLiteral("xfxx.xfrq, hyxx.hykh, hyxx.hyxm, hyxx.klxmc, hyxx.yddh, xfsp.spid, sp.spmc,"
                       " lb.lbmc, sp.dw, xfsp.dj, xfsp.sl, xfsp.dzl, xfsp.zhje, xfsp.hjje, xfxx.czy"),
        from, c, SaleKey(), kLineFigures);
    if (daySumsAnswer(f)) {
        // The footer from the per-day sums of members' lines (per card kind,
        // operator and goods item): a year is about a hundred thousand rows
        // there instead of half a million lines joined to four tables.
        ReportConditions sums = memberSumsConditions(f);
        sums.addChoice(QStringLiteral("lb.lbmc"), f.category, kAllCategories);
        sums.addText(QStringLiteral("sp.spmc"), f.goodsName);
        UseDaySumsTotals(*run.pages, DaySumsWithGoods(QStringLiteral("hyxfmxrhz")),
                         {QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zhje"), QStringLiteral("hjje")},
                         f.start, f.end, sums);
    }
    ReportPrint& p = run.print;
    p.ReportTitle = QStringLiteral("会员消费明细");
    p.ReportSubtitle =
        CardTypePeriodSubtitle(QStringLiteral("会员卡类型："), f.cardType, kSalesPeriod, f.start, f.end);
    p.ReportColumns = {{QStringLiteral("消费日期"), QStringLiteral("xfxx.xfrq")},
                       {QStringLiteral("会员卡号"), QStringLiteral("hyxx.hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("hyxx.hyxm")},
                       {QStringLiteral("会员卡类型"), QStringLiteral("hyxx.klxmc")},
                       {QStringLiteral("商品名称"), QStringLiteral("sp.spmc")},
                       {QStringLiteral("商品数量"), QStringLiteral("xfsp.sl")},
                       {QStringLiteral("联系电话"), QStringLiteral("hyxx.yddh")},
                       {QStringLiteral("商品编码"), QStringLiteral("xfsp.spid")},
                       {QStringLiteral("所属类别"), QStringLiteral("lb.lbmc")},
                       {QStringLiteral("单位"), QStringLiteral("sp.dw")},
                       {QStringLiteral("单价"), QStringLiteral("xfsp.dj")},
                       {QStringLiteral("折扣率"), QStringLiteral("xfsp.dzl")},
                       {QStringLiteral("折合单价"), QStringLiteral("xfsp.zhje")},
                       {QStringLiteral("合计金额"), QStringLiteral("xfsp.hjje")},
                       {QStringLiteral("操作员"), QStringLiteral("xfxx.czy")}};
    p.printed = {QStringLiteral("消费日期"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
                 QStringLiteral("会员卡类型"), QStringLiteral("商品名称"), QStringLiteral("商品数量")};
    return run;
}

ReportRun MemberSalesRanking(const ReportFilters& f) {
    // The sales are summed per member first and only the members found are
    // joined: a year holds hundreds of thousands of sales.
    ReportConditions inner;
    inner.addText(QStringLiteral("hykh"), f.cardNo);
    inner.addPeriod(QStringLiteral("xfrq"), f.start, f.end);
    ReportConditions outer;
    outer.addChoice(QStringLiteral("hyxx.klxmc"), f.cardType, kAllCardTypes);

    // Over a long period most sales are in it: reading the index of every
    // sale in card order, amounts included, costs less than sorting the
    // period's sales by card. For a month the range on the date index is
    // cheaper.
    const QString sales = f.start.daysTo(f.end) >= kLongPeriodDays
                              ? QStringLiteral("xfxx") + indexHint(f, QStringLiteral("xfxx_hykh_cover"))
                              : QStringLiteral("xfxx");
    const QString from =
        QStringLiteral("(select hykh, sum(xfje) as zxfje, count(*) as zs, sum(xj) as zxj, sum(czk) as zczk,"
                       " sum(xyk) as zxyk, sum(djq) as zdjq from %1 where %2 group by hykh) t"
                       " INNER JOIN hyxx ON t.hykh = hyxx.hykh")
            .arg(sales, inner.text());
    ReportRun run;
    run.sql = QStringLiteral("SELECT t.hykh, hyxx.hyxm, hyxx.yddh, hyxx.jrrq, hyxx.klxmc, hyxx.kmc, hyxx.hyjf,"
                             " t.zxfje, t.zs, t.zxj, t.zczk, t.zxyk, t.zdjq FROM ") +
              from + QStringLiteral(" where ") + outer.text();
    run.params = inner.params() + outer.params();
    ReportPrint& p = run.print;
    p.ReportFrom = from;
    p.ReportWhere = outer.text();
    p.params = run.params;
    p.ReportTitle = QStringLiteral("会员消费排行");
    p.ReportSubtitle =
        CardTypePeriodSubtitle(QStringLiteral("会员卡类型："), f.cardType, kSalesPeriod, f.start, f.end);
    p.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("t.hykh")},
                       {QStringLiteral("会员姓名"), QStringLiteral("hyxx.hyxm")},
                       {QStringLiteral("联系电话"), QStringLiteral("hyxx.yddh")},
                       {QStringLiteral("加入日期"), QStringLiteral("hyxx.jrrq")},
                       {QStringLiteral("会员卡类型"), QStringLiteral("hyxx.klxmc")},
                       {QStringLiteral("会员卡级别"), QStringLiteral("hyxx.kmc")},
                       {QStringLiteral("会员积分"), QStringLiteral("hyxx.hyjf")},
                       {QStringLiteral("消费次数"), QStringLiteral("t.zs")},
                       {QStringLiteral("消费金额次数"), QStringLiteral("t.zxfje")},
                       {QStringLiteral("现金"), QStringLiteral("t.zxj")},
                       {QStringLiteral("储值卡"), QStringLiteral("t.zczk")},
                       {QStringLiteral("信用卡"), QStringLiteral("t.zxyk")},
                       {QStringLiteral("代金券"), QStringLiteral("t.zdjq")}};
    p.printed = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("联系电话"),
                 QStringLiteral("加入日期"), QStringLiteral("会员卡类型"), QStringLiteral("会员卡级别")};
    return run;
}

ReportRun MemberLatestSales(const QString& cardNo, int days, const QDate& today) {
    // Sales strictly before the start of this day count; with 0 days that is
    // tomorrow, so today's sales count too.
    const QString cutOff = DateText(today.addDays(1 - days));
    ReportConditions c;
    c.addText(QStringLiteral("m.hykh"), cardNo);
    // Each member's latest sale is looked up by card and date, so one card
    // costs one look-up instead of a pass over every sale.
    const QString from = QStringLiteral(
        "(select hyxx.*, (select max(xfrq) from xfxx where xfxx.hykh=hyxx.hykh and xfxx.xfrq<?) as midxfrq"
        " from hyxx) m");

    ReportRun run;
    run.sql = QStringLiteral("SELECT m.hykh, m.jrrq, m.hyxm, m.klxmc, m.kmc, m.midxfrq, m.zjlx, m.zjhm, m.hyjf,"
                             " m.hyje, m.knje, m.yddh, m.csrq, m.dwzy, m.dzyj FROM ") +
              from + QStringLiteral(" where ") + c.text();
    run.params = QVariantList{cutOff} + c.params();
    ReportPrint& p = run.print;
    p.ReportFrom = from;
    p.ReportWhere = c.text();
    p.params = run.params;
    p.ReportTitle = QStringLiteral("会员最近消费");
    p.ReportSubtitle = QStringLiteral("最后消费日期超过%1天的会员").arg(days);
    p.ReportColumns = {{QStringLiteral("会员卡号"), QStringLiteral("m.hykh")},
                       {QStringLiteral("加入日期"), QStringLiteral("m.jrrq")},
                       {QStringLiteral("会员姓名"), QStringLiteral("m.hyxm")},
                       {QStringLiteral("会员卡类型"), QStringLiteral("m.klxmc")},
                       {QStringLiteral("会员卡级别"), QStringLiteral("m.kmc")},
                       {QStringLiteral("最后消费时间"), QStringLiteral("m.midxfrq")},
                       {QStringLiteral("证件类型"), QStringLiteral("m.zjlx")},
                       {QStringLiteral("证件号码"), QStringLiteral("m.zjhm")},
                       {QStringLiteral("会员积分"), QStringLiteral("m.hyjf")},
                       {QStringLiteral("累计消费"), QStringLiteral("m.hyje")},
                       {QStringLiteral("联系电话"), QStringLiteral("m.yddh")},
                       {QStringLiteral("出生日期"), QStringLiteral("m.csrq")},
                       {QStringLiteral("单位职业"), QStringLiteral("m.dwzy")},
                       {QStringLiteral("电子邮件"), QStringLiteral("m.dzyj")}};
    p.printed = {QStringLiteral("会员卡号"), QStringLiteral("加入日期"), QStringLiteral("会员姓名"),
                 QStringLiteral("会员卡类型"), QStringLiteral("会员卡级别"), QStringLiteral("最后消费时间")};
    return run;
}
