/*
 * Writes a Jet 4 database file in 4096-byte pages, with at most one table open at a time. addTable
 * closes the previous table and reserves a page for the new definition. addRow encodes a row
 * against the column layout and packs it into the current data page; memo and OLE values over 64
 * bytes go to long-value pages. Closing a table flushes its open pages and writes a page of two
 * usage-map rows, then the definition. finish closes the last table and writes the MSysObjects
 * catalogue listing every user table. Pages are numbered from pageCount as they are needed and
 * written at their own offsets, so they need not be written in order.
 */
#include "jet_writer.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace jet {
namespace {

constexpr int kPageSize = 4096;
constexpr int kDataHeader = 14;  // type, flag, free space, owner page, 4 unknown bytes, row count
// A row must leave room for the page header and for its own 2-byte offset slot: 4096 − 14 − 2 =
// 4080 bytes.
constexpr int kMaxRowBytes = kPageSize - kDataHeader - 2;
// fits() enforces this cap on top of the free-space check.
constexpr int kMaxRowsPerPage = 255;
// The page numbers stop where the file would reach 2^31 bytes: 0x80000000 / 4096 = 524288 pages.
constexpr quint32 kMaxPages = 0x80000000u / kPageSize;
constexpr int kInlineLongValue = 64;               // memo/OLE values this small stay in the row
// Each chained piece therefore carries 4080 − 4 = 4076 bytes of data.
constexpr int kLvalChunk = kMaxRowBytes - 4;       // a chained long-value page: next pointer, then data
constexpr int kMapBytes = 64;                      // an inline usage map covers 512 pages from its start
// A usage-map page keeps 4 header bytes, so its 4092 remaining bytes cover 32736 pages.
constexpr int kMapPageBits = (kPageSize - 4) * 8;  // pages covered by one usage-map page
// The top two bits of the length word hold kInlineFlag and kSingleLvalFlag.
constexpr qint64 kMaxLongValue = 0x3fffffff;       // the length shares its word with two flags
constexpr double kCreated = 39448.0;  // 2008-01-01: a fixed creation date keeps files reproducible

// Stored column types; Binary appears only in the catalogue.
enum : quint8 {
    // The codes run on from 1 in this order; layoutOf, placeColumns and the catalogue all treat
    // every code up to kDateTime as fixed-length.
    kBool = 0x01,
    kByte,
    kInt,
    kLong,
    kMoney,
    kFloat,
    kDouble,
    kDateTime,
    kBinary,
    kText,
    kOle,
    kMemo
};
// Flag bits written into each column's entry in the table definition.
enum : quint8 { kFixedColumn = 0x01, kNullable = 0x02, kAutoLong = 0x04 };
constexpr quint8 kCompressedUnicode = 0x01;
constexpr quint16 kGeneralSortOrder = 0x409;
// Set in the length word of a long-value reference: the inline flag means the bytes follow the
// reference, the single flag means one row on a shared long-value page.
constexpr quint32 kInlineFlag = 0x80000000u, kSingleLvalFlag = 0x40000000u;

// Catalogue identifiers of the container that holds the tables.
constexpr qint32 kTablesContainer = 0x0f000001, kRootContainer = 0x0f000000;
constexpr qint32 kSystemObject = qint32(0x80000000u);

// The put functions overwrite little-endian values at an offset in existing bytes, while the add
// functions append them.
void put16(QByteArray& b, int at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, int at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}
void add8(QByteArray& b, quint8 v) {
    b.append(char(v));
}
void add16(QByteArray& b, quint16 v) {
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void add32(QByteArray& b, quint32 v) {
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

// Each QChar is one UTF-16 code unit, so a surrogate pair is written as two units.
QByteArray utf16le(const QString& s) {
    QByteArray out(s.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i) put16(out, 2 * i, s.at(i).unicode());
    return out;
}

// Jet's compressed form: after the FF FE mark, characters below U+0100 take
// one byte; a 0 byte switches between one-byte and two-byte characters. A
// character whose low byte is 0 cannot be told from a switch, so such text
// stays plain, and so does text that would not get shorter.
QByteArray encodeText(const QString& s, bool mayCompress, bool* ok) {
    *ok = true;
    const QByteArray plain = utf16le(s);
    bool compressible = mayCompress && !s.isEmpty();
    // Any character whose low byte is 0, such as U+0100, rules out compression for the whole
    // string.
    for (QChar c : s) compressible = compressible && (c.unicode() & 0xff) != 0;
    if (compressible) {
        QByteArray out("\xff\xfe", 2);
        bool narrow = true;
        for (QChar c : s) {
            const bool fits = c.unicode() < 0x100;
            if (fits != narrow) {
                out.append('\0');
                narrow = fits;
            }
            if (fits)
                out.append(char(c.unicode()));
            else
                add16(out, c.unicode());
        }
        // The 2-byte mark may cancel the gain: "ab" takes 4 bytes either way and stays plain,
        // while "abc" takes 5 bytes against 6 and is compressed.
        if (out.size() < plain.size()) return out;
    }
    // Plain text starting with U+FEFF would read back as the compressed mark.
    *ok = !plain.startsWith("\xff\xfe");
    return plain;
}

// Standard RC4: a key schedule, then a keystream XORed over the data in place. The key must not be
// empty, because the index is taken modulo its size.
void rc4(const QByteArray& key, char* data, int size) {
    quint8 s[256];
    for (int i = 0; i < 256; ++i) s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + quint8(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = char(quint8(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

// Page 0: format marks, then a block that readers decode with a fixed key.
// With no password the password field holds just the mask derived from the
// creation date.
QByteArray headerPage() {
    QByteArray p(kPageSize, '\0');
    p[1] = 1;
    std::memcpy(p.data() + 4, "Standard Jet DB", 15);
    put32(p, 0x14, 1);  // Jet 4
    put16(p, 0x3c, 1252);
    // The mask is the creation day number as a 32-bit value, repeated byte by byte over 40 bytes.
    const quint32 mask = quint32(qint32(kCreated));
    for (int i = 0; i < 40; ++i) p[0x42 + i] = char((mask >> (8 * (i % 4))) & 0xff);
    put32(p, 0x6e, kGeneralSortOrder);
    // The creation date is stored as a little-endian double next to the sort order.
    qToLittleEndian(kCreated, p.data() + 0x72);
    // The 128 bytes from offset 0x18 are encrypted after they are filled, so every field in that
    // range above is written plain first.
    rc4(QByteArray("\xc7\xda\x39\x6b", 4), p.data() + 0x18, 128);
    return p;
}

// A page of rows stored from the end of the page towards its header.
struct RowPage {
    QByteArray bytes;
    int rows = 0;
    int top = kPageSize;

    // Writes the header with the owner page at byte 4 and the free space at byte 2; add keeps the
    // row count at byte 12 current.
    void reset(quint32 owner) {
        bytes = QByteArray(kPageSize, '\0');
        bytes[0] = 1;
        bytes[1] = 1;
        put32(bytes, 4, owner);
        rows = 0;
        top = kPageSize;
        put16(bytes, 2, freeSpace());
    }
    void resetLongValues() {
        reset(0);
        // A long-value page carries a tag in the owner slot instead of a definition page number.
        std::memcpy(bytes.data() + 4, "LVAL", 4);
    }
    int freeSpace() const { return top - kDataHeader - 2 * rows; }
    // A row is addressed by one byte within its page, as Jet does.
    bool fits(int size) const { return rows < kMaxRowsPerPage && freeSpace() >= size + 2; }
    // For example, on a fresh page a 100-byte row lands at offset 3996 with its offset in the
    // first slot, and the free space becomes 3996 − 14 − 2 = 3980. The returned index is what
    // long-value references store.
    int add(const QByteArray& row) {
        top -= row.size();
        std::memcpy(bytes.data() + top, row.constData(), row.size());
        put16(bytes, kDataHeader + 2 * rows, quint16(top));
        ++rows;
        put16(bytes, 12, quint16(rows));
        put16(bytes, 2, quint16(freeSpace()));
        return rows - 1;
    }
};

struct Layout {
    QString name;
    quint8 code = kLong;
    int length = 0;  // bytes: of a fixed value, the most a text may take, 0 for long values
    bool fixed = true;
    bool autoNumber = false;
    // Byte position within the row's fixed area; meaningful only for fixed columns.
    int fixedOffset = 0;
    // Position among the variable-length columns, in declaration order.
    int varIndex = 0;
};

struct Table {
    QString name;
    quint32 definitionPage = 0;
    bool system = false;
    QList<Layout> columns;
    int fixedSize = 0;
    int varCount = 0;
    quint32 rowCount = 0;
    // The next auto number; it is committed only by rows that encode fully.
    qint64 nextNumber = 1;
    // Page numbers in the order written, which is ascending because pageCount only grows; usageMap
    // relies on front and back being the lowest and highest.
    std::vector<quint32> dataPages;
};

// Copies the code and byte length for the type. A Text column takes 2 bytes per character, so
// maxChars 50 gives a length of 100.
Layout layoutOf(const Column& c) {
    static const struct {
        Type type;
        quint8 code;
        int length;
    } kTypes[] = {{Type::Boolean, kBool, 1},   {Type::Byte, kByte, 1},
                  {Type::Integer, kInt, 2},    {Type::Long, kLong, 4},
                  {Type::Currency, kMoney, 8}, {Type::Single, kFloat, 4},
                  {Type::Double, kDouble, 8},  {Type::DateTime, kDateTime, 8},
                  {Type::Text, kText, 0},      {Type::Memo, kMemo, 0},
                  {Type::Ole, kOle, 0}};
    Layout l;
    l.name = c.name;
    for (const auto& t : kTypes)
        if (t.type == c.type) {
            l.code = t.code;
            l.length = t.length;
        }
    l.fixed = l.code <= kDateTime;
    if (l.code == kText) l.length = 2 * c.maxChars;
    l.autoNumber = c.autoNumber;
    return l;
}

// Bytes of a table definition: the fixed part, 25 per column, the names, the end mark.
int definitionSize(const Table& t) {
    // For example, a table with one column "Id" takes 65 + 25 + 2 + 4 = 96 bytes.
    int size = 63 + 2;
    for (const Layout& c : t.columns) size += 25 + 2 + 2 * int(c.name.size());
    return size;
}

// Offsets follow declaration order. For Long, Boolean, Integer the offsets are 0, 4 and 4, and
// fixedSize ends at 6.
void placeColumns(Table& t) {
    for (Layout& c : t.columns) {
        if (c.fixed) {
            c.fixedOffset = t.fixedSize;
            if (c.code != kBool) t.fixedSize += c.length;  // a yes/no value lives in the null mask
        } else {
            c.varIndex = t.varCount++;
        }
    }
}

// Only integer-like types are accepted, and strings are never parsed. A double converts only when
// it is whole and within ±9e15, where doubles still represent every integer exactly.
std::optional<qint64> integerOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::UChar:
        case QMetaType::SChar:
            return v.toLongLong();
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            // An unsigned value above the qint64 maximum is refused instead of wrapping to a
            // negative number.
            if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
            return v.toLongLong();
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (d != std::trunc(d) || std::fabs(d) > 9.0e15) return std::nullopt;
            return qint64(d);
        }
        default:
            return std::nullopt;
    }
}

// NaN and infinities are refused, and integer-like values are widened to double.
std::optional<double> realOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    }
    if (const auto i = integerOf(v)) return double(*i);
    return std::nullopt;
}

// Days since 1899-12-30. Before that day Jet counts the whole days down but
// the time of day still up: 1899-12-29 06:00 is -1.25, not -0.75.
std::optional<double> jetDateOf(const QVariant& v) {
    QDate day;
    QTime time(0, 0);
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime at = v.toDateTime();
        day = at.date();
        time = at.time();
    } else if (v.typeId() == QMetaType::QDate) {
        day = v.toDate();
    }
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    const qint64 days = QDate(1899, 12, 30).daysTo(day);
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

}  // namespace

struct Writer::State {
    QFile file;
    QString error;
    bool finished = false;
    quint32 pageCount = 3;  // 0: header, 1: the file's own usage page, 2: catalogue definition
    std::optional<Table> table;
    RowPage data;
    // True while data holds rows not yet written; the page gets its number only when it is
    // flushed.
    bool dataOpen = false;
    RowPage longValues;
    // Unlike a data page, a long-value page takes its number when it opens, because references to
    // it are written into rows straight away.
    quint32 longValuePage = 0;
    bool longValuesOpen = false;
    QList<Table> done;  // finished user tables, with their rows no longer held

    bool broken = false;  // the file could not be written: nothing more can be added

    // A refused table or row is reported and leaves the file as it was.
    bool fail(const QString& text) {
        error = text;
        return false;
    }
    bool breakOff(const QString& text) {
        broken = true;
        return fail(text);
    }
    // A broken writer fails quietly and keeps its first error, while a finished one reports that
    // it is finished.
    bool usable() {
        if (broken) return false;
        return finished ? fail(QStringLiteral("the file is already finished")) : true;
    }
    // Every page is written whole at page × 4096. A failed seek or a short write breaks the writer
    // for good.
    bool writePage(quint32 page, const QByteArray& bytes) {
        if (broken) return false;
        if (page >= kMaxPages)
            return breakOff(QStringLiteral("the file would outgrow 2 GB, the most Jet 4 holds"));
        if (!file.seek(qint64(page) * kPageSize) || file.write(bytes) != kPageSize)
            return breakOff(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return true;
    }

    // Because the number is taken only at flush, data pages interleave with any long-value and
    // chain pages numbered in the meantime.
    bool flushData() {
        if (!dataOpen) return true;
        dataOpen = false;
        const quint32 page = pageCount++;
        table->dataPages.push_back(page);
        return writePage(page, data.bytes);
    }
    bool flushLongValues() {
        if (!longValuesOpen) return true;
        longValuesOpen = false;
        return writePage(longValuePage, longValues.bytes);
    }

    std::optional<QByteArray> longValue(const QByteArray& bytes);
    std::optional<QByteArray> encodeRow(const QVariantList& values);
    QByteArray usageMap(const std::vector<quint32>& pages);
    bool closeTable();
    bool writeCatalogue();
};

// The 12-byte reference a row holds for a memo or OLE value, followed by the
// value itself when it is small enough to stay in the row.
std::optional<QByteArray> Writer::State::longValue(const QByteArray& bytes) {
    QByteArray ref;
    const quint32 length = quint32(bytes.size());
    if (bytes.size() <= kInlineLongValue) {
        add32(ref, length | kInlineFlag);
        add32(ref, 0);
        add32(ref, 0);
        return ref + bytes;
    }
    if (bytes.size() <= kMaxRowBytes) {
        // When the open long-value page cannot take the value, that page is written and a new one
        // is opened below.
        if (longValuesOpen && !longValues.fits(bytes.size()) && !flushLongValues()) return std::nullopt;
        if (!longValuesOpen) {
            longValuePage = pageCount++;
            longValues.resetLongValues();
            longValuesOpen = true;
        }
        const int row = longValues.add(bytes);
        add32(ref, length | kSingleLvalFlag);
        // The reference packs the page number above a one-byte row index.
        add32(ref, (longValuePage << 8) | quint32(row));
        add32(ref, 0);
        return ref;
    }
    // A chain of pages, each with one row: the next row's pointer, then a piece.
    const quint32 first = pageCount;
    const int pieces = int((bytes.size() + kLvalChunk - 1) / kLvalChunk);
    pageCount += quint32(pieces);
    for (int i = 0; i < pieces; ++i) {
        RowPage page;
        page.resetLongValues();
        QByteArray row;
        add32(row, i + 1 < pieces ? (first + quint32(i) + 1) << 8 : 0);
        row += bytes.mid(qsizetype(i) * kLvalChunk, kLvalChunk);
        page.add(row);
        if (!writePage(first + quint32(i), page.bytes)) return std::nullopt;
    }
    add32(ref, length);
    add32(ref, first << 8);
    add32(ref, 0);
    return ref;
}

std::optional<QByteArray> Writer::State::encodeRow(const QVariantList& values) {
    Table& t = *table;
    if (values.size() != t.columns.size()) {
        fail(QStringLiteral("table %1 has %2 columns, the row has %3 values")
                 .arg(t.name)
                 .arg(t.columns.size())
                 .arg(values.size()));
        return std::nullopt;
    }
    // Check and encode every value before anything is written, so a refused
    // row leaves no long values behind.
    QByteArray fixed(t.fixedSize, '\0');
    // One bit per column, rounded up, so 9 columns take 2 bytes. A set bit means the value is
    // present, or for a Boolean that it is true.
    QByteArray nullMask((t.columns.size() + 7) / 8, '\0');
    QList<std::optional<QByteArray>> varValues(t.varCount);
    QList<bool> isLong(t.varCount, false);
    // Worked on a copy, so a refused row does not advance the table's counter.
    qint64 nextNumber = t.nextNumber;
    for (int i = 0; i < t.columns.size(); ++i) {
        const Layout& c = t.columns[i];
        QVariant v = values[i];
        // An empty auto-number column takes the next number. An explicit value raises the counter
        // past it: after 41 the next number is 42.
        if (c.autoNumber && !v.isValid()) v = nextNumber;
        const auto refuse = [&](const QString& why) {
            fail(QStringLiteral("table %1, row %2, column %3: %4")
                     .arg(t.name)
                     .arg(t.rowCount + 1)
                     .arg(c.name, why));
            return std::nullopt;
        };
        // An empty value leaves its bit clear and stores nothing; its fixed bytes stay zero.
        if (!v.isValid()) {
            if (c.code == kBool) return refuse(QStringLiteral("a yes/no value cannot be empty"));
            continue;
        }
        char* at = fixed.data() + c.fixedOffset;
        bool set = true;
        switch (c.code) {
            case kBool: {
                const auto x = integerOf(v);
                if (!x || (*x != 0 && *x != 1)) return refuse(QStringLiteral("not a yes/no value"));
                // A Boolean is nothing but its null-mask bit, so false leaves the bit clear, the
                // same as an empty value would.
                set = *x == 1;
                break;
            }
            case kByte:
            case kInt:
            case kLong: {
                const auto x = integerOf(v);
                const qint64 lo = c.code == kByte  ? 0
                                  : c.code == kInt ? -32768
                                                   : std::numeric_limits<qint32>::min();
                const qint64 hi = c.code == kByte  ? 255
                                  : c.code == kInt ? 32767
                                                   : std::numeric_limits<qint32>::max();
                if (!x || *x < lo || *x > hi) return refuse(QStringLiteral("not a whole number in range"));
                if (c.code == kByte) *at = char(*x);
                if (c.code == kInt) qToLittleEndian(qint16(*x), at);
                if (c.code == kLong) qToLittleEndian(qint32(*x), at);
                if (c.autoNumber) nextNumber = std::max(nextNumber, *x + 1);
                break;
            }
            case kMoney: {
                const auto x = realOf(v);
                if (!x || std::fabs(*x) >= 9.0e14) return refuse(QStringLiteral("not an amount in range"));
                // Currency is stored as whole ten-thousandths, so 12.345 becomes 123450. The 9e14
                // limit keeps the product below 9e18, inside qint64.
                qToLittleEndian(qint64(std::llround(*x * 10000.0)), at);
                break;
            }
            case kFloat:
            case kDouble: {
                const auto x = realOf(v);
                if (!x) return refuse(QStringLiteral("not a number"));
                if (c.code == kFloat)
                    qToLittleEndian(float(*x), at);
                else
                    qToLittleEndian(*x, at);
                break;
            }
            case kDateTime: {
                const auto x = jetDateOf(v);
                if (!x) return refuse(QStringLiteral("not a date"));
                qToLittleEndian(*x, at);
                break;
            }
            case kText:
            case kMemo: {
                if (v.typeId() != QMetaType::QString) return refuse(QStringLiteral("not a text"));
                const QString s = v.toString();
                if (c.code == kText && s.size() * 2 > c.length)
                    return refuse(QStringLiteral("longer than %1 characters").arg(c.length / 2));
                bool ok = true;
                // Jet compresses a memo only when it is short enough.
                varValues[c.varIndex] = encodeText(s, c.code == kText || s.size() <= 1024, &ok);
                if (!ok) return refuse(QStringLiteral("a text may not start with U+FEFF"));
                if (varValues[c.varIndex]->size() > kMaxLongValue) return refuse(QStringLiteral("too long"));
                isLong[c.varIndex] = c.code == kMemo;
                break;
            }
            case kOle:
            case kBinary:
                if (v.typeId() != QMetaType::QByteArray) return refuse(QStringLiteral("not binary data"));
                // A Binary column is bounded by its Layout length, and an OLE column by the
                // long-value limit.
                if (v.toByteArray().size() > (c.code == kOle ? kMaxLongValue : c.length))
                    return refuse(QStringLiteral("too many bytes"));
                varValues[c.varIndex] = v.toByteArray();
                isLong[c.varIndex] = c.code == kOle;
                break;
        }
        if (set) nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
    }

    QByteArray row;
    add16(row, quint16(t.columns.size()));
    row += fixed;
    QList<quint16> offsets;
    // Counts the row header, the fixed part, the end offset and count (4 bytes), the offset slots
    // and the null mask, plus for each long value its 12-byte reference and up to 64 inline bytes.
    // The check runs before any long value is stored, so an oversized row writes no pages.
    int estimate = row.size() + 4 + 2 * t.varCount + nullMask.size();
    for (int i = 0; i < t.varCount; ++i)
        if (varValues[i])
            estimate +=
                isLong[i] ? 12 + std::min<int>(varValues[i]->size(), kInlineLongValue) : varValues[i]->size();
    if (estimate > kMaxRowBytes) {
        fail(QStringLiteral("table %1, row %2: the row takes more than one page")
                 .arg(t.name)
                 .arg(t.rowCount + 1));
        return std::nullopt;
    }
    // Each variable value's start is recorded; an empty value gets the same offset as the next
    // one, so its length is zero.
    for (int i = 0; i < t.varCount; ++i) {
        offsets.append(quint16(row.size()));
        if (!varValues[i]) continue;
        if (!isLong[i]) {
            row += *varValues[i];
            continue;
        }
        const auto ref = longValue(*varValues[i]);
        if (!ref) return std::nullopt;
        row += *ref;
    }
    if (t.varCount > 0) {
        add16(row, quint16(row.size()));  // where the variable-length values end
        // The offsets go in reverse column order, followed by the count, so the null mask at the
        // very end of the row comes right after them.
        for (int i = t.varCount - 1; i >= 0; --i) add16(row, offsets[i]);
        add16(row, quint16(t.varCount));
    }
    row += nullMask;
    t.nextNumber = nextNumber;
    return row;
}

// A usage map row: the table's pages as a bitmap from a start page when they
// lie close together, otherwise a list of usage-map pages that each cover a
// fixed stretch of the file.
QByteArray Writer::State::usageMap(const std::vector<quint32>& pages) {
    QByteArray map;
    // An empty list gives start 0 with every bit clear.
    if (pages.empty() || pages.back() - pages.front() < quint32(kMapBytes * 8)) {
        const quint32 start = pages.empty() ? 0 : pages.front();
        add8(map, 0);
        add32(map, start);
        QByteArray bits(kMapBytes, '\0');
        for (quint32 p : pages)
            bits[(p - start) / 8] = char(bits[(p - start) / 8] | (1 << ((p - start) % 8)));
        return map + bits;
    }
    // Stretches are counted from page 0, so a last page of 40000 gives 40000 / 32736 + 1 = 2 map
    // pages, even when the first stretch holds none of the table's pages.
    const quint32 stretches = pages.back() / kMapPageBits + 1;
    add8(map, 1);
    auto next = pages.begin();
    for (quint32 s = 0; s < stretches; ++s) {
        QByteArray page(kPageSize, '\0');
        page[0] = 5;
        page[1] = 1;
        for (; next != pages.end() && *next < (s + 1) * kMapPageBits; ++next) {
            const quint32 bit = *next - s * kMapPageBits;
            page[4 + bit / 8] = char(page[4 + bit / 8] | (1 << (bit % 8)));
        }
        const quint32 number = pageCount++;
        writePage(number, page);
        add32(map, number);
    }
    return map;
}

bool Writer::State::closeTable() {
    if (!table) return true;
    // Flushing first completes dataPages before the map is built and makes sure every page that
    // references point to is on disk.
    if (!flushData() || !flushLongValues()) return false;
    Table& t = *table;

    RowPage maps;
    maps.reset(0);
    const quint32 mapPage = pageCount++;
    // Row 0 lists the pages holding rows and row 1 the pages with free space; the definition
    // points to them as mapPage << 8 and (mapPage << 8) | 1.
    maps.add(usageMap(t.dataPages));
    maps.add(usageMap({}));  // pages with free space: none, the file is written once
    if (!writePage(mapPage, maps.bytes)) return false;

    QByteArray d;
    add8(d, 2);
    add8(d, 1);
    add16(d, 0);  // free space, set below
    add32(d, 0);  // no continuation page
    add32(d, 0);  // length, set below
    add32(d, 0);
    add32(d, t.rowCount);
    add32(d, quint32(t.nextNumber));
    add32(d, 1);  // auto numbers in use
    add32(d, 0);
    d.append(8, '\0');
    add8(d, t.system ? 0x53 : 0x4e);
    add16(d, quint16(t.columns.size()));
    add16(d, quint16(t.varCount));
    add16(d, quint16(t.columns.size()));
    add32(d, 0);  // no indexes
    add32(d, 0);
    add32(d, mapPage << 8);
    add32(d, (mapPage << 8) | 1);
    for (int i = 0; i < t.columns.size(); ++i) {
        const Layout& c = t.columns[i];
        const bool text = c.code == kText || c.code == kMemo;
        add8(d, c.code);
        add32(d, 0);
        add16(d, quint16(i));
        add16(d, quint16(c.fixed ? 0 : c.varIndex));
        add16(d, quint16(i));
        add16(d, text ? kGeneralSortOrder : 0);
        add16(d, 0);
        add8(d, (c.fixed ? kFixedColumn : 0) | kNullable | (c.autoNumber ? kAutoLong : 0));
        add8(d, text ? kCompressedUnicode : 0);
        add32(d, 0);
        add16(d, quint16(c.fixed ? c.fixedOffset : 0));
        add16(d, quint16(c.length));
    }
    for (const Layout& c : t.columns) {
        const QByteArray name = utf16le(c.name);
        add16(d, quint16(name.size()));
        d += name;
    }
    add16(d, 0xffff);  // no per-column usage maps follow
    // This must match the size addTable already checked against one page.
    Q_ASSERT(d.size() == definitionSize(t));
    // The length at byte 8 and the free space at byte 2 are patched in once the size is known.
    put32(d, 8, quint32(d.size()));
    put16(d, 2, quint16(kPageSize - 8 - d.size()));
    d.resize(kPageSize, '\0');
    if (!writePage(t.definitionPage, d)) return false;

    t.dataPages = {};
    // Only user tables are kept, so the catalogue's loop over done does not list the catalogue a
    // second time.
    if (!t.system) done.append(std::move(t));
    table.reset();
    return true;
}

// The catalogue lists the tables; its definition always sits on page 2.
bool Writer::State::writeCatalogue() {
    // Builds the catalogue as an ordinary table whose definition goes on the reserved page 2. Its
    // rows are the Tables container, the catalogue itself and one row per finished user table.
    Table cat;
    cat.name = QStringLiteral("MSysObjects");
    cat.definitionPage = 2;
    cat.system = true;
    // Builds each Layout directly rather than through layoutOf, because the catalogue needs the
    // Binary code and exact byte lengths.
    const auto col = [](const char* name, quint8 code, int length) {
        Layout l;
        l.name = QString::fromLatin1(name);
        l.code = code;
        l.length = length;
        l.fixed = code <= kDateTime;
        return l;
    };
    cat.columns = {col("Id", kLong, 4),
                   col("ParentId", kLong, 4),
                   col("Name", kText, 510),
                   col("Type", kInt, 2),
                   col("DateCreate", kDateTime, 8),
                   col("DateUpdate", kDateTime, 8),
                   col("Owner", kBinary, 255),
                   col("Flags", kLong, 4),
                   col("Database", kMemo, 0),
                   col("Connect", kMemo, 0),
                   col("ForeignName", kText, 510),
                   col("RmtInfoShort", kBinary, 255),
                   col("RmtInfoLong", kOle, 0),
                   col("Lv", kOle, 0),
                   col("LvProp", kOle, 0),
                   col("LvModule", kOle, 0),
                   col("LvExtra", kOle, 0)};
    placeColumns(cat);
    table = std::move(cat);

    const QDateTime created = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addDays(qint64(kCreated));
    // Encodes and stores a catalogue row the same way addRow does; any column not set here stays
    // empty.
    const auto entry = [&](qint32 id, qint32 parent, const QString& name, int type, qint32 flags) {
        QVariantList row(17);
        row[0] = id;
        row[1] = parent;
        row[2] = name;
        row[3] = type;
        row[4] = row[5] = created;
        row[7] = flags;
        const auto bytes = encodeRow(row);
        if (!bytes) return false;
        if (dataOpen && !data.fits(bytes->size()) && !flushData()) return false;
        if (!dataOpen) {
            data.reset(table->definitionPage);
            dataOpen = true;
        }
        data.add(*bytes);
        ++table->rowCount;
        return true;
    };
    bool ok = entry(kTablesContainer, kRootContainer, QStringLiteral("Tables"), 3, kSystemObject) &&
              entry(2, kTablesContainer, QStringLiteral("MSysObjects"), 1, kSystemObject);
    // Each user table's Id is its definition page number.
    for (const Table& t : done) ok = ok && entry(qint32(t.definitionPage), kTablesContainer, t.name, 1, 0);
    return ok && closeTable();
}

// A failure to open breaks the writer, and error() then reports it. Pages 0 and 1 are written at
// once; later pages are written as they fill.
Writer::Writer(const QString& path) : d(std::make_unique<State>()) {
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        d->breakOff(QStringLiteral("cannot create %1: %2").arg(path, d->file.errorString()));
        return;
    }
    RowPage fileUsage;  // not read by anyone; a data page keeps page 1 what readers expect
    fileUsage.reset(0);
    // && stops after the first failed write, which has already broken the writer.
    d->writePage(0, headerPage()) && d->writePage(1, fileUsage.bytes);
}

Writer::~Writer() = default;

bool Writer::addTable(const QString& name, const QList<Column>& columns) {
    // Closing the previous table first gives its pages their numbers before the new definition
    // page is reserved.
    if (!d->usable() || !d->closeTable()) return false;
    // A name must have 1 to 64 characters and must not start with MSys, in any case.
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive))
        return d->fail(QStringLiteral("%1 is not a usable table name").arg(name));
    for (const Table& t : d->done)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return d->fail(QStringLiteral("table %1 is added twice").arg(name));
    if (columns.isEmpty() || columns.size() > 255)
        return d->fail(QStringLiteral("table %1 needs 1 to 255 columns").arg(name));
    Table t;
    t.name = name;
    for (const Column& c : columns) {
        const bool nameOk = !c.name.isEmpty() && c.name.size() <= 64 &&
                            std::none_of(t.columns.begin(), t.columns.end(), [&](const Layout& l) {
                                return l.name.compare(c.name, Qt::CaseInsensitive) == 0;
                            });
        if (!nameOk)
            return d->fail(
                QStringLiteral("table %1: column name %2 is empty, too long or repeated").arg(name, c.name));
        if (c.type == Type::Text && (c.maxChars < 1 || c.maxChars > 255))
            return d->fail(
                QStringLiteral("table %1, column %2: a text holds 1 to 255 characters").arg(name, c.name));
        if (c.autoNumber && c.type != Type::Long)
            return d->fail(
                QStringLiteral("table %1, column %2: only a Long column counts").arg(name, c.name));
        t.columns.append(layoutOf(c));
    }
    // Checked before a page is reserved, so a refused table uses up no page number.
    if (definitionSize(t) > kPageSize)
        return d->fail(QStringLiteral("table %1: the columns do not fit on one definition page").arg(name));
    placeColumns(t);
    t.definitionPage = d->pageCount++;
    d->table = std::move(t);
    return true;
}

bool Writer::addRow(const QVariantList& values) {
    if (!d->usable()) return false;
    if (!d->table) return d->fail(QStringLiteral("a row was added before any table"));
    const auto row = d->encodeRow(values);
    if (!row) return false;
    // A full page is written out before a new one opens; each data page names its table's
    // definition page as its owner.
    if (d->dataOpen && !d->data.fits(row->size()) && !d->flushData()) return false;
    if (!d->dataOpen) {
        d->data.reset(d->table->definitionPage);
        d->dataOpen = true;
    }
    d->data.add(*row);
    ++d->table->rowCount;
    return true;
}

bool Writer::finish() {
    // After a successful finish, every further call fails with "already finished".
    if (!d->usable() || !d->closeTable() || !d->writeCatalogue()) return false;
    d->finished = true;
    d->file.close();
    // Errors while closing the file still count as write failures and break the writer.
    if (d->file.error() != QFileDevice::NoError)
        return d->breakOff(
            QStringLiteral("cannot write %1: %2").arg(d->file.fileName(), d->file.errorString()));
    return true;
}

QString Writer::error() const {
    return d->error;
}

}  // namespace jet
