#pragma once

#include <QString>

#include <optional>

#include "core/outcome.h"

// The largest amount of money (or number of uses) an operation takes in one
// go: a till never sees a hundred million, and a figure beyond it is a slip of
// the keyboard or a hostile input that would overflow the sums.
constexpr double kMaxAmount = 100000000;

// Every amount that enters an operation (paid, credited, charged, a quantity)
// is checked here before anything is written: it must be a finite number from
// minimum to maximum. Refused with "<fieldName>必须是0到100000000之间的数字！"
// (caption "错误"); NaN and infinities are refused whatever the bounds.
Outcome CheckAmount(double value, const QString& fieldName, double minimum = 0, double maximum = kMaxAmount);

// An amount of money as the operator types it, the one rule for every money
// field: digits with at most one decimal point ("100", "8.5", ".5", "3."),
// blanks around it ignored. A sign, an exponent ("1e2"), a thousands
// separator or anything else is no amount (nullopt), nor is blank text: a
// field where blank means 0 says so itself. The amount edits of the windows
// let only such text be typed; the operations read it with this.
std::optional<double> ParseAmount(const QString& text);
