// The Jet writer is only as good as what other readers make of its files:
// every test writes a file and reads it back with mdbtools and mdb-reader.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cmath>

#include "jet_writer.h"
#include "tools/jet_readers.h"

namespace {

using jet::Column;
using jet::Type;
using jet::Writer;

// This builds the {"date": text} form that mdbReader uses, so expected values compare equal to its
// QJsonValues.
QJsonValue date(const char* iso) {
    return QJsonObject{{QStringLiteral("date"), QString::fromLatin1(iso)}};
}
// toHex gives lower case, which is the form compared with mdb-reader. The expected mdb-export text
// is upper-cased separately in each case.
QJsonValue hex(const QByteArray& bytes) {
    return QJsonObject{{QStringLiteral("hex"), QString::fromLatin1(bytes.toHex())}};
}
// The readers' UTC texts are expected to carry these clock fields unchanged: at(2024, 2, 29, 8,
// 15, 30) must read back as "2024-02-29T08:15:30.000Z".
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
QByteArray someBytes(int size) {
    QByteArray b(size, '\0');
    // Byte i is (7i + i/256) mod 256. Since 7 × 256 ≡ 0, the i/256 term is all that shifts each
    // 256-byte block: byte 0 is 00, byte 1 is 07, byte 256 is 01.
    for (int i = 0; i < size; ++i) b[i] = char((i * 7 + i / 256) & 0xff);
    return b;
}

// Each test writes its files into a fresh temporary directory; path() names a file there.
class JetWriterTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// One column per case, one row of the values, then a row of NULLs.
struct Case {
    const char* what;
    // Its name, type and autoNumber flag are also used when the second row is checked.
    Column column;
    // This value goes into the first row; an invalid QVariant on the counter lets the writer
    // number the row.
    QVariant value;
    QVariant exported;  // mdb-export's text; invalid where it prints NULL
    QJsonValue read;    // mdb-reader's value
};

// One table holds a column per case. Row 1 holds the values and row 2 the NULLs, and each cell is
// checked in both mdb-export and mdb-reader.
TEST_F(JetWriterTest, EveryKindOfValueReadsBackTheSameInBothReaders) {
    const QString chinese = QStringLiteral("会员张三，储值卡余额");
    const QString longChinese = QString(chinese).repeated(200);  // 4000 bytes: own page
    const QString longAscii = QStringLiteral("Remarks, line after line. ").repeated(200);  // 5200 characters
    const QString shortAscii = QStringLiteral("0123456789").repeated(100);  // compressed, then own page
    const QByteArray photo = someBytes(150000);
    const QByteArray thumb = someBytes(3000);
    // 255 copies of one CJK character fill a Text(255) column to its limit, which needs no
    // compression.
    const QString maxText = QStringLiteral("星").repeated(255);
    // Currency reads back with four decimals, so 0.1 + 0.2 (0.30000000000000004) must come back as
    // "0.3000". A Single 0.1 prints as "0.1" in mdb-export, while mdb-reader gives the float's
    // exact value, double(0.1f).
    const Case cases[] = {
        {"counter", {"id", Type::Long, 50, true}, QVariant(), "1", 1},
        {"yes", {"yes", Type::Boolean}, true, "1", true},
        {"no", {"no", Type::Boolean}, false, "0", false},
        {"byte", {"byte", Type::Byte}, 255, "255", 255},
        {"integer", {"integer", Type::Integer}, -32768, "-32768", -32768},
        {"long", {"long", Type::Long}, qint64(-2147483647) - 1, "-2147483648", -2147483648.0},
        {"currency", {"knje", Type::Currency}, 1234567.89, "1234567.8900", "1234567.8900"},
        {"currency from a sum", {"hyjf", Type::Currency}, 0.1 + 0.2, "0.3000", "0.3000"},
        {"negative currency", {"qk", Type::Currency}, -0.01, "-0.0100", "-0.0100"},
        {"single", {"single", Type::Single}, 0.1, "0.1", double(0.1f)},
        {"double", {"double", Type::Double}, 12345.678901234, "12345.678901234", 12345.678901234},
        {"first day",
         {"d0", Type::DateTime},
         at(1899, 12, 30),
         "1899-12-30 00:00:00",
         date("1899-12-30T00:00:00.000Z")},
        {"time of day",
         {"d1", Type::DateTime},
         at(2024, 2, 29, 8, 15, 30),
         "2024-02-29 08:15:30",
         date("2024-02-29T08:15:30.000Z")},
        {"a day only",
         {"d2", Type::DateTime},
         QDate(1900, 3, 1),
         "1900-03-01 00:00:00",
         date("1900-03-01T00:00:00.000Z")},
        {"after 2100",
         {"d3", Type::DateTime},
         at(2188, 12, 31, 23, 59, 59),
         "2188-12-31 23:59:59",
         date("2188-12-31T23:59:59.000Z")},
        // mdbtools reads a zero-length text as NULL; the file holds "" (mdb-reader shows it).
        {"empty text", {"empty", Type::Text, 10}, QString(), QVariant(), QString()},
        {"blanks kept",
         {"hyxm", Type::Text, 20},
         QStringLiteral("  张 三  "),
         QStringLiteral("  张 三  "),
         QStringLiteral("  张 三  ")},
        {"ascii, compressed",
         {"hykh", Type::Text, 20},
         QStringLiteral("NO.000123"),
         QStringLiteral("NO.000123"),
         QStringLiteral("NO.000123")},
        {"mixed, compressed",
         {"dz", Type::Text, 50},
         QStringLiteral("A区3号, \"丰\"\nB"),
         QStringLiteral("A区3号, \"丰\"\nB"),
         QStringLiteral("A区3号, \"丰\"\nB")},
        // 一 is U+4E00: a low byte of 0 cannot be compressed.
        {"cannot compress",
         {"bz1", Type::Text, 10},
         QStringLiteral("一a"),
         QStringLiteral("一a"),
         QStringLiteral("一a")},
        {"255 characters", {"bz2", Type::Text, 255}, maxText, maxText, maxText},
        {"memo in the row", {"m0", Type::Memo}, chinese, chinese, chinese},
        {"memo on a page", {"m1", Type::Memo}, longChinese, longChinese, longChinese},
        {"compressed memo on a page", {"m2", Type::Memo}, shortAscii, shortAscii, shortAscii},
        {"memo over pages", {"m3", Type::Memo}, longAscii, longAscii, longAscii},
        {"ole in the row",
         {"o0", Type::Ole},
         someBytes(10),
         QString::fromLatin1(someBytes(10).toHex().toUpper()),
         hex(someBytes(10))},
        {"ole on a page", {"o1", Type::Ole}, thumb, QString::fromLatin1(thumb.toHex().toUpper()), hex(thumb)},
        {"ole over pages",
         {"zp", Type::Ole},
         photo,
         QString::fromLatin1(photo.toHex().toUpper()),
         hex(photo)},
    };
    QList<Column> columns;
    QVariantList values, nulls;
    for (const Case& c : cases) {
        columns.append(c.column);
        values.append(c.value);
        // A Boolean column gets false instead of NULL, because the writer refuses a NULL Boolean
        // (see the sfyx case in the refusal test).
        nulls.append(c.column.type == Type::Boolean ? QVariant(false) : QVariant());
    }
    Writer writer(path("types.mdb"));
    // The table name is not ASCII, so its round trip is checked too.
    ASSERT_TRUE(writer.addTable(QStringLiteral("类型"), columns)) << qPrintable(writer.error());
    ASSERT_TRUE(writer.addRow(values)) << qPrintable(writer.error());
    ASSERT_TRUE(writer.addRow(nulls)) << qPrintable(writer.error());
    // The file is only complete after finish(), so both readers open it only after this point.
    ASSERT_TRUE(writer.finish()) << qPrintable(writer.error());

    QStringList header;
    const auto exported = jet_readers::mdbExport(path("types.mdb"), QStringLiteral("类型"), &header);
    // mdbReader returns every user table; only this table's rows are taken.
    const QJsonArray read =
        jet_readers::mdbReader(path("types.mdb"))[QStringLiteral("类型")][QStringLiteral("rows")].toArray();
    ASSERT_EQ(exported.size(), 2);
    ASSERT_EQ(read.size(), 2);
    const QJsonArray readFirst = read[0].toArray(), readNulls = read[1].toArray();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The header order must be the declaration order; the value checks below rely on this
        // index.
        EXPECT_EQ(header.value(i), c.column.name);
        EXPECT_EQ(exported[0].value(i), c.exported);
        EXPECT_EQ(readFirst[i], c.read);
        const bool isBool = c.column.type == Type::Boolean;
        // In the NULL row, the counter numbers itself (2), a Boolean shows its false as "0", and
        // every other column is a NULL, which mdb-export shows as an invalid QVariant.
        const QVariant exportedNull = c.column.autoNumber ? QVariant("2")
                                      : isBool            ? QVariant("0")
                                                          : QVariant();
        // mdb-reader shows the same row as the number 2, false and JSON null.
        const QJsonValue readNull = c.column.autoNumber ? QJsonValue(2)
                                    : isBool            ? QJsonValue(false)
                                                        : QJsonValue();
        EXPECT_EQ(exported[1].value(i), exportedNull);
        EXPECT_EQ(readNulls[i], readNull);
    }
}

// Both readers must see the same column types and table list that the writer declared.
TEST_F(JetWriterTest, TypesAndTablesAreWhatBothReadersList) {
    Writer writer(path("schema.mdb"));
    ASSERT_TRUE(writer.addTable(QStringLiteral("hyxx"), {{"id", Type::Long, 50, true},
                                                         {"hykh", Type::Text, 20},
                                                         {"sr", Type::DateTime},
                                                         {"knje", Type::Currency},
                                                         {"sfyx", Type::Boolean},
                                                         {"zp", Type::Ole},
                                                         {"bz", Type::Memo},
                                                         {"zk", Type::Single},
                                                         {"jf", Type::Double},
                                                         {"xb", Type::Byte},
                                                         {"cs", Type::Integer}}));
    // This table gets no rows, to check that an empty table is still listed and reads back with no
    // rows.
    ASSERT_TRUE(writer.addTable(QStringLiteral("empty"), {{"a", Type::Text, 1}}));
    ASSERT_TRUE(writer.finish()) << qPrintable(writer.error());

    // mdb-tables keeps the order in which the tables were added.
    EXPECT_EQ(jet_readers::mdbTables(path("schema.mdb")), QStringList({"hyxx", "empty"}));
    // mdb-schema adds NOT NULL to Boolean and a (255) to OLE and Memo columns.
    const QMap<QString, QString> expected{{"id", "Long Integer"},
                                          {"hykh", "Text (20)"},
                                          {"sr", "DateTime"},
                                          {"knje", "Currency"},
                                          {"sfyx", "Boolean NOT NULL"},
                                          {"zp", "OLE (255)"},
                                          {"bz", "Memo/Hyperlink (255)"},
                                          {"zk", "Single"},
                                          {"jf", "Double"},
                                          {"xb", "Byte"},
                                          {"cs", "Integer"}};
    EXPECT_EQ(jet_readers::mdbSchemaTypes(path("schema.mdb"), QStringLiteral("hyxx")), expected);

    const QJsonObject tables = jet_readers::mdbReader(path("schema.mdb"));
    // QJsonObject keeps its keys sorted, so this order comes from mdbReader's object, not from the
    // file.
    EXPECT_EQ(tables.keys(), QStringList({"empty", "hyxx"}));
    QStringList types;
    for (const QJsonValue c : tables[QStringLiteral("hyxx")][QStringLiteral("columns")].toArray())
        types.append(c[QStringLiteral("name")].toString() + u':' + c[QStringLiteral("type")].toString());
    // mdb-reader names a Single "float".
    EXPECT_EQ(types, QStringList({"id:long", "hykh:text", "sr:datetime", "knje:currency", "sfyx:boolean",
                                  "zp:ole", "bz:memo", "zk:float", "jf:double", "xb:byte", "cs:integer"}));
    EXPECT_TRUE(tables[QStringLiteral("empty")][QStringLiteral("rows")].toArray().isEmpty());
}

// mdb-export prints no date before 1899-12-30 or far in the future, so the
// stored day numbers are read through libmdb itself.
TEST_F(JetWriterTest, DatesBeforeTheFirstDayAndFarYearsKeepTheirDayNumbers) {
    // Here days is the number that libmdb reads. For example, 1899-12-29 is -1, and 9999-12-31
    // 23:59:59 is 2958465 + 86399/86400. A null read means mdb-reader's value is not compared.
    const struct {
        QDateTime value;
        double days;
        const char* read;
    } cases[] = {
        {at(1899, 12, 29), -1, "1899-12-29T00:00:00.000Z"},
        {at(1850, 6, 1), -18109, "1850-06-01T00:00:00.000Z"},
        {at(1000, 1, 1), -328716, "1000-01-01T00:00:00.000Z"},
        {at(100, 1, 1), -657434, "0100-01-01T00:00:00.000Z"},
        {at(9999, 12, 31, 23, 59, 59), 2958465 + 86399 / 86400.0, "9999-12-31T23:59:59.000Z"},
        // Before the first day the whole days count down but the time of day
        // up, as Jet itself stores it; mdb-reader takes the number as a plain
        // offset (1899-12-28 18:00), so only libmdb's number is compared.
        {at(1899, 12, 29, 6, 0), -1.25, nullptr},
    };
    Writer writer(path("dates.mdb"));
    ASSERT_TRUE(writer.addTable(QStringLiteral("d"), {{"d", Type::DateTime}}));
    for (const auto& c : cases) ASSERT_TRUE(writer.addRow({c.value})) << qPrintable(writer.error());
    // A final NULL row checks that a missing date is told apart from every real day number.
    ASSERT_TRUE(writer.addRow({QVariant()}));
    ASSERT_TRUE(writer.finish()) << qPrintable(writer.error());

    const QList<double> days =
        jet_readers::libmdbDays(path("dates.mdb"), QStringLiteral("d"), QStringLiteral("d"));
    const QJsonArray read =
        jet_readers::mdbReader(path("dates.mdb"))[QStringLiteral("d")][QStringLiteral("rows")].toArray();
    // There is one value per case plus the NULL row.
    ASSERT_EQ(days.size(), int(std::size(cases)) + 1);
    ASSERT_EQ(read.size(), days.size());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].value.toString(Qt::ISODate).toStdString());
        // EXPECT_DOUBLE_EQ allows only a few ULPs, so the fraction of the day must come through
        // exactly as computed.
        EXPECT_DOUBLE_EQ(days[i], cases[i].days);
        if (cases[i].read) {
            EXPECT_EQ(read[i].toArray()[0], date(cases[i].read));
        }
    }
    // libmdbDays gives NaN for NULL, and mdb-reader gives JSON null.
    EXPECT_TRUE(std::isnan(days.last()));
    EXPECT_TRUE(read.last().toArray()[0].isNull());
}

// Thousands of rows over many pages, with long values on pages in between:
// the table's pages spread too far for one inline usage map.
TEST_F(JetWriterTest, ALargeTableReadsBackRowForRowInOrder) {
    const int rows = 6000;
    // Thirty repeats keep every name within Text(255): "会员6000号" is 7 characters, which gives 210.
    const auto name = [](int i) { return QStringLiteral("会员%1号").arg(i).repeated(30); };
    Writer writer(path("large.mdb"));
    ASSERT_TRUE(
        writer.addTable(QStringLiteral("hyxx"),
                        {{"id", Type::Long, 50, true}, {"hyxm", Type::Text, 255}, {"bz", Type::Memo}}));
    for (int i = 1; i <= rows; ++i) {
        // Every tenth row carries a memo; for row 6000, "备注 6000 " is 8 characters × 40 = 320.
        const QVariant memo =
            i % 10 == 0 ? QVariant(QStringLiteral("备注 %1 ").arg(i).repeated(40)) : QVariant();
        // The NULL id asks for the counter, which must number the rows 1 to 6000 in order.
        ASSERT_TRUE(writer.addRow({QVariant(), name(i), memo})) << qPrintable(writer.error());
    }
    // A second table written after the large one must still be found and read.
    ASSERT_TRUE(writer.addTable(QStringLiteral("after"), {{"n", Type::Long}}));
    ASSERT_TRUE(writer.addRow({7}));
    ASSERT_TRUE(writer.finish()) << qPrintable(writer.error());
    // More than 2 MiB means the file spans far more pages than a small table uses.
    EXPECT_GT(QFileInfo(path("large.mdb")).size(), 2 * 1024 * 1024);

    const auto exported = jet_readers::mdbExport(path("large.mdb"), QStringLiteral("hyxx"));
    const QJsonObject tables = jet_readers::mdbReader(path("large.mdb"));
    const QJsonArray read = tables[QStringLiteral("hyxx")][QStringLiteral("rows")].toArray();
    ASSERT_EQ(exported.size(), rows);
    ASSERT_EQ(read.size(), rows);
    for (int i = 1; i <= rows; ++i) {
        const QString memo = i % 10 == 0 ? QStringLiteral("备注 %1 ").arg(i).repeated(40) : QString();
        // ASSERT stops at the first wrong row, so a mismatch does not report 6000 failures.
        ASSERT_EQ(exported[i - 1],
                  QVariantList({QString::number(i), name(i), memo.isEmpty() ? QVariant() : memo}))
            << "row " << i;
        ASSERT_EQ(read[i - 1], QJsonArray({i, name(i), memo.isEmpty() ? QJsonValue() : QJsonValue(memo)}))
            << "row " << i;
    }
    EXPECT_EQ(jet_readers::mdbExport(path("large.mdb"), QStringLiteral("after")),
              QList<QVariantList>({{"7"}}));
}

// A refused table or row is reported and leaves the file as it was: the
// rows around it are all that the readers find.
TEST_F(JetWriterTest, RefusedInputIsNamedAndLeavesNothingBehind) {
    // Every refusal here must leave the writer able to go on, and the file must end up as if the
    // refusal never happened.
    Writer writer(path("refused.mdb"));
    // A row before any table is refused.
    EXPECT_FALSE(writer.addRow({1}));
    EXPECT_FALSE(writer.addTable(QStringLiteral("MSysAccounts"), {{"a", Type::Long}}));
    // 300 is over the 255 limit that the earlier Text(255) case reaches.
    EXPECT_FALSE(writer.addTable(QStringLiteral("t"), {{"a", Type::Text, 300}}));
    // An autonumber flag on a Text column is refused.
    EXPECT_FALSE(writer.addTable(QStringLiteral("t"), {{"a", Type::Text, 20, true}}));
    // Two column names that differ only in case are refused.
    EXPECT_FALSE(writer.addTable(QStringLiteral("t"), {{"a", Type::Long}, {"A", Type::Long}}));
    const QList<Column> columns{{"id", Type::Long, 50, true}, {"hykh", Type::Text, 5}, {"xb", Type::Byte},
                                {"cs", Type::Integer},        {"sfyx", Type::Boolean}, {"sr", Type::DateTime},
                                {"knje", Type::Currency},     {"zp", Type::Ole}};
    ASSERT_TRUE(writer.addTable(QStringLiteral("t"), columns));
    // "K1" fits Text(5), and QByteArray("x") is read back as the hex "78".
    const QVariantList good{QVariant(), QStringLiteral("K1"), 1,   1,
                            true,       at(2020, 1, 1),       1.5, QByteArray("x")};
    ASSERT_TRUE(writer.addRow(good));
    // Each entry replaces one column of the good row. For example, "K12345" is 6 characters for a
    // Text(5) column, 256 is over a Byte, 40000 is over an Integer, and 2^40 is over a Long. The
    // error text must contain "column <name>".
    const struct {
        int column;
        QVariant value;
        const char* named;
    } bad[] = {
        {1, QStringLiteral("K12345"), "hykh"},
        {1, 12, "hykh"},
        {2, 256, "xb"},
        {3, 40000, "cs"},
        {4, QVariant(), "sfyx"},
        {5, QStringLiteral("2020-01-01"), "sr"},
        {6, std::nan(""), "knje"},
        {7, QStringLiteral("photo"), "zp"},
        {0, qint64(1) << 40, "id"},
    };
    for (const auto& b : bad) {
        QVariantList row = good;
        // The photo is large enough for a page of its own, which must not be written either.
        row[7] = QByteArray(5000, 'p');
        // For the zp case, the bad value replaces the large photo set just above.
        row[b.column] = b.value;
        EXPECT_FALSE(writer.addRow(row)) << b.named;
        EXPECT_TRUE(writer.error().contains(QStringLiteral("column %1").arg(QLatin1String(b.named))))
            << qPrintable(writer.error());
    }
    // A row one value short is refused.
    EXPECT_FALSE(writer.addRow(good.mid(1)));
    // This row must get id 2: the refused rows used no counter value.
    ASSERT_TRUE(writer.addRow(good));
    ASSERT_TRUE(writer.finish());
    // Once the file is finished, it takes no more rows and no second finish().
    EXPECT_FALSE(writer.addRow(good));
    EXPECT_FALSE(writer.finish());

    // Currency 1.5 prints as "1.5000" and a true Boolean as "1".
    const QVariantList expected{"1", "K1", "1", "1", "1", "2020-01-01 00:00:00", "1.5000", "78"};
    QVariantList second = expected;
    second[0] = "2";
    EXPECT_EQ(jet_readers::mdbExport(path("refused.mdb"), QStringLiteral("t")),
              QList<QVariantList>({expected, second}));
    EXPECT_EQ(jet_readers::mdbReader(path("refused.mdb"))[QStringLiteral("t")][QStringLiteral("rows")]
                  .toArray()
                  .size(),
              2);

    // The same two rows written without the refusals give the same file: the
    // refused rows' photos left no page behind.
    Writer clean(path("clean.mdb"));
    ASSERT_TRUE(clean.addTable(QStringLiteral("t"), columns));
    ASSERT_TRUE(clean.addRow(good) && clean.addRow(good) && clean.finish());
    QFile a(path("refused.mdb")), b(path("clean.mdb"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Byte-for-byte equality shows that the refused rows left nothing in the file.
    EXPECT_TRUE(a.readAll() == b.readAll());
}

TEST_F(JetWriterTest, AFileThatCannotBeWrittenIsReported) {
    // The folder does not exist, so the failure already shows at addTable. The error must name the
    // file.
    Writer writer(m_dir.filePath(QStringLiteral("no/such/folder/x.mdb")));
    EXPECT_FALSE(writer.addTable(QStringLiteral("t"), {{"a", Type::Long}}));
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.error().contains(QStringLiteral("x.mdb"))) << qPrintable(writer.error());
}

}  // namespace
