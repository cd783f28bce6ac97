/*
 * Turns numbers into display text, rounds money values, and reads typed numbers and dates back.
 * NormalizeMoney rounds to six decimals and then to the shortest 15-digit text, and FormatTotal
 * and FormatMoney format that normalized value. As a result, amounts that differ only by binary
 * error print alike.
 */
#include "core/formatting.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <optional>

QString FormatNumber(double value) {
    if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0");
    char buffer[40];
    // Fifteen significant digits hide binary error: 0.1 + 0.2, stored as 0.30000000000000004,
    // prints as 0.3.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return QString::fromLatin1(buffer);
}

QString FormatTotal(double value) {
    value = NormalizeMoney(value);
    if (value == 0.0) return QStringLiteral("0");
    char buffer[40];
    // Twelve significant digits: 1234567.891234 prints as 1234567.89123.
    std::snprintf(buffer, sizeof buffer, "%.12g", value);
    return QString::fromLatin1(buffer);
}

double NormalizeMoney(double value) {
    if (!std::isfinite(value)) return 0.0;
    // Beyond this the six decimals no longer fit a double's 53 bits; the
    // shortest text alone does the rounding there.
    constexpr double kMicroLimit = 1e9;
    if (std::fabs(value) < kMicroLimit) value = std::round(value * 1e6) / 1e6;
    const double shortest = FormatNumber(value).toDouble();
    // Also turns -0.0 into 0.0.
    return shortest == 0.0 ? 0.0 : shortest;
}

QString FormatMoney(double value) {
    // Rounded half up as the decimal figure the operator reads (14130.445
    // gives 14130.45), not as the binary value nearest to it, which lies a
    // little below or above and would go either way.
    const QString decimal = FormatNumber(NormalizeMoney(value));
    if (decimal.contains(QLatin1Char('e'))) {
        // Too small to show (a rest that cancels out: 0.00, never -0.00) or
        // too large to have decimals.
        return QString::number(std::fabs(value) < 0.005 ? 0.0 : value, 'f', 2);
    }
    const bool negative = decimal.startsWith(QLatin1Char('-'));
    QString digits = negative ? decimal.mid(1) : decimal;
    if (!digits.contains(QLatin1Char('.'))) digits += QLatin1Char('.');
    // The padding guarantees both decimals and the deciding third digit exist. For 14130.445 the
    // padded text is 14130.445000, cents is 1413044, and the third digit 5 raises it to 1413045.
    digits += QStringLiteral("000");
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    qint64 cents = (digits.left(dot) + digits.mid(dot + 1, 2)).toLongLong();
    if (digits.at(dot + 3) >= QLatin1Char('5')) ++cents;  // half up, away from zero
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // For -0.004, cents is 0, so the result is 0.00 without a minus.
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

std::optional<double> ParseNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString DateTimeText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FdidText(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyyMMddHHmmsszzz")); }

QString PeriodStart(const QDate& start) { return DateText(start); }

QString PeriodEnd(const QDate& end) { return DateText(end.addDays(1)) + QStringLiteral(" 00:00:00"); }

QString MonthDayText(const QDate& date) { return date.toString(QStringLiteral("MMdd")); }

QDate ParseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 10) return {};
    // Only the first ten characters are read, so a date-time text gives its date.
    return QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDate ParseTypedDate(const QString& text) {
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // The backreference requires the same separator both times, and month and day may have one or
    // two digits; out-of-range parts give an invalid QDate.
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = compact.match(trimmed); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const QRegularExpressionMatch m = separated.match(trimmed); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    return {};
}

// Only these six metatypes count; a number held in a string is not numeric.
bool IsNumericValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}
