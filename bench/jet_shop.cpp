#include "bench/jet_shop.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

#include "core/passwords.h"
#include "core/permissions.h"
#include "jet_writer.h"

namespace {

// The old program's tables and their columns with the kind each had there.
// A bare name is a text of up to 50 characters; after a colon: a number is
// a text of that many characters, L a text of 255, M memo, A counter,
// I long integer, B byte, Y yes/no, C currency, D double, T date/time, O OLE.
const char* const kOldTables[] = {
    "hyxx id:A hykh hyxm xmjm xb csrq:T dwzy yddh gddh dzyj zjlx zjhm lxdz:L qtxx:L klx klxmc kmc hyjf:D "
    "hyje:C"
    " knje:C syje:C zxzt bzxx:L bz:L jrrq:T idkh gly fdid fid photo:O",
    "hyczk hykh kid kzt khrq:T mm dqje:C ljje:C zhlj:C bz:L jzzt:I jzrq zdsj fdid",
    "hyzkk hykh kid kzt khrq:T jf:D ljje:C bz:L jzzt:I jzrq zdsj fdid",
    "czk id:6 kmc:10 yhzl:12 yhzlid:B yhl:4 ljxf:C zhje:C yetx:C",
    "zkk id kmc zkl:D sx:D xx:D",
    "hyjf hykh jfrq:T jfje:C yhje:C sjjf:C czy qtbz:L xj:C czk:C xyk:C djq:C fdid",
    "jf id:A jf:D mr:Y",
    "Njfsz id:I cxjfsz ifspxfjf:Y lijf:Y qyjsrjf:Y jsrjf:D sfyxxs:Y xssfct:Y yxxgxfje:Y",
    "jfje jfje:C",
    "gly id glymc mm",
    "qx glyid",  // and a column of one character per permission key
    "rz rznr:M sj:T",
    "srtx zt srtx:I",
    "mrtx mrtx:I",
    "sms_pz username userpas ywdm",
    "sp id spmc jm lbid dw dj:C jhdj:C sl:D dzl:D tcje:D tclb:I",
    "lb id lbmc lbzk:D jm",
    "xfxx id hykh xfrq:T xfje:C dzhje:C je:C sdjf:D xj:C czk:C xyk:C djq:C czy bz:L fdid",
    "xfsp xfid hykh spid dj:C sl:D dzl:D zhje:C hjje:C",
    "spjh rq:T spid sl:D czy bz:L",
    "dhsp id spmc dhjf:D sl:D jm",
    "dhspjl id:A hykh spbh dhrq:T sl:D dhjf:D gly",
    "tssp spid spmc jm lbid dj:C jf:D",
    "ygxx id:I ygmc zw lxdh lxdz:L bz:L",
    "ygtc yg:I rq:T xsid hykh spid sl:D xfje:C tclb:I tcje:D",
    "tx id:A hykh txlx txlxmc txfs:I txfsmc txsj txsjmc txnr:L lxzt ztmc lxjg:L lrrq:T richtime:I",
    "sms_temp id:A hyid hyname hyphone smsnr:L ifsend:Y strle:I errmsg:L",
    "tempxf id:A spid hykh spmc dj:C sl:D dzl:D zhje:C hjje:C",
    "tempsp id:A spid hykh spmc dj:C sl:D dzl:D zhje:C hjje:C",
    "tempygtc yg:I rq:T xsid hykh spid sl:D xfje:C tclb:I tcje:D tempspid:I tempxfid:I",
};

struct OldTable {
    QString name;
    QList<jet::Column> columns;
};

OldTable oldTable(const char* description) {
    QStringList words = QString::fromLatin1(description).split(u' ', Qt::SkipEmptyParts);
    OldTable table{words.takeFirst(), {}};
    if (table.name == QLatin1String("qx")) {
        for (const QString& key : PermissionKeyList()) words << key + QStringLiteral(":1");
    }
    for (const QString& word : words) {
        const QString name = word.section(u':', 0, 0), kind = word.section(u':', 1);
        jet::Column c{name, jet::Type::Text};
        bool isLength = false;
        const int length = kind.toInt(&isLength);
        if (isLength) c.maxChars = length;
        if (kind == u'L') c.maxChars = 255;
        if (kind == u'M') c.type = jet::Type::Memo;
        if (kind == u'A' || kind == u'I') c.type = jet::Type::Long;
        c.autoNumber = kind == u'A';
        if (kind == u'B') c.type = jet::Type::Byte;
        if (kind == u'Y') c.type = jet::Type::Boolean;
        if (kind == u'C') c.type = jet::Type::Currency;
        if (kind == u'D') c.type = jet::Type::Double;
        if (kind == u'T') c.type = jet::Type::DateTime;
        if (kind == u'O') c.type = jet::Type::Ole;
        table.columns.append(c);
    }
    return table;
}

QString text(sqlite3_stmt* row, int i) {
    // The length counts the text just made, so it is asked for after it.
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
    return QString::fromUtf8(utf8, sqlite3_column_bytes(row, i));
}

// Dates are kept as "yyyy-MM-dd", moments as "yyyy-MM-dd HH:mm:ss". Read by
// position and taken as UTC: the moment is copied as written, and a local
// time would look up the time zone for every one of millions of rows.
QDateTime storedMoment(const QString& value) {
    static const QString shape = QStringLiteral("0000-00-00 00:00:00");
    const bool withTime = value.size() == shape.size();
    if (value.size() != 10 && !withTime) return {};
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (shape.at(i) == u'0' ? c < u'0' || c > u'9' : c != shape.at(i)) return {};
    }
    const auto number = [&](int from, int length) { return QStringView(value).mid(from, length).toInt(); };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const QTime time = withTime ? QTime(number(11, 2), number(14, 2), number(17, 2)) : QTime(0, 0);
    return day.isValid() && time.isValid() ? QDateTime(day, time, Qt::UTC) : QDateTime();
}

// One stored value in the old program's form; an error names what cannot be converted.
QVariant oldValue(sqlite3_stmt* row, int i, const OldTable& table, QString* error) {
    const jet::Column& c = table.columns[i];
    const int stored = sqlite3_column_type(row, i);
    if (c.type == jet::Type::Boolean) return stored != SQLITE_NULL && sqlite3_column_int64(row, i) != 0;
    if (stored == SQLITE_NULL) return {};
    switch (c.type) {
        case jet::Type::DateTime: {
            const QString value = text(row, i);
            if (value.isEmpty()) return {};
            const QDateTime at = storedMoment(value);
            if (!at.isValid()) *error = QStringLiteral("%1.%2 不是日期：%3").arg(table.name, c.name, value);
            return at;
        }
        case jet::Type::Ole:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(row, i)),
                              sqlite3_column_bytes(row, i));
        case jet::Type::Text:
        case jet::Type::Memo:
            return text(row, i);
        default:
            return stored == SQLITE_INTEGER ? QVariant(qint64(sqlite3_column_int64(row, i)))
                                            : QVariant(sqlite3_column_double(row, i));
    }
}

// The old program kept operator passwords as typed; ours keeps hashes. Only
// the empty password the generator gives can be turned back.
QVariant plainPassword(const QVariant& stored, QString* error) {
    const QString value = stored.toString();
    if (!IsPasswordHash(value)) return stored;
    if (PasswordMatches(value, QString())) return QString();
    *error = QStringLiteral("gly.mm 的密码只有散列值，无法写成明文");
    return {};
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

Outcome copyTable(sqlite3* db, jet::Writer& writer, const OldTable& table) {
    if (!writer.addTable(table.name, table.columns)) return Outcome::invalid(writer.error());
    QStringList names;
    for (const jet::Column& c : table.columns) names << c.name;
    const QByteArray sql =
        QStringLiteral("select %1 from %2 order by rowid").arg(names.join(u','), table.name).toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
        return Outcome::dbError(QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, StatementDeleter> row(raw);
    const bool operators = table.name == QLatin1String("gly");
    QVariantList values(table.columns.size());
    int rc;
    while ((rc = sqlite3_step(row.get())) == SQLITE_ROW) {
        QString error;
        for (int i = 0; i < values.size(); ++i) values[i] = oldValue(row.get(), i, table, &error);
        if (operators) values[2] = plainPassword(values[2], &error);
        if (!error.isEmpty()) return Outcome::invalid(error);
        if (!writer.addRow(values)) return Outcome::invalid(writer.error());
    }
    return rc == SQLITE_DONE ? Outcome::ok() : Outcome::dbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

Outcome copyShop(const QString& memberDat, const QString& jetFile) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(QFile::encodeName(memberDat).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK) return Outcome::dbError(QString::fromUtf8(sqlite3_errmsg(raw)));
    jet::Writer writer(jetFile);
    for (const char* description : kOldTables) {
        if (Outcome copied = copyTable(db.get(), writer, oldTable(description)); !copied) return copied;
    }
    return writer.finish() ? Outcome::ok() : Outcome::invalid(writer.error());
}

}  // namespace

Outcome WriteJetShop(const QString& memberDat, const QString& jetFile) {
    // Written beside the target and moved into place when complete.
    const QString partial = jetFile + QStringLiteral(".part");
    Outcome written = copyShop(memberDat, partial);
    if (written && QFile::exists(jetFile) && !QFile::remove(jetFile))
        written = Outcome::invalid(QStringLiteral("无法替换文件：%1").arg(jetFile));
    if (written && !QFile::rename(partial, jetFile))
        written = Outcome::invalid(QStringLiteral("无法写入文件：%1").arg(jetFile));
    if (!written) QFile::remove(partial);
    return written;
}
