#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Texts of numbers, dates and time stamps exactly as they are stored and shown.

// Shortest decimal text of a number: up to 15 significant digits, no trailing
// zeros ("100", "100.5", "0.98").
QString FormatNumber(double value);

// The one rule for every money figure written, as a new value or as a change
// of a stored one: rounded to six decimals (float noise such as 0.1 + 0.2 or a
// 5.55e-17 rest is gone), then to the shortest decimal text, so that what is
// stored is what FormatNumber shows; a figure back at zero is stored as 0,
// never -0. Non-finite values give 0; the amount checks refuse them earlier.
// Relative updates run the same rule inside SQL through the function the data
// module registers on its connection:
//   update hyxx set knje=normalize_money(coalesce(knje,0)+?) where hykh=?
double NormalizeMoney(double value);

// A total of many figures (a grid's footer): the rest that adding hundreds of
// thousands of decimal fractions in binary leaves, past the twelfth
// significant digit or below a millionth, is not shown ("55448016.3", never
// "55448016.3000033").
QString FormatTotal(double value);

// Amount with two decimals, as the windows show money.
QString FormatMoney(double value);

// Parses a number typed by the operator; empty or malformed text gives nullopt.
std::optional<double> ParseNumber(const QString& text);

QString DateText(const QDate& date);              // 2011-11-10
QString DateTimeText(const QDateTime& moment);    // 2011-11-10 14:05:09
QString FdidText(const QDateTime& moment);        // 20111110140509123

// Bounds of a period "start … end" for comparing date or date/time text:
// col >= PeriodStart(start) and col <= PeriodEnd(end). The end bound is the
// midnight after the end date, so the whole end day is inside.
QString PeriodStart(const QDate& start);
QString PeriodEnd(const QDate& end);

// Month and day as "mmdd" (the schedule of yearly and birthday reminders).
QString MonthDayText(const QDate& date);

// Reads a stored date or date/time text back ("yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm:ss"); anything else is an invalid date.
QDate ParseDate(const QString& text);

// A date as the operator types it: 2011-11-10, 20111110, 2011/11/10 or with
// one-digit month and day (2011-1-9, 2011/1/9). Anything else, or a day the
// calendar does not have, is an invalid date.
QDate ParseTypedDate(const QString& text);

// True when a stored value is one of the numeric types (not a text that looks like a number).
bool IsNumericValue(const QVariant& value);
