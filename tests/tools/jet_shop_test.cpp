// The generator's Jet shop must be the same shop as its Member.dat, so that an
// import of the one can be compared table by table with the other.

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bench/generator.h"
#include "bench/jet_shop.h"
#include "core/passwords.h"
#include "tools/jet_readers.h"

namespace {

// The table names in the exact order that mdb-tables must list them from the written file; the
// first test also walks this list to compare each table with its SQLite twin.
const QStringList kOldTables{"hyxx", "hyczk", "hyzkk",    "czk",    "zkk",    "hyjf",    "jf",     "Njfsz",
                             "jfje", "gly",   "qx",       "rz",     "srtx",   "mrtx",    "sms_pz", "sp",
                             "lb",   "xfxx",  "xfsp",     "spjh",   "dhsp",   "dhspjl",  "tssp",   "ygxx",
                             "ygtc", "tx",    "sms_temp", "tempxf", "tempsp", "tempygtc"};

// These are the mdb-schema type names whose cells meaning() compares by value, so mdb-export's
// "1.5000" and SQLite's 1.5 both become "1.5".
bool isNumber(const QString& type) {
    static const QStringList numbers{"Long Integer", "Integer", "Byte", "Currency", "Double", "Single"};
    return numbers.contains(type);
}

// A value as the shop means it, from either side: dates with their time of
// day, numbers by value, and an empty text as NULL, since mdbtools reads a
// zero-length text as NULL.
QString meaning(const QString& type, const QVariant& value, bool fromSqlite) {
    // Booleans are checked before NULL: toLongLong() of an invalid or NULL QVariant is 0, so a
    // NULL on either side reads as "0". startsWith is needed because mdb-schema reports "Boolean
    // NOT NULL".
    if (type.startsWith(QLatin1String("Boolean"))) return value.toLongLong() ? "1" : "0";
    // isNull() catches a NULL from SQLite, and !isValid() catches the invalid QVariant that
    // mdbExport gives for NULL.
    if (value.isNull() || !value.isValid()) return "NULL";
    // Fifteen significant digits remove the difference in formatting: "1234567.8900" and
    // 1234567.89 both give "1234567.89".
    if (isNumber(type)) return QString::number(value.toDouble(), 'g', 15);
    QString text = value.toString();
    // A date stored as yyyy-MM-dd is ten characters long, so "2011-11-10" becomes "2011-11-10
    // 00:00:00" to match mdb-export's form.
    if (type == QLatin1String("DateTime") && fromSqlite && text.size() == 10)
        text += QLatin1String(" 00:00:00");
    // mdb-schema names the type "OLE (255)". The SQLite blob is turned into upper-case hex, which
    // is how mdb-export prints binary.
    if (type.startsWith(QLatin1String("OLE")) && fromSqlite)
        text = QString::fromLatin1(value.toByteArray().toHex().toUpper());
    return text.isEmpty() ? "NULL" : text;
}

// Each test gets its own temporary directory, and SetUp generates a shop there with fixed options.
// A failure in SetUp aborts the test before its body runs.
class JetShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        GeneratorOptions options;
        options.members = 80;
        options.sales = 600;
        options.years = 1;
        options.seed = 7;
        options.lastDay = QDate(2011, 12, 28);
        const Outcome generated = GenerateDatabase(m_dir.path(), options, false);
        ASSERT_TRUE(generated) << qPrintable(generated.displayText());
    }
    QString memberDat() const { return m_dir.filePath(QStringLiteral("Member.dat")); }
    // SetUp does not create this file; only WriteJetShop does.
    QString jetFile() const { return m_dir.filePath(QStringLiteral("old.mdb")); }

    QTemporaryDir m_dir;
};

TEST_F(JetShopTest, TheJetFileHoldsTheGeneratedRowsTableByTableInTheOldForms) {
    const Outcome written = WriteJetShop(memberDat(), jetFile());
    ASSERT_TRUE(written) << qPrintable(written.displayText());
    EXPECT_EQ(jet_readers::mdbTables(jetFile()), kOldTables);

    // The named connection lets the test remove it at the end without touching the default
    // connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("jet_shop_test"));
    db.setDatabaseName(memberDat());
    ASSERT_TRUE(db.open());
    for (const QString& table : kOldTables) {
        SCOPED_TRACE(table.toStdString());
        const QMap<QString, QString> types = jet_readers::mdbSchemaTypes(jetFile(), table);
        QStringList columns;
        // The header that mdb-export reports decides the column order of the SQLite select, so
        // index i means the same column on both sides.
        const QList<QVariantList> exported = jet_readers::mdbExport(jetFile(), table, &columns);
        QSqlQuery stored(db);
        ASSERT_TRUE(
            stored.exec(QStringLiteral("select %1 from %2 order by rowid").arg(columns.join(u','), table)))
            << qPrintable(stored.lastError().text());
        int row = 0;
        for (; stored.next(); ++row) {
            // This stops before exported[row] would be read past its end when SQLite holds more
            // rows.
            ASSERT_LT(row, exported.size());
            for (int i = 0; i < columns.size(); ++i) {
                const QString type = types.value(columns[i]);
                if (table == QLatin1String("gly") && columns[i] == QLatin1String("mm")) {
                    // Plain text in the old file, a hash in ours: the same password.
                    EXPECT_TRUE(PasswordMatches(stored.value(i).toString(), exported[row][i].toString()));
                    continue;
                }
                EXPECT_EQ(meaning(type, exported[row][i], false), meaning(type, stored.value(i), true))
                    << "row " << row + 1 << ", column " << qPrintable(columns[i]) << " (" << qPrintable(type)
                    << ')';
            }
        }
        // Together with the ASSERT_LT above, this makes the two row counts equal, so the Jet file
        // holds no extra rows.
        EXPECT_EQ(row, exported.size());
        if (table == QLatin1String("xfxx")) {
            // The xfxx table must hold options.sales (600) rows, so an empty sales table cannot
            // pass as a match.
            EXPECT_EQ(row, 600);
        }
    }
    db.close();
    // Dropping the last handle before removeDatabase keeps Qt from warning that the connection is
    // still in use.
    db = {};
    QSqlDatabase::removeDatabase(QStringLiteral("jet_shop_test"));
}

// Nothing is guessed: a value the old forms cannot hold stops the copy,
// names the column and leaves no file behind.
TEST_F(JetShopTest, WhatCannotBeWrittenInTheOldFormsLeavesNoFile) {
    // Each case puts one value that the old forms cannot hold into a copy of Member.dat. The named
    // text is the table.column that the error must mention.
    const struct {
        const char* sql;
        QVariant value;
        const char* named;
    } cases[] = {
        {"update gly set mm=? where glymc='admin'", HashPassword(QStringLiteral("secret")), "gly.mm"},
        {"update hyxx set csrq=? where id=1", QStringLiteral("2011-02-30"), "hyxx.csrq"},
        {"update xfxx set xfrq=? where rowid=1", QStringLiteral("2011-12-0１ 10:00:00"), "xfxx.xfrq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const QString changed = m_dir.filePath(QStringLiteral("changed.dat"));
        // QFile::copy fails if the destination exists, so the copy left by the previous case is
        // removed first.
        QFile::remove(changed);
        ASSERT_TRUE(QFile::copy(memberDat(), changed));
        {
            // The connection and the query live inside this block, so both are gone before
            // removeDatabase below.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("jet_shop_bad"));
            db.setDatabaseName(changed);
            ASSERT_TRUE(db.open());
            QSqlQuery change(db);
            change.prepare(QString::fromLatin1(c.sql));
            change.addBindValue(c.value);
            ASSERT_TRUE(change.exec()) << qPrintable(change.lastError().text());
            // Exactly one changed row proves that the where clause matched and the bad value is
            // really in the file.
            ASSERT_EQ(change.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("jet_shop_bad"));
        const Outcome written = WriteJetShop(changed, jetFile());
        EXPECT_FALSE(written);
        EXPECT_TRUE(written.displayText().contains(QLatin1String(c.named)))
            << qPrintable(written.displayText());
        EXPECT_FALSE(QFile::exists(jetFile()));
        // Neither the target file nor a ".part" file next to it may remain after a refusal.
        EXPECT_FALSE(QFile::exists(jetFile() + QStringLiteral(".part")));
    }
    // A missing input file must also fail and leave no output.
    EXPECT_FALSE(WriteJetShop(m_dir.filePath(QStringLiteral("none.dat")), jetFile()));
    EXPECT_FALSE(QFile::exists(jetFile()));
}

}  // namespace
