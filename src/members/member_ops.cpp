#include "members/member_ops.h"

#include <QRegularExpression>

#include "core/data_module.h"
#include "core/formatting.h"
#include "reports/report_pages.h"

namespace {

// Every column of hyxx but the photo: lists never show it, and a page of
// members with pictures would otherwise carry every picture along.
const QString kMemberColumns = QStringLiteral(
    "id,hykh,hyxm,xmjm,xb,csrq,dwzy,yddh,gddh,dzyj,zjlx,zjhm,lxdz,qtxx,klx,klxmc,kmc,hyjf,hyje,knje,syje,"
    "zxzt,bzxx,bz,jrrq,idkh,gly,fdid,fid");

bool IsWholeNumber(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text).hasMatch();
}

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The prefix as a LIKE pattern with '\' as escape character.
QString LikePattern(const QString& prefix) {
    QString pattern;
    pattern.reserve(prefix.size() + 2);
    for (QChar c : prefix) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

QString Range(const QString& column, const QString& prefix, QVariantList& params) {
    params << prefix;
    const QString upper = PrefixUpperBound(prefix);
    if (upper.isEmpty()) return QStringLiteral("%1 >= ?").arg(column);
    params << upper;
    return QStringLiteral("(%1 >= ? and %1 < ?)").arg(column);
}

}  // namespace

QString PrefixUpperBound(const QString& prefix) {
    QList<uint> codePoints = prefix.toUcs4();
    while (!codePoints.isEmpty()) {
        uint last = codePoints.last();
        if (last < 0x10FFFF) {
            ++last;
            if (last >= 0xD800 && last <= 0xDFFF) last = 0xE000;  // no text holds a lone surrogate
            codePoints.last() = last;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                                     codePoints.size());
        }
        codePoints.removeLast();
    }
    return {};
}

PrefixCondition StartsWith(const QString& column, const QString& prefix) {
    PrefixCondition c;
    // Texts compare by their UTF-8 bytes, which keeps code point order, so the
    // texts starting with the prefix are exactly one range of the index.
    // LIKE, though, also takes an ASCII letter of the other case: those texts
    // lie in a second range, from the first letter on.
    int letter = -1;
    for (int i = 0; i < prefix.size() && letter < 0; ++i) {
        if (IsAsciiLetter(prefix[i])) letter = i;
    }
    if (letter < 0) {
        c.sql = Range(column, prefix, c.params);
        return c;
    }
    const QString head = prefix.left(letter);
    const QString lower = Range(column, head + prefix[letter].toLower(), c.params);
    const QString upper = Range(column, head + prefix[letter].toUpper(), c.params);
    c.sql = QStringLiteral("(%1 or %2) and %3 like ? escape '\\'").arg(lower, upper, column);
    c.params << LikePattern(prefix);
    return c;
}

namespace {

// The members a search text finds, in the order the file reads them: the
// whole list in the order they joined, a search in the order of the index
// it reads (card number or name). The server gives no order of its own (a
// modified member would move to the end), so it is told the same one.
SortableList MemberList(const QString& text) {
    SortableList list;
    list.columns = kMemberColumns;
    list.from = QStringLiteral("hyxx");
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        list.key = QStringList{QStringLiteral("id")};
    } else {
        const QString column = IsWholeNumber(t) ? QStringLiteral("hykh") : QStringLiteral("hyxm");
        const PrefixCondition c = StartsWith(column, t);
        list.conditions.add(c.sql, c.params);
        list.key = QStringList{column, QStringLiteral("id")};
    }
    for (const QString& column : kMemberColumns.split(QLatin1Char(',')))
        list.sortable.insert(column, {column, SortKind::Text});
    for (const char* column : {"id", "hyjf", "hyje", "knje", "syje"})
        list.sortable.insert(QLatin1String(column), {QLatin1String(column), SortKind::Number});
    for (const char* column : {"jrrq", "csrq"})
        list.sortable.insert(QLatin1String(column), {QLatin1String(column), SortKind::Date});
    list.sums = QStringList{QStringLiteral("hyjf"), QStringLiteral("hyje")};
    return list;
}

}  // namespace

SqlRows SearchMembers(TDataModule5& db, const QString& text) {
    const SortableList list = MemberList(text);
    return db.OpenSQL(QStringLiteral("select %1 from %2 where %3 order by %4")
                          .arg(list.columns, list.from, list.conditions.text(), list.key.join(QLatin1Char(','))),
                      list.conditions.params());
}

PagedRows MemberPages(TDataModule5& db, const QString& text, int pageRows) {
    return ReadSortableList(db, MemberList(text), pageRows);
}

SqlRows LoadMember(TDataModule5& db, const QString& hykh) {
    return db.OpenSQL(QStringLiteral("select %1 from hyxx where hykh=?").arg(kMemberColumns), {hykh});
}

Outcome DeleteMember(TDataModule5& db, const QString& hykh) {
    if (hykh.isEmpty()) return Outcome::invalid(QStringLiteral("会员卡号不能为空！"));
    // The member row goes last, after everything that refers to it.
    static const char* const tables[] = {"hyzkk", "hyczk", "hyjf", "xfsp", "xfxx", "tx", "hyxx"};
    Transaction tx(db);
    tx.confirmBy(QStringLiteral("select 1 as gone where not exists (select 1 from hyxx where hykh=?)"), {hykh},
                 QStringLiteral("会员卡号为 %1 的会员是否还在").arg(hykh));
    for (const char* table : tables) {
        if (!db.RunSQL(QStringLiteral("delete from %1 where hykh=?").arg(QLatin1String(table)), {hykh})) {
            return Outcome::dbError(db.lastError());
        }
    }
    if (!tx.commit()) return Outcome::dbError(db.lastError());
    return Outcome::ok();
}

Outcome RechargeAllowed(TDataModule5& db, const QString& hykh) {
    const SqlRows member = LoadMember(db, hykh);
    if (!member.ok()) return Outcome::readError(member.error());
    if (member.isEmpty()) return Outcome::invalid(QStringLiteral("该会员已不存在！"));
    const SqlRow row = member.first();
    if (row.text(QStringLiteral("zxzt")).trimmed() == QLatin1String("1")) {
        return Outcome::invalid(QStringLiteral("该会员卡处于不可用状态，不能充值！"));
    }
    if (row.text(QStringLiteral("klxmc")).trimmed() == QStringLiteral("折扣卡")) {
        return Outcome::invalid(QStringLiteral("该会员卡是折扣卡，不能充值！"));
    }
    return Outcome::ok();
}

MemberSummary MemberSummary::fromRow(const SqlRow& row) {
    const auto number = [&row](const char* column) {
        const QString c = QLatin1String(column);
        return row.isNull(c) ? QString() : FormatNumber(row.number(c));
    };
    return {row.text(QStringLiteral("hykh")),
            row.text(QStringLiteral("hyxm")),
            row.text(QStringLiteral("klxmc")),
            row.text(QStringLiteral("kmc")),
            number("knje"),
            number("hyje"),
            row.text(QStringLiteral("qtxx"))};
}
