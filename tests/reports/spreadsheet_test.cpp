/*
 * Writes small SpreadsheetTable values with WriteSpreadsheet and reads the files back through
 * ReadXlsx, whose JSON gives the sheet name, the merged ranges and the rows. The tests fix the
 * layout the writer produces: a title row merged across all columns, then one or two header rows,
 * then typed data cells, then footer rows. A failed write must be reported and must leave no file
 * behind.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "reports/spreadsheet.h"
#include "xlsx_reader.h"

namespace {

// The cell callback captures the rows by value, so the table still works after the caller's list
// is gone. r and c index the given rows and their columns directly. Every table gets the same
// title, which is also the expected sheet name.
SpreadsheetTable table(const QStringList& headers, const QList<QVariantList>& rows) {
    SpreadsheetTable t;
    t.title = QStringLiteral("会员消费汇总表");
    t.headers = headers;
    t.rowCount = int(rows.size());
    t.cell = [rows](int r, int c) { return rows[r][c]; };
    return t;
}

}  // namespace

TEST(Spreadsheet, WritesTitleTitlesTypedCellsAndFooter) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    SpreadsheetTable t = table({QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("消费金额")},
                               {{QStringLiteral("0012"), QStringLiteral("O'Brien"), 12.5},
                                {QStringLiteral("0013"), QString(), qlonglong(3)}});
    // Footers are given as text, so 15.50 stays a string and keeps its two decimals.
    t.footers = {{QStringLiteral("记录数："), QStringLiteral("2"), QStringLiteral("15.50")}};
    ASSERT_TRUE(WriteSpreadsheet(path, t));

    const QJsonObject book = ReadXlsx(path);
    EXPECT_EQ(book[QStringLiteral("name")].toString(), QStringLiteral("会员消费汇总表"));
    EXPECT_EQ(book[QStringLiteral("merged")].toArray(), QJsonArray{QStringLiteral("A1:C1")});
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // Five rows: title, headers, two data rows and one footer.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("会员消费汇总表"));
    EXPECT_EQ(rows[1].toArray(), (QJsonArray{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("消费金额")}));
    // texts stay texts (leading zeros kept), numbers are numbers
    EXPECT_EQ(rows[2].toArray(), (QJsonArray{QStringLiteral("0012"), QStringLiteral("O'Brien"), 12.5}));
    // qlonglong 3 comes back as a JSON double, since the reader gives every number as a double.
    // The null QString becomes an empty cell, which is read back as null.
    EXPECT_TRUE(rows[3].toArray()[2].isDouble());
    EXPECT_TRUE(rows[3].toArray()[1].isNull());
    EXPECT_EQ(rows[4].toArray(), (QJsonArray{QStringLiteral("记录数："), QStringLiteral("2"), QStringLiteral("15.50")}));
}

TEST(Spreadsheet, TwoLevelTitlesShareTheirUpperCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.xlsx"));
    // A '|' splits a header into an upper and a lower title. Neighbours with the same upper part
    // share one merged upper cell, B2:C2, while one-level headers span both header rows, A2:A3 and
    // D2:D3.
    const SpreadsheetTable t = table(
        {QStringLiteral("员工"), QStringLiteral("提成|金额"), QStringLiteral("提成|比例"), QStringLiteral("备注")},
        {{QStringLiteral("张三"), 10, 0.1, QStringLiteral("")}});
    ASSERT_TRUE(WriteSpreadsheet(path, t));
    const QJsonObject book = ReadXlsx(path);
    EXPECT_EQ(book[QStringLiteral("merged")].toArray(),
              (QJsonArray{QStringLiteral("A1:D1"), QStringLiteral("A2:A3"), QStringLiteral("B2:C2"),
                          QStringLiteral("D2:D3")}));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // Four rows: title, two header rows and one data row.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toArray()[1].toString(), QStringLiteral("提成"));
    EXPECT_EQ(rows[2].toArray()[1].toString(), QStringLiteral("金额"));
    EXPECT_EQ(rows[2].toArray()[2].toString(), QStringLiteral("比例"));
    EXPECT_EQ(rows[3].toArray()[0].toString(), QStringLiteral("张三"));
}

TEST(Spreadsheet, AnEmptyResultStillHasTitlesAndFooter) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xlsx"));
    SpreadsheetTable t = table({QStringLiteral("会员卡号"), QStringLiteral("消费金额")}, {});
    t.footers = {{QStringLiteral("记录数："), QStringLiteral("0")}};
    ASSERT_TRUE(WriteSpreadsheet(path, t));
    const QJsonArray rows = ReadXlsx(path)[QStringLiteral("rows")].toArray();
    // With no data, three rows remain: title, headers and footer.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("会员卡号"));
    EXPECT_EQ(rows[2].toArray()[0].toString(), QStringLiteral("记录数："));
}

TEST(Spreadsheet, AnUnwritablePlaceIsReportedAndNamesAreProposed) {
    const SpreadsheetTable t = table({QStringLiteral("会员卡号")}, {});
    // The folder does not exist, so the write must fail and leave nothing behind.
    const Outcome outcome = WriteSpreadsheet(QStringLiteral("/nonexistent-folder/x.xlsx"), t);
    EXPECT_FALSE(outcome.isOk());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/x.xlsx")));
    // The proposed name is the title, an underscore, two digits each for year, month, day, hour,
    // minute and second, then .xlsx. Here the time 5:06:07 becomes 050607 at the end.
    EXPECT_EQ(ProposedSpreadsheetName(QStringLiteral("员工提成统计明细表"), QDateTime({2026, 3, 4}, {5, 6, 7})),
              QStringLiteral("员工提成统计明细表_260304050607.xlsx"));
}
