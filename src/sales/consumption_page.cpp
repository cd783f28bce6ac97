/*
 * Reads members for the consumption page by card number, name or phone, pages the member list,
 * reads a member's sales and their lines, and saves a member's notes. findMember maps the one wide
 * member query into a ConsumptionMember, with trimmed text and numbers kept as text.
 * SaleEntryMember::from turns that into the captions and figures the sale entry shows, chosen by
 * the card kind klx. IsCardNumberText and LooksLikePhoneNumber only classify typed text and read
 * nothing.
 */
#include "sales/consumption_page.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/data_module.h"
#include "core/formatting.h"
#include "reports/report_pages.h"

namespace {

// The member with the state of the card, the level's price factor and the
// number of sales in one read; never the photo. The card row is looked up in
// the table of the member's card kind only.
const QString kMemberSelect = QStringLiteral(
    "select h.hykh,h.hyxm,h.klx,h.klxmc,h.kmc,h.hyjf,h.hyje,h.knje,"
    " trim(coalesce(h.yddh,''))||'  '||trim(coalesce(h.gddh,'')) as phones,"
    " h.lxdz,h.dwzy,h.zjlx,h.zjhm,h.dzyj,h.qtxx,h.bzxx,"
    " case when trim(h.klx)='0' then (select kzt from hyzkk where hykh=h.hykh limit 1)"
    "  else (select kzt from hyczk where hykh=h.hykh limit 1) end as kzt,"
    " (select zkl from zkk where kmc=h.kmc limit 1) as zkl,"
    " (select count(*) from xfxx where hykh=h.hykh) as salecount"
    " from hyxx h where ");

// The members as the browse list shows them.
const QString kBrowsePhones = QStringLiteral("trim(coalesce(yddh,''))||'  '||trim(coalesce(gddh,''))");
// The combined phones are aliased yddh, so the list's yddh column shows both numbers, while
// sorting on it uses the expression itself.
const QString kBrowseColumns = QStringLiteral("hykh,hyxm,klxmc,kmc,%1 as yddh").arg(kBrowsePhones);
const QString kBrowseSelect = QStringLiteral("select %1 from hyxx").arg(kBrowseColumns);

// Drops spaces and hyphens only, e.g. " 010-1234 567" gives "0101234567".
QString PhoneDigits(const QString& text) {
    QString digits = text.trimmed();
    digits.remove(QLatin1Char(' '));
    digits.remove(QLatin1Char('-'));
    return digits;
}

// NULL gives empty text, not "0", so a member level without a factor leaves zkl empty.
QString numberText(const SqlRow& row, const QString& column) {
    return row.isNull(column) ? QString() : FormatNumber(row.number(column));
}

std::optional<ConsumptionMember> findMember(TDataModule5& db, const QString& condition, const QString& value,
                                            QString* error) {
    // kMemberSelect ends in where, so condition must supply the single ? bound to value. Only the
    // first row is used. A failed read also gives nullopt, with the message in *error, which is
    // cleared on success.
    const SqlRows rows = db.OpenSQL(kMemberSelect + condition, {value});
    if (error) *error = rows.ok() ? QString() : rows.error();
    if (rows.isEmpty()) return std::nullopt;
    const SqlRow r = rows.first();
    ConsumptionMember m;
    m.hykh = r.text(QStringLiteral("hykh")).trimmed();
    m.hyxm = r.text(QStringLiteral("hyxm")).trimmed();
    m.klx = r.text(QStringLiteral("klx")).trimmed();
    m.klxmc = r.text(QStringLiteral("klxmc")).trimmed();
    m.kmc = r.text(QStringLiteral("kmc")).trimmed();
    m.hyjf = numberText(r, QStringLiteral("hyjf"));
    m.hyje = numberText(r, QStringLiteral("hyje"));
    m.knje = numberText(r, QStringLiteral("knje"));
    m.phones = r.text(QStringLiteral("phones"));
    m.lxdz = r.text(QStringLiteral("lxdz"));
    m.dwzy = r.text(QStringLiteral("dwzy"));
    m.zjlx = r.text(QStringLiteral("zjlx"));
    m.zjhm = r.text(QStringLiteral("zjhm"));
    m.dzyj = r.text(QStringLiteral("dzyj"));
    m.qtxx = r.text(QStringLiteral("qtxx"));
    m.bzxx = r.text(QStringLiteral("bzxx"));
    m.kzt = r.text(QStringLiteral("kzt")).trimmed();
    m.zkl = numberText(r, QStringLiteral("zkl"));
    m.saleCount = int(r.integer(QStringLiteral("salecount")));
    return m;
}

}  // namespace

// Kind 1 is money, kind 2 a count, and any other kind points.
QString ConsumptionMember::balanceCaption() const {
    if (klx == QLatin1String("1")) return QStringLiteral("卡内金额：");
    if (klx == QLatin1String("2")) return QStringLiteral("卡内次数：");
    return QStringLiteral("卡内积分：");
}

// hyjf for kind 0; every other kind, unknown ones included, gives knje.
QString ConsumptionMember::balance() const { return klx == QLatin1String("0") ? hyjf : knje; }

SaleEntryMember SaleEntryMember::from(const ConsumptionMember& m) {
    SaleEntryMember e;
    e.hykh = m.hykh;
    e.hyxm = m.hyxm;
    e.hyje = m.hyje;
    e.cardKind = m.klx;
    e.rate = m.zkl;
    // e.g. zkl "8.5" gives "8.5折"; an empty zkl gives an empty factor.
    const QString factor = m.zkl.isEmpty() ? QString() : m.zkl + QStringLiteral("折");
    if (m.klx == QLatin1String("1")) {
        // Only kind 1 puts the factor into the level and fills levelName; kind 2 shows no factor,
        // and other kinds show it as the second figure.
        e.level = m.kmc + factor;
        e.firstCaption = QStringLiteral("卡内余额：");
        e.firstFigure = m.knje;
        e.secondCaption = QStringLiteral("消费次数：");
        e.secondFigure = QString::number(m.saleCount);
        e.levelName = m.kmc;
    } else if (m.klx == QLatin1String("2")) {
        e.level = m.kmc;
        e.firstCaption = QStringLiteral("剩余次数：");
        e.firstFigure = m.knje;
        e.secondCaption = QStringLiteral("消费次数：");
        e.secondFigure = QString::number(m.saleCount);
    } else {
        e.level = m.kmc;
        e.firstCaption = QStringLiteral("会员积分：");
        e.firstFigure = m.hyjf + QStringLiteral("分");
        e.secondCaption = QStringLiteral("会员折扣：");
        e.secondFigure = factor;
    }
    return e;
}

bool IsCardNumberText(const QString& text) {
    // The whole trimmed text must be digits with an optional sign: " 0012 " and "-5" pass, "12a"
    // and "" do not.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text.trimmed()).hasMatch();
}

std::optional<ConsumptionMember> FindMemberByCard(TDataModule5& db, const QString& hykh, QString* error) {
    return findMember(db, QStringLiteral("h.hykh=?"), hykh.trimmed(), error);
}

bool LooksLikePhoneNumber(const QString& text) {
    // A digit at both ends, with digits, spaces or hyphens between, and 7 to 15 digits in all:
    // "010-1234567" (10 digits) passes, "12-34" fails. A plain run of 7 to 15 digits passes too.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9][0-9 -]*[0-9]$"));
    const QString trimmed = text.trimmed();
    if (!phone.match(trimmed).hasMatch()) return false;
    const qsizetype digits = std::count_if(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isDigit(); });
    return digits >= 7 && digits <= 15;
}

PagedRows BrowseMemberPages(TDataModule5& db, int pageRows) {
    SortableList list;
    list.columns = kBrowseColumns;
    list.from = QStringLiteral("hyxx");
    list.key = QStringList{QStringLiteral("hykh"), QStringLiteral("id")};
    for (const char* column : {"hykh", "hyxm", "klxmc", "kmc"})
        list.sortable.insert(QLatin1String(column), {QLatin1String(column), SortKind::Text});
    // The other sortable columns sort by their own name; yddh sorts by the combined phone
    // expression.
    list.sortable.insert(QStringLiteral("yddh"), {kBrowsePhones, SortKind::Text});
    return ReadSortableList(db, list, pageRows);
}

SqlRows MembersNamed(TDataModule5& db, const QString& hyxm) {
    // Exact match on the trimmed name, so several members may come back, ordered by card.
    return db.OpenSQL(kBrowseSelect + QStringLiteral(" where hyxm=? order by hykh"), {hyxm.trimmed()});
}

SqlRows MembersWithPhone(TDataModule5& db, const QString& phone) {
    // Both sides are compared as digits only, so "010 1234567" typed finds "010-1234567" stored.
    const auto withNumberIn = [&db, digits = PhoneDigits(phone)](const char* column) {
        const QString stored =
            QStringLiteral("replace(replace(coalesce(%1,''),' ',''),'-','')").arg(QLatin1String(column));
        return db.OpenSQL(kBrowseSelect + QStringLiteral(" where %1=? order by hykh").arg(stored), {digits});
    };
    SqlRows mobile = withNumberIn("yddh");
    // The landline is searched only when the mobile read succeeded and found nobody; a failed
    // mobile read is returned as it is.
    if (!mobile.ok() || !mobile.isEmpty()) return mobile;
    return withNumberIn("gddh");
}

SqlRows MemberSales(TDataModule5& db, const QString& hykh) {
    // Every sale of the card, in id order.
    return db.OpenSQL(
        QStringLiteral("select id,hykh,xfrq,xfje,sdjf,bz,czy,xj,czk,xyk,djq from xfxx where hykh=? order by id"),
        {hykh.trimmed()});
}

SqlRows SaleLines(TDataModule5& db, const QString& saleId) {
    // A left join: a sold line stays in the sale (and its sums) after its
    // goods were taken out of the catalogue.
    return db.OpenSQL(QStringLiteral("select a.spid,b.spmc,a.dj,a.dzl,a.zhje,a.sl,a.hjje from xfsp a"
                                     " left join sp b on b.id=a.spid where a.xfid=?"),
                      {saleId.trimmed()});
}

Outcome SaveMemberNotes(TDataModule5& db, const QString& hykh, const QString& notes) {
    // An empty card is refused before any database work, and the notes are stored trimmed.
    if (hykh.trimmed().isEmpty()) return Outcome::invalid(QStringLiteral("不能保存备注，请选择会员"));
    if (!db.RunSQL(QStringLiteral("update hyxx set bzxx=? where hykh=?"), {notes.trimmed(), hykh.trimmed()}))
        return Outcome::dbError(db.lastError());
    return Outcome::ok();
}
