/*
 * Checks the text and number helpers behind the money screens. Covered are shortest decimal text
 * for plain numbers, totals freed of the binary rest that adding leaves, money rounded half up to
 * two places, strict parsing of typed amounts, date and period texts, normalising money to what is
 * shown, and the range check on amounts. Each table-driven loop streams the failing row's value or
 * text, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/amount_limits.h"
#include "core/formatting.h"

TEST(Formatting, ShortestDecimalText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{100, "100"},  {100.5, "100.5"}, {0.98, "0.98"},          {0.1 + 0.2, "0.3"},
                 {-12.25, "-12.25"}, {0, "0"},    {1e6, "1000000"},       {123456789.123, "123456789.123"}};
    // 0.1 + 0.2 is stored just above 0.3 in binary, yet it must print as "0.3". Also, 1e6 must
    // print in full digits rather than with an exponent.
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Footer totals of a year of lines: the binary rest of the adding is not shown.
TEST(Formatting, TotalsWithoutTheRestOfAdding) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{55448016.3000033, "55448016.3"}, {67948544.3500041, "67948544.35"}, {730999, "730999"},
                 {0.1 + 0.2 - 0.3, "0"},            {-1.2e-13, "0"},                   {-12.25, "-12.25"},
                 {1234.5678, "1234.5678"},          {0.000125, "0.000125"}};
    // FormatTotal cuts digits that lie far below the value's size. So 55448016.3000033 shows
    // "55448016.3", and a near-zero rest such as -1.2e-13 shows "0" with no sign. Since 0.000125
    // is kept whole, the cut is not a fixed count of decimals.
    for (const auto& c : cases) EXPECT_EQ(FormatTotal(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(Formatting, MoneyAndParsing) {
    // Two decimals are always written, so 12.5 becomes "12.50".
    EXPECT_EQ(FormatMoney(12.5), QStringLiteral("12.50"));
    // Negative zero must not show a minus sign.
    EXPECT_EQ(FormatMoney(-0.0), QStringLiteral("0.00"));
    EXPECT_EQ(FormatMoney(0.1 + 0.2 - 0.3 - 0.001), QStringLiteral("0.00"));
    // -0.006 rounds away from zero to "-0.01", while -1e-7 in the table below rounds to zero and
    // loses its sign.
    EXPECT_EQ(FormatMoney(-0.006), QStringLiteral("-0.01"));
    // Half up on the decimal figure, whichever side of it the binary value lies.
    const struct {
        double value;
        const char* text;
    } money[] = {{14130.445, "14130.45"}, {14126.365, "14126.37"}, {1.005, "1.01"},   {2.675, "2.68"},
                 {-14130.445, "-14130.45"}, {0.125, "0.13"},         {0.124999, "0.12"}, {100, "100.00"},
                 {99999999.995, "100000000.00"}, {1e16, "10000000000000000.00"}, {-1e-7, "0.00"}};
    // 1.005 and 2.675 lie just below their decimal half in binary, yet they must give "1.01" and
    // "2.68". 99999999.995 carries into a ninth integer digit.
    for (const auto& m : money) EXPECT_EQ(FormatMoney(m.value), QString::fromLatin1(m.text)) << m.text;
    // ParseNumber trims blanks around the text. Empty text or trailing letters give no value.
    EXPECT_EQ(ParseNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_FALSE(ParseNumber(QString()).has_value());
    EXPECT_FALSE(ParseNumber(QStringLiteral("12a")).has_value());
}

// Every money field reads what the amount edits let be typed, and nothing else.
TEST(Formatting, AmountsAreDigitsWithOneDecimalPoint) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{" 100 ", 100}, {"8.5", 8.5}, {".5", 0.5}, {"3.", 3},        {"", std::nullopt},
                 {"1e2", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt}, {"1,000", std::nullopt},
                 {"0x10", std::nullopt}, {"inf", std::nullopt}, {"1.2.3", std::nullopt}, {".", std::nullopt}};
    // Only digits with at most one point are read, and either side of the point may be empty but
    // not both. So ".5" is 0.5 and "3." is 3. A sign, exponent, group comma, hex prefix, "inf" or
    // a second point all give nullopt.
    for (const auto& c : cases) EXPECT_EQ(ParseAmount(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Formatting, DatesAndPeriodBounds) {
    const QDateTime moment(QDate(2011, 11, 10), QTime(14, 5, 9, 123));
    EXPECT_EQ(DateText(moment.date()), QStringLiteral("2011-11-10"));
    EXPECT_EQ(DateTimeText(moment), QStringLiteral("2011-11-10 14:05:09"));
    // FdidText runs date, time and milliseconds together with no separators, giving seventeen
    // digits.
    EXPECT_EQ(FdidText(moment), QStringLiteral("20111110140509123"));
    // MonthDayText keeps only month and day, as four digits.
    EXPECT_EQ(MonthDayText(moment.date()), QStringLiteral("1110"));
    // The end of a period is the midnight after its last day, across a month end.
    EXPECT_EQ(PeriodEnd(QDate(2011, 5, 31)), QStringLiteral("2011-06-01 00:00:00"));
    // Compared as text, the last second of the final day sorts before PeriodEnd. So the end string
    // works as an exclusive upper bound in text order.
    EXPECT_LE(DateTimeText(QDateTime(QDate(2011, 5, 31), QTime(23, 59, 59))), PeriodEnd(QDate(2011, 5, 31)));
    EXPECT_EQ(ParseDate(QStringLiteral("2011-12-28 10:00:00")), QDate(2011, 12, 28));
    // ParseDate reads the date part of the year-first layout. A day/month/year layout gives an
    // invalid QDate.
    EXPECT_FALSE(ParseDate(QStringLiteral("28/12/2011")).isValid());
}

TEST(Formatting, MoneyIsNormalisedToWhatIsShown) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.1 + 0.2, "0.3"},
                 {0.1 + 0.2 - 0.3, "0"},  // the 5.55e-17 rest a grid would show
                 {-0.0, "0"},
                 {-(0.1 + 0.2) + 0.3, "0"},
                 {110.00000000000001, "110"},
                 {12345678.1234567891, "12345678.123457"},
                 {99999999.99, "99999999.99"},
                 {1e12 + 0.25, "1000000000000.25"},
                 {std::numeric_limits<double>::quiet_NaN(), "0"},
                 {std::numeric_limits<double>::infinity(), "0"}};
    for (const auto& c : cases) {
        // NaN and infinity normalise to 0, and 12345678.1234567891 keeps six decimals.
        const double normal = NormalizeMoney(c.value);
        EXPECT_EQ(FormatNumber(normal), QString::fromLatin1(c.text)) << c.value;
        // The shown text must read back as exactly the normalised double, so the stored value and
        // the displayed one never differ.
        EXPECT_EQ(FormatNumber(normal).toDouble(), normal) << c.value;
        // Normalising must never leave negative zero, which could print with a sign.
        EXPECT_FALSE(std::signbit(normal) && normal == 0) << c.value;
    }
}

TEST(Formatting, AmountLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With only a field name, the range is 0 to 100000000 inclusive. Any value outside it,
    // infinite or NaN gives the same message built from that name.
    for (double refused : {1e308, inf, -inf, nan, -1000.0, -0.01, 100000000.01})
        EXPECT_EQ(CheckAmount(refused, QStringLiteral("充值金额")).displayText(),
                  QStringLiteral("充值金额必须是0到100000000之间的数字！"))
            << refused;
    // Both ends of the default range are accepted, and an accepted Outcome tests as true.
    for (double fine : {0.0, 0.01, 50.0, 100000000.0}) EXPECT_TRUE(CheckAmount(fine, QStringLiteral("x"))) << fine;
    EXPECT_TRUE(CheckAmount(-5, QStringLiteral("x"), -10, 10));
    // Explicit bounds replace the default range, but NaN is still refused even between infinite
    // bounds.
    EXPECT_FALSE(CheckAmount(nan, QStringLiteral("x"), -inf, inf));
}
