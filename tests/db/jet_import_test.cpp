#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include "bench/generator.h"
#include "bench/jet_shop.h"
#include "core/data_module.h"
#include "core/formatting.h"
#include "core/passwords.h"
#include "db/jet_file.h"
#include "db/jet_import.h"
#include "jet_writer.h"
#include "support/jet_samples.h"
#include "support/test_db.h"

namespace {

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// A JPEG as the old program's photo box kept it: inside the wrapper Access
// puts round an embedded object.
const QByteArray kJpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00 picture \xff\xd9", 22);

QByteArray wrapped(const QByteArray& picture) {
    QByteArray ole("\x15\x1c\x14\x00", 4);
    ole += QByteArray(16, '\0');  // the rest of Access's header
    const auto u32 = [](quint32 v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    const QByteArray native = QByteArray("head") + picture;
    ole += u32(0x0501) + u32(2) + u32(8) + QByteArray("Package", 8) + u32(0) + u32(0) + u32(native.size()) + native;
    return ole + QByteArray(12, '\0');
}

struct OldTable {
    QString name;
    QList<jet::Column> columns;
    QList<QVariantList> rows;
};

using jet::Type;
const QVariant null;

// A small shop as the old program kept it, with what such files hold: Chinese
// names with blanks as typed, dates before 1900 and after 2100, empty dates,
// yes/no, currency, doubles with binary noise, a wrapped photo, plain-text
// operator passwords, a table and a column this program does not know,
// table names in capitals.
QList<OldTable> smallShop() {
    const auto text = [](const char* name, int chars = 50) { return jet::Column{QString::fromUtf8(name), Type::Text, chars}; };
    const auto col = [](const char* name, Type type) { return jet::Column{QString::fromUtf8(name), type}; };
    return {
        {"hyxx",
         {{"id", Type::Long, 0, true}, text("hykh", 20), text("hyxm"), text("xb", 2), col("csrq", Type::DateTime),
          text("klx", 1), text("klxmc", 10), text("kmc"), col("hyjf", Type::Double), col("hyje", Type::Currency),
          col("knje", Type::Currency), text("zxzt", 1), col("bzxx", Type::Memo), col("jrrq", Type::DateTime),
          text("fdid", 17), col("photo", Type::Ole), text("qq", 12)},
         {{1, "A001", " 张三 ", "男", at(1890, 5, 6), "1", "储值卡", "普通会员", 10.5, 1234.56, 1234.56, "0",
           "第一行\r\n第二行", at(2011, 12, 28), "20111228093000123", wrapped(kJpeg), "12345"},
          {2, "A002", "李四", "女", null, "0", "折扣卡", "普通会员", 0.1 + 0.2, 88.8, null, "0", null,
           at(2150, 1, 1), null, null, null},
          {7, "a001", "王五", "男", at(1975, 1, 2), "2", "计次卡", "普通会员", 0.0, 0.0, 12.0, "1", "",
           at(2012, 1, 1), null, QByteArray("not a picture"), null}}},
        {"HYCZK",
         {text("hykh", 20), text("kid", 6), text("kzt", 4), col("khrq", Type::DateTime), text("mm", 10),
          col("dqje", Type::Currency), col("ljje", Type::Currency), col("jzzt", Type::Integer), text("jzrq", 10),
          text("zdsj", 1)},
         {{"A001", "01", "可用", at(2011, 12, 28), "1234", 1234.56, 100.0, 0, null, "0"},
          {"a001", "02", "不可用", at(2012, 1, 1), null, 12.0, 0.0, 1, "2012-12-31", "0"}}},
        {"hyzkk",
         {text("hykh", 20), text("kid", 6), text("kzt", 4), col("khrq", Type::DateTime), col("jf", Type::Double),
          col("ljje", Type::Currency)},
         {{"A002", "01", "可用", at(2150, 1, 1), 0.1 + 0.2, 88.8}}},
        {"hyjf",
         {text("hykh", 20), col("jfrq", Type::DateTime), col("jfje", Type::Currency), col("yhje", Type::Currency),
          col("sjjf", Type::Currency), text("czy"), text("qtbz"), col("xj", Type::Currency)},
         {{"A001", at(2011, 12, 28, 9, 30, 5), 1000.0, 234.56, 1234.56, "admin", "会员开户交费", 1000.0},
          {"a001", at(2012, 1, 1, 0, 0, 0), 120.0, 0.0, 12.0, "店长", "会员开户交费", 120.0}}},
        {"jf", {{"id", Type::Long, 0, true}, col("jf", Type::Double), col("mr", Type::Boolean)}, {{3, 10.0, true}}},
        {"Njfsz",
         {col("id", Type::Long), text("cxjfsz", 1), col("ifspxfjf", Type::Boolean), col("lijf", Type::Boolean),
          col("qyjsrjf", Type::Boolean), col("jsrjf", Type::Double), col("sfyxxs", Type::Boolean),
          col("xssfct", Type::Boolean), col("yxxgxfje", Type::Boolean)},
         {{1, "1", true, false, true, 5.0, false, true, false}}},
        {"gly", {text("id", 10), text("glymc"), text("mm")}, {{"0001", "admin", "old secret"}, {"0002", "店长", null}}},
        {"XFXX",
         {text("id", 20), text("hykh", 20), col("xfrq", Type::DateTime), col("xfje", Type::Currency),
          col("dzhje", Type::Currency), col("sdjf", Type::Double), col("xj", Type::Currency),
          col("czk", Type::Currency), text("czy")},
         {{"2012010110001", "A001", at(2012, 1, 1, 0, 0, 0), 30.5, 30.5, 3.0, 0.0, 30.5, "admin"},
          {"2012010110002", "a001", at(2012, 1, 1, 18, 5, 9), 2.0, 2.0, 0.0, 0.0, 2.0, "店长"}}},
        {"xfsp",
         {text("xfid", 20), text("hykh", 20), text("spid", 10), col("dj", Type::Currency), col("sl", Type::Double),
          col("dzl", Type::Double), col("zhje", Type::Currency), col("hjje", Type::Currency)},
         {{"2012010110001", "A001", "S1", 10.0, 3.0, 1.0, 10.0, 30.0},
          {"2012010110001", "A001", "S2", 0.5, 1.0, 1.0, 0.5, 0.5}}},
        {"ygxx", {col("id", Type::Long), text("ygmc"), text("zw")}, {{3, "小王", "美发师"}}},
        {"ygtc",
         {col("yg", Type::Long), col("rq", Type::DateTime), text("xsid", 20), text("hykh", 20), text("spid"),
          col("sl", Type::Double), col("xfje", Type::Currency), col("tclb", Type::Double), col("tcje", Type::Double)},
         {{9, at(2012, 1, 1), "2012010110001", "A001", "S1", 3.0, 10.0, 1.0, 5.0}}},
        {"hyxx_bak", {text("hykh", 20)}, {{"A001"}}},
    };
}

bool writeShop(const QString& path, const QList<OldTable>& tables) {
    jet::Writer writer(path);
    for (const OldTable& table : tables) {
        bool written = writer.addTable(table.name, table.columns);
        for (const QVariantList& row : table.rows) written = written && writer.addRow(row);
        EXPECT_TRUE(written) << table.name.toStdString() << ": " << writer.error().toStdString();
        if (!written) return false;
    }
    const bool done = writer.finish();
    EXPECT_TRUE(done) << writer.error().toStdString();
    return done;
}

class ImportFromJet : public ::testing::Test {
protected:
    // Writes the shop (changed by tweak) and imports it into the test's
    // database, a file or a server database made by --init-db.
    Outcome import(const std::function<void(QList<OldTable>&)>& tweak = {}, const ImportProgress& progress = {}) {
        QList<OldTable> tables = smallShop();
        if (tweak) tweak(tables);
        m_old = QDir(m_t.dir()).filePath(QStringLiteral("old.dat"));
        QFile::remove(m_old);
        if (!writeShop(m_old, tables)) return Outcome::invalid(QStringLiteral("writer"));
        JetFile file;
        if (!file.open(m_old)) return Outcome::invalid(file.error());
        return ImportJet(file, m_t.db(), progress, &m_summary);
    }

    // Refused imports must leave the database exactly as it was.
    void expectRefused(const std::function<void(QList<OldTable>&)>& tweak, const QStringList& named) {
        const QString before = m_t.dump();
        const Outcome imported = import(tweak);
        ASSERT_FALSE(imported);
        for (const QString& part : named)
            EXPECT_TRUE(imported.message().contains(part)) << imported.message().toStdString() << " lacks "
                                                          << part.toStdString();
        EXPECT_EQ(m_t.dump(), before);
    }

    TestDatabase m_t;
    QString m_old;
    QString m_summary;
};

TEST_F(ImportFromJet, EveryTableRowAndValueInThisProgramsForms) {
    const Outcome imported = import();
    ASSERT_TRUE(imported) << imported.displayText().toStdString();
    TestDatabase& t = m_t;

    // Members: numbers kept, texts exactly (blanks, line breaks, letter
    // case), days as days, NULL stays NULL, money through the shared rule.
    EXPECT_EQ(t.joined(QStringLiteral("select id, hykh, hyxm, csrq, klx, hyjf, hyje, knje, bzxx, jrrq, fdid"
                                      " from hyxx order by id")),
              QStringLiteral("1:A001: 张三 :1890-05-06:1:10.5:1234.56:1234.56:第一行\r\n第二行:2011-12-28:20111228093000123|"
                             "2:A002:李四::0:0.3:88.8:::2150-01-01:|"
                             "7:a001:王五:1975-01-02:2:0:0:12::2012-01-01:"));
    // The photo without its wrapper; bytes that are no picture as they were.
    EXPECT_EQ(t.scalar(QStringLiteral("select photo from hyxx where id=1")).toByteArray(), kJpeg);
    EXPECT_EQ(t.scalar(QStringLiteral("select photo from hyxx where id=7")).toByteArray(), QByteArray("not a picture"));
    EXPECT_EQ(t.joined(QStringLiteral("select hykh, kzt, khrq, mm, dqje, jzzt, jzrq from hyczk order by kid")),
              QStringLiteral("A001:可用:2011-12-28:1234:1234.56:0:|a001:不可用:2012-01-01::12:1:2012-12-31"));
    // Moments keep their time of day, midnight included.
    EXPECT_EQ(t.joined(QStringLiteral("select jfrq, jfje, yhje, sjjf, czy from hyjf order by jfrq")),
              QStringLiteral("2011-12-28 09:30:05:1000:234.56:1234.56:admin|2012-01-01 00:00:00:120:0:12:店长"));
    EXPECT_EQ(t.joined(QStringLiteral("select id, xfrq, xfje, czk from xfxx order by id")),
              QStringLiteral("2012010110001:2012-01-01 00:00:00:30.5:30.5|2012010110002:2012-01-01 18:05:09:2:2"));
    // Yes/no as 1/0, in a table the old file names with a capital.
    EXPECT_EQ(t.joined(QStringLiteral("select cxjfsz, ifspxfjf, lijf, qyjsrjf, jsrjf, sfyxxs, xssfct, yxxgxfje from njfsz")),
              QStringLiteral("1:1:0:1:5:0:1:0"));
    EXPECT_EQ(t.joined(QStringLiteral("select id, jf, mr from jf")), QStringLiteral("3:10:1"));

    // Operator passwords hashed, never kept in plain text.
    const QString adminPassword = t.scalar(QStringLiteral("select mm from gly where id='0001'")).toString();
    EXPECT_TRUE(IsPasswordHash(adminPassword));
    EXPECT_TRUE(PasswordMatches(adminPassword, QStringLiteral("old secret")));
    EXPECT_TRUE(PasswordMatches(t.scalar(QStringLiteral("select mm from gly where id='0002'")).toString(), QString()));
    EXPECT_FALSE(m_summary.contains(QStringLiteral("old secret")));

    // Tables the old file lacks keep the starting rows of a new database.
    EXPECT_EQ(t.joined(QStringLiteral("select kmc from zkk")), QStringLiteral("普通会员"));
    EXPECT_EQ(t.count(QStringLiteral("jfje")), 1);

    // Counters continue after the old numbers; employee numbers also after
    // every number commissions name.
    t.exec(QStringLiteral("insert into hyxx (hykh, hyxm) values ('N1', '新会员')"));
    EXPECT_GT(t.scalar(QStringLiteral("select id from hyxx where hykh='N1'")).toLongLong(), 7);
    t.exec(QStringLiteral("insert into ygxx (ygmc) values ('新员工')"));
    EXPECT_GT(t.scalar(QStringLiteral("select id from ygxx where ygmc='新员工'")).toLongLong(), 9);

    // The per-day sums are made from the sales, and kept again afterwards.
    const QString goodsSums = QStringLiteral("select spid, sum(sl), sum(hjje) from xfrhz group by spid order by spid");
    EXPECT_EQ(t.joined(goodsSums), QStringLiteral("S1:3:30|S2:1:0.5"));
    t.exec(QStringLiteral("insert into xfsp (xfid, hykh, spid, dj, sl, dzl, zhje, hjje)"
                          " values ('2012010110002', 'a001', 'S2', 2, 1, 1, 2, 2)"));
    EXPECT_EQ(t.joined(goodsSums), QStringLiteral("S1:3:30|S2:2:2.5"));

    // The summary sets old and new side by side and names what was left out.
    EXPECT_TRUE(m_summary.contains(QStringLiteral("hyxx.knje"))) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(QStringLiteral("1246.56"))) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(QStringLiteral("hyxx_bak"))) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(QStringLiteral("hyxx.qq"))) << m_summary.toStdString();
    EXPECT_TRUE(m_summary.contains(QStringLiteral("行数与金额全部相同"))) << m_summary.toStdString();
}

TEST_F(ImportFromJet, ValuesThatDoNotFitStopWithTableRowAndColumn) {
    // A text in a number column.
    expectRefused(
        [](QList<OldTable>& tables) {
            tables[0].columns[10] = {QStringLiteral("knje"), Type::Text, 10};
            tables[0].rows[0][10] = QStringLiteral("1234.56");
            tables[0].rows[1][10] = QStringLiteral("十元");
            tables[0].rows[2][10] = QStringLiteral("12");
        },
        {QStringLiteral("hyxx"), QStringLiteral("第 2 行"), QStringLiteral("knje"), QStringLiteral("十元")});
    // A member without a card number.
    expectRefused([](QList<OldTable>& tables) { tables[0].rows[2][1] = QVariant(); },
                  {QStringLiteral("hyxx"), QStringLiteral("第 3 行"), QStringLiteral("hykh"), QStringLiteral("不能为空")});
    // A card number used twice, and a sale number used twice: listed, with
    // what to do.
    expectRefused([](QList<OldTable>& tables) { tables[0].rows[2][1] = QStringLiteral("A001"); },
                  {QStringLiteral("会员卡号重复"), QStringLiteral("「A001」（第 1 行与第 3 行）"), QStringLiteral("新的卡号")});
    expectRefused([](QList<OldTable>& tables) { tables[7].rows[1][0] = QStringLiteral("2012010110001"); },
                  {QStringLiteral("消费单号重复"), QStringLiteral("2012010110001")});
}

TEST_F(ImportFromJet, CancelMidwayLeavesNothing) {
    const QString before = m_t.dump();
    int calls = 0;
    const Outcome imported = import({}, [&](const ImportStep& step) {
        EXPECT_LE(step.done, step.total);
        return ++calls < 3;
    });
    ASSERT_FALSE(imported);
    EXPECT_TRUE(imported.message().contains(QStringLiteral("已取消")));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(m_t.dump(), before);
}

TEST_F(ImportFromJet, RefusesATargetThatHoldsMembers) {
    m_t.exec(QStringLiteral("insert into hyxx (hykh, hyxm) values ('B1', '已有会员')"));
    expectRefused({}, {QStringLiteral("已有会员或消费记录")});
}

// The command's way in: the new Member.dat is built beside and moved into
// place; the old file is only read. On a server the same into an empty
// database, whose tables the import builds.
TEST(ImportAccess, CommandBuildsTheTargetAndLeavesTheOldFileAsItWas) {
    QTemporaryDir dir;
    const QString old = QDir(dir.path()).filePath(QStringLiteral("Member.dat"));
    ASSERT_TRUE(writeShop(old, smallShop()));
    const QByteArray oldBefore = fileHash(old);
    QString summary;
    std::unique_ptr<EmptyServerDatabase> server;
    std::unique_ptr<TDataModule5> db;
    const QString dataDir = QDir(dir.path()).filePath(QStringLiteral("new"));
    if (onServer()) {
        server = std::make_unique<EmptyServerDatabase>();
        const Outcome imported = ImportAccessToServer(old, server->url(), {}, &summary);
        ASSERT_TRUE(imported) << imported.displayText().toStdString();
        db = std::make_unique<TDataModule5>(dir.path());
        db->setServer(server->url());
    } else {
        const Outcome imported = ImportAccessToFile(old, dataDir, {}, &summary);
        ASSERT_TRUE(imported) << imported.displayText().toStdString();
        EXPECT_EQ(QDir(dataDir).entryList(QDir::Files), QStringList{QStringLiteral("Member.dat")});
        db = std::make_unique<TDataModule5>(dataDir);
    }
    EXPECT_EQ(fileHash(old), oldBefore);
    ASSERT_TRUE(db->open()) << db->lastError().toStdString();
    EXPECT_EQ(db->OpenSQL(QStringLiteral("select count(*) from hyxx")).scalar().toInt(), 3);
    EXPECT_TRUE(summary.contains(QStringLiteral("旧数据库："))) << summary.toStdString();

    // A second import into what now holds members is refused.
    const Outcome again = onServer() ? ImportAccessToServer(old, server->url(), {}, &summary)
                                     : ImportAccessToFile(old, dataDir, {}, &summary);
    EXPECT_FALSE(again);
    EXPECT_TRUE(again.message().contains(QStringLiteral("已有会员或消费记录"))) << again.message().toStdString();
}

// xinglan --import-access: exit 0 and the summary on standard output, or
// exit 1 and the reason on standard error, with nothing made.
TEST(ImportAccess, CommandLine) {
    QTemporaryDir dir;
    const QString old = QDir(dir.path()).filePath(QStringLiteral("Member.dat"));
    ASSERT_TRUE(writeShop(old, smallShop()));
    std::unique_ptr<EmptyServerDatabase> server;
    const auto run = [&](const QString& oldFile, const QString& dataDir, QString* out, QString* err) {
        QStringList arguments{QStringLiteral("--data-dir"), dataDir, QStringLiteral("--import-access"), oldFile};
        if (server) arguments << QStringLiteral("--database") << server->url();
        QProcess program;
        program.start(QStringLiteral(XINGLAN_PROGRAM), arguments);
        EXPECT_TRUE(program.waitForFinished(120000));
        *out = QString::fromUtf8(program.readAllStandardOutput());
        *err = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode();
    };
    if (onServer()) server = std::make_unique<EmptyServerDatabase>();
    QString out;
    QString err;
    const QString refusedDir = QDir(dir.path()).filePath(QStringLiteral("refused"));
    EXPECT_EQ(run(JetSample(QStringLiteral("nwind.mdb")), refusedDir, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("没有会员表 hyxx"))) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(refusedDir));

    const QString dataDir = QDir(dir.path()).filePath(QStringLiteral("shop"));
    EXPECT_EQ(run(old, dataDir, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("hyxx.knje"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("导入完成"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("hyxx："))) << err.toStdString();
    if (!server) EXPECT_TRUE(QFileInfo::exists(QDir(dataDir).filePath(QStringLiteral("Member.dat"))));
}

// Every row of every table as text, rows sorted, the same on either engine;
// operator passwords (hashes with their own salt) as whether they match the
// empty password the generator gives.
QStringList tableRows(TDataModule5& db, const QString& table) {
    const SqlRows rows = db.OpenSQL(QStringLiteral("select * from ") + table);
    EXPECT_TRUE(rows.ok()) << table.toStdString() << ": " << rows.error().toStdString();
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columns().size(); ++c) {
            const QVariant value = rows.at(r, c);
            if (table == QLatin1String("gly") && rows.columns()[c] == QLatin1String("mm")) {
                cells << (PasswordMatches(value.toString(), QString()) ? QStringLiteral("empty password")
                                                                       : QStringLiteral("other"));
            } else if (value.isNull()) {
                cells << QStringLiteral("NULL");
            } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
                       value.typeId() == QMetaType::Int) {
                cells << FormatNumber(value.toDouble());
            } else if (value.typeId() == QMetaType::QByteArray) {
                cells << QString::fromLatin1(value.toByteArray().toHex());
            } else {
                cells << value.toString();
            }
        }
        out << rows.columns().join(QLatin1Char(',')) + QLatin1Char('=') + cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// The generator's shop written as the old program's Jet file and imported
// equals, table by table, the same shop generated directly (same options,
// same seed): every conversion gives back the program's own forms.
TEST(ImportAccess, GeneratedJetShopEqualsTheShopGeneratedDirectly) {
    QTemporaryDir dir;
    GeneratorOptions options;
    options.members = 120;
    options.sales = 900;
    options.years = 1;
    options.seed = 25;
    options.lastDay = QDate(2011, 12, 28);
    const QString generated = QDir(dir.path()).filePath(QStringLiteral("generated"));
    ASSERT_TRUE(GenerateDatabase(generated, options, false));
    const QString old = QDir(dir.path()).filePath(QStringLiteral("old.dat"));
    const Outcome written = WriteJetShop(QDir(generated).filePath(QStringLiteral("Member.dat")), old);
    ASSERT_TRUE(written) << written.displayText().toStdString();

    std::unique_ptr<EmptyServerDatabase> server;
    const QString imported = QDir(dir.path()).filePath(QStringLiteral("imported"));
    QString summary;
    if (onServer()) server = std::make_unique<EmptyServerDatabase>();
    const Outcome done = server ? ImportAccessToServer(old, server->url(), {}, &summary)
                                : ImportAccessToFile(old, imported, {}, &summary);
    ASSERT_TRUE(done) << done.displayText().toStdString();

    TDataModule5 direct(generated);
    ASSERT_TRUE(direct.open());
    TDataModule5 target(server ? dir.path() : imported);
    if (server) target.setServer(server->url());
    ASSERT_TRUE(target.open()) << target.lastError().toStdString();
    for (const QString& table : TableNames(direct)) {
        if (table == QLatin1String("sqlite_sequence")) continue;
        const QStringList want = tableRows(direct, table);
        const QStringList got = tableRows(target, table);
        EXPECT_EQ(got.size(), want.size()) << table.toStdString();
        for (int i = 0; i < std::min(got.size(), want.size()); ++i) {
            if (got[i] == want[i]) continue;
            ADD_FAILURE() << table.toStdString() << " differs:\n  generated " << want[i].toStdString()
                          << "\n  imported  " << got[i].toStdString();
            break;
        }
    }
    // The counters go on as the generated shop's do.
    for (const char* table : {"hyxx", "tx", "dhspjl", "jf"}) {
        const QString sql = QStringLiteral("select max(id) from %1").arg(QLatin1String(table));
        EXPECT_EQ(target.OpenSQL(sql).scalar().toLongLong(), direct.OpenSQL(sql).scalar().toLongLong()) << table;
    }
}

// A member file whose last pages are lost (a copy broken off) is refused as
// damaged, with nothing left behind.
TEST(ImportAccess, RefusesADamagedMemberFile) {
    // Its last pages lost (a copy broken off), or a page of rows overwritten
    // (read only once the first tables are in).
    const std::function<bool(QFile&)> damages[] = {
        [](QFile& file) { return file.resize(file.size() - 2 * 4096); },
        [](QFile& file) {
            return file.open(QIODevice::ReadWrite) && file.seek(file.size() / 2 / 4096 * 4096) &&
                   file.write(QByteArray(4096, '\0')) == 4096;
        },
    };
    for (const auto& damage : damages) {
        QTemporaryDir dir;
        const QString old = QDir(dir.path()).filePath(QStringLiteral("Member.dat"));
        ASSERT_TRUE(writeShop(old, smallShop()));
        QFile file(old);
        ASSERT_TRUE(damage(file));
        file.close();
        const QString dataDir = QDir(dir.path()).filePath(QStringLiteral("data"));
        QString summary;
        const Outcome imported = ImportAccessToFile(old, dataDir, {}, &summary);
        EXPECT_FALSE(imported);
        EXPECT_TRUE(imported.message().contains(QStringLiteral("已损坏"))) << imported.message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir));
    }
}

// Jet files that hold no members are refused with the reason, and nothing is
// written: no data folder, no database; the old file is left as it was.
TEST(ImportAccess, RefusesJetFilesThatHoldNoMembers) {
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        const QString old = JetSample(QString::fromUtf8(name));
        const QByteArray before = fileHash(old);
        QTemporaryDir dir;
        const QString dataDir = QDir(dir.path()).filePath(QStringLiteral("data"));
        QString summary;
        const Outcome imported = ImportAccessToFile(old, dataDir, {}, &summary);
        EXPECT_FALSE(imported) << name;
        EXPECT_TRUE(imported.message().contains(QStringLiteral("没有会员表 hyxx"))) << imported.message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir)) << name;
        EXPECT_EQ(fileHash(old), before);
    }
}

}  // namespace
