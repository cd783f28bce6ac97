/*
 * Checks JetFile, the reader for Access (Jet) files, against sample files found by JetSample and
 * against mdb-export from mdbtools, run as a separate process. exported parses mdb-export's CSV
 * into rows, and asExported turns a value read here into the same text. expectSameAsMdbExport uses
 * both to compare a whole table cell by cell. Other tests cover Jet 4 dates far from today, the
 * day-number conversion JetDateTime, unwrapping a picture from an OLE column with JetOlePicture,
 * and the reasons given for files that are not readable Jet files. The comparisons need mdb-export
 * installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include "db/jet_file.h"
#include "support/jet_samples.h"

namespace {

// A table as mdb-export (mdbtools' own program) prints it: dates as
// "yyyy-MM-dd HH:mm:ss", no header, NULL as nothing.
QList<QStringList> exported(const QString& file, const QString& table) {
    // -H drops the header line, and -D and -T give dates and times one format. It waits up to a
    // minute; if the tool cannot run, the test fails and the parse yields no rows.
    QProcess tool;
    tool.start(QStringLiteral("mdb-export"), {QStringLiteral("-H"), QStringLiteral("-D"),
                                             QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                                             QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    EXPECT_TRUE(tool.waitForFinished(60000)) << "mdb-export did not run (package mdbtools)";
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // A small CSV parser. Inside quotes, a doubled quote is one quote, and commas and line breaks
    // belong to the cell, so memo texts with line breaks stay in one cell. For "a""b",c followed
    // by a newline, the row is a"b and c. A row is stored only when its newline is reached.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

// What mdb-export prints for a value as read here.
QString asExported(const JetRow& row, int column, JetType type) {
    const QVariant value = row.value(column);
    // An invalid value is NULL, which mdb-export prints as nothing.
    if (!value.isValid()) return {};
    switch (type) {
        case JetType::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        // The currency value is divided by 10000 and printed with four decimals, so 123450 units
        // become 12.3450.
        case JetType::Currency: return QString::number(row.currencyUnits(column) / 10000.0, 'f', 4);
        case JetType::DateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default: return value.toString();
    }
}

// Every value of the table read here equals what mdb-export prints (a
// Single compared as the float it is: mdb-export prints 0.15000001).
void expectSameAsMdbExport(const QString& path, const QString& name) {
    JetFile file;
    ASSERT_TRUE(file.open(path)) << file.error().toStdString();
    const JetTable* table = file.table(name);
    ASSERT_NE(table, nullptr);
    const QList<QStringList> expected = exported(path, name);
    // The row counts must agree before expected[r] is indexed below.
    ASSERT_EQ(expected.size(), table->rows);
    int r = 0;
    ASSERT_TRUE(file.readRows(*table, [&](const JetRow& row) {
        for (int c = 0; c < table->columns.size(); ++c) {
            const JetType type = table->columns[c].type;
            const QString theirs = expected[r][c];
            // Both sides are narrowed to float, so mdb-export's printed digits and the double read
            // here compare at the column's own precision.
            if (type == JetType::Single && !theirs.isEmpty()) {
                EXPECT_EQ(float(row.value(c).toDouble()), theirs.toFloat()) << name.toStdString() << " row " << r;
            } else {
                EXPECT_EQ(asExported(row, c, type), theirs)
                    << name.toStdString() << " row " << r << " column " << table->columns[c].name.toStdString();
            }
        }
        ++r;
        // Returning true asks readRows for the next row.
        return true;
    })) << file.error().toStdString();
    EXPECT_EQ(r, table->rows);
}

TEST(JetFile, Jet4DatesBefore1900Before1000AndInYear9999) {
    const QString path = JetSample(QStringLiteral("DateTestDatabase.mdb"));
    JetFile file;
    ASSERT_TRUE(file.open(path)) << file.error().toStdString();
    EXPECT_EQ(file.version(), 4);
    ASSERT_EQ(file.tables().size(), 1);
    const JetTable* table = file.table(QStringLiteral("datetest"));  // any letter case
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name, QStringLiteral("DateTest"));
    QStringList columns;
    for (const JetColumn& column : table->columns) columns << column.name;
    EXPECT_EQ(columns.join(QLatin1Char(',')), QStringLiteral("IDCol,DateTimeCol,DateCol,TimeCol,LongTextCol,ShortTextCol"));
    const QList<JetType> types{JetType::Long, JetType::DateTime, JetType::DateTime,
                               JetType::DateTime, JetType::Memo, JetType::Text};
    for (int c = 0; c < types.size(); ++c) EXPECT_EQ(table->columns[c].type, types[c]) << c;

    // mdb-export gets the ordinary dates right and prints "1900-01-00" for
    // the others; those are checked against what the row's texts say and the
    // day numbers stored (days from 1899-12-30).
    const QList<QStringList> printed = exported(path, table->name);
    // One entry per table row: the expected days for the date/time, date and time columns in that
    // order.
    const QStringList expected[] = {
        {"2021-12-02", "2021-12-02", "2021-12-02"}, {"9999-01-01", "9999-01-01", "9999-01-01"},
        {"1898-01-01", "1899-01-01", "1900-01-01"}, {"0632-01-01", "0633-01-01", "0634-01-01"},
        {"2021-12-02", "2021-12-02", "2021-12-02"}, {"2021-12-02", "2021-12-02", "2021-12-02"},
    };
    int r = 0;
    ASSERT_TRUE(file.readRows(*table, [&](const JetRow& row) {
        // IDCol numbers the rows from 1, which ties each row to its expected dates.
        EXPECT_EQ(row.value(0).toLongLong(), r + 1);
        const QString says = row.value(4).toString();
        for (int c = 1; c <= 3; ++c) {
            const QDateTime moment = row.value(c).toDateTime();
            EXPECT_TRUE(moment.isValid()) << r << ":" << c;
            EXPECT_EQ(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), expected[r][c - 1] + QStringLiteral(" 00:00:00"))
                << r << ":" << c;
            // A cell where mdb-export printed a day of 00 is checked only against expected.
            if (!printed[r][c].contains(QLatin1String("-00 ")))
                EXPECT_EQ(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), printed[r][c]);
            if (says == QLatin1String("Year 9999")) EXPECT_EQ(moment.date().year(), 9999);
            if (says == QLatin1String("Pre-1000 years")) EXPECT_LT(moment.date().year(), 1000);
            // Before 1900 in the date/time and date columns; the time column
            // of that row holds 1900-01-01 itself.
            if (says == QLatin1String("Pre-1900 years") && c < 3) EXPECT_LT(moment.date().year(), 1900);
        }
        // Texts exactly as stored, line breaks and backslashes included.
        EXPECT_EQ(row.value(4).toString(), printed[r][4]);
        EXPECT_EQ(row.value(5).toString(), printed[r][5]);
        ++r;
        return true;
    })) << file.error().toStdString();
    EXPECT_EQ(r, 6);
}

TEST(JetFile, DayNumbersWithTimesOnBothSidesOfTheFirstDay) {
    // Days count from 1899-12-30. The whole part picks the day and the fraction, taken without its
    // sign, gives the time. So -1.25 is day -1, 1899-12-29, plus a quarter day, 06:00, and -0.5
    // stays on 1899-12-30 at noon.
    const struct {
        double days;
        const char* moment;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},     {0.5, "1899-12-30 12:00:00"},
        {-0.5, "1899-12-30 12:00:00"},    {-1.25, "1899-12-29 06:00:00"},
        {40905.75, "2011-12-28 18:00:00"}, {40905.9999999, "2011-12-29 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"}, {2958465.99998, "9999-12-31 23:59:58"},
    };
    // 40905.9999999 falls less than a hundredth of a second before midnight, and its case expects
    // the next day.
    for (const auto& c : cases) {
        const std::optional<QDateTime> moment = JetDateTime(c.days);
        ASSERT_TRUE(moment) << c.days;
        EXPECT_EQ(moment->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(c.moment)) << c.days;
    }
    // One day before 0100-01-01, one day after 9999-12-31, NaN and infinity must give no moment.
    for (double outside : {-657435.0, 2958466.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(JetDateTime(outside)) << outside;
}

TEST(JetFile, Jet3TablesColumnsAndValuesAsMdbExportReadsThem) {
    const QString path = JetSample(QStringLiteral("nwind.mdb"));
    JetFile file;
    ASSERT_TRUE(file.open(path)) << file.error().toStdString();
    // nwind.mdb is the Jet 3 sample.
    EXPECT_EQ(file.version(), 3);
    QStringList names;
    for (const JetTable& table : file.tables()) names << table.name;
    // Sorted, so the check does not depend on the order in which the file lists its tables.
    names.sort();
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("Categories,Customers,Employees,Order Details,Orders,"
                                                           "Products,Shippers,Suppliers,Umsätze"));
    const JetTable* employees = file.table(QStringLiteral("EMPLOYEES"));
    ASSERT_NE(employees, nullptr);
    EXPECT_TRUE(employees->columns[0].autoNumber);
    EXPECT_EQ(employees->columns[0].type, JetType::Long);
    EXPECT_EQ(employees->columns[5].type, JetType::DateTime);
    EXPECT_EQ(employees->columns[14].type, JetType::Ole);
    EXPECT_EQ(employees->columns[15].type, JetType::Memo);
    // The counter's last number: the highest order number.
    EXPECT_EQ(file.table(QStringLiteral("Orders"))->lastAutoNumber, 11077);

    // Four tables are compared in full, one of them with a non-ASCII letter in its name.
    for (const char* table : {"Orders", "Order Details", "Umsätze", "Products"})
        expectSameAsMdbExport(path, QString::fromUtf8(table));
}

TEST(JetFile, PhotoFromAnOleColumnAsThePicturesOwnBytes) {
    JetFile file;
    ASSERT_TRUE(file.open(JetSample(QStringLiteral("nwind.mdb")))) << file.error().toStdString();
    const JetTable* employees = file.table(QStringLiteral("Employees"));
    QByteArray stored;
    // The callback takes the first employee's OLE bytes and returns false to stop. The assertion
    // holds if readRows reports success or bytes were taken, so stopping early does not fail it by
    // itself.
    ASSERT_TRUE(file.readRows(*employees, [&](const JetRow& row) {
        stored = row.value(14).toByteArray();
        return false;  // the first employee is enough
    }) || !stored.isEmpty());
    // Access's wrapper round a Paint picture: its header, then the bitmap.
    ASSERT_TRUE(stored.startsWith("\x15\x1c"));
    const QByteArray picture = JetOlePicture(stored);
    ASSERT_TRUE(picture.startsWith("BM"));
    // A BMP stores its total size, little-endian, at offset 2. Matching the unwrapped length shows
    // the bitmap was cut out with nothing before or after it.
    EXPECT_EQ(picture.size(), qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(picture.constData() + 2)));
    QImage image;
    ASSERT_TRUE(image.loadFromData(picture, "BMP"));
    EXPECT_GT(image.width(), 0);
    EXPECT_GT(image.height(), 0);

    // A picture stored without a wrapper, and bytes that are no picture,
    // stay as they are.
    const QByteArray jpeg("\xff\xd8\xff\xe0 jpeg bytes \xff\xd9", 18);
    // Bytes without the wrapper header must come back unchanged.
    EXPECT_EQ(JetOlePicture(jpeg), jpeg);
    const QByteArray other("\x15\x1c\x04\x00 not an object");
    // These begin like the wrapper but hold no object after it, and must also come back unchanged.
    EXPECT_EQ(JetOlePicture(other), other);
}

// Files the import must refuse before reading anything: each gives a reason
// that names what is wrong.
TEST(JetFile, RefusesWhatIsNoReadableJetFile) {
    QTemporaryDir dir;
    const QByteArray jet4 = [] {
        QFile sample(JetSample(QStringLiteral("DateTestDatabase.mdb")));
        return sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray();
    }();
    ASSERT_FALSE(jet4.isEmpty());
    // The Jet 4 sample with 15 bytes of its signature text replaced and the byte at 0x14 changed;
    // the reason must name .accdb.
    QByteArray ace = jet4;
    ace.replace(4, 15, "Standard ACE DB");
    ace[0x14] = 0x03;
    // cut loses its last 1000 bytes and noPages keeps only the first 3 × 4096 bytes; both must be
    // refused as 已损坏.
    QByteArray cut = jet4.left(jet4.size() - 1000);
    QByteArray noPages = jet4.left(3 * 4096);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"notes.txt", QByteArray("会员名单\n张三,13800000000\n").repeated(300), "不是 Access（Jet）数据库文件"},
        {"Member.accdb", ace, ".accdb"},
        {"cut.mdb", cut, "已损坏"},
        {"pages.mdb", noPages, "已损坏"},
        {"empty.mdb", QByteArray(), "不是 Access（Jet）数据库文件"},
    };
    for (const auto& c : cases) {
        const QString path = QDir(dir.path()).filePath(QLatin1String(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        JetFile file;
        bool read = file.open(path);
        // A file cut short can pass the first look: its rows cannot be read.
        for (const JetTable& table : file.tables())
            read = read && file.readRows(table, [](const JetRow&) { return true; });
        // Every case must fail, either at open or while reading a table, and leave the expected
        // reason in error().
        EXPECT_FALSE(read) << c.name;
        EXPECT_TRUE(file.error().contains(QString::fromUtf8(c.reason))) << c.name << ": " << file.error().toStdString();
    }
    JetFile missing;
    // A file that does not exist is refused at open.
    EXPECT_FALSE(missing.open(QDir(dir.path()).filePath(QStringLiteral("none.mdb"))));
}

}  // namespace
