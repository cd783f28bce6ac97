#include "core/formatting.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <optional>

QString FormatNumber(double value) {
    if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0");
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return QString::fromLatin1(buffer);
}

QString FormatTotal(double value) {
    value = NormalizeMoney(value);
    if (value == 0.0) return QStringLiteral("0");
    char buffer[40];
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
    return shortest == 0.0 ? 0.0 : shortest;
}

QString FormatMoney(double value) {
    // A rest that rounds to zero (a sum of refunds and sales that cancels out)
    // shows as 0.00, never -0.00.
    if (std::fabs(value) < 0.005) value = 0.0;
    return QString::number(value, 'f', 2);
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
    return QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDate ParseTypedDate(const QString& text) {
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = compact.match(trimmed); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const QRegularExpressionMatch m = separated.match(trimmed); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    return {};
}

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
