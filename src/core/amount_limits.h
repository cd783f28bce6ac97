#pragma once

#include <QString>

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
