#include "core/amount_limits.h"

#include <QRegularExpression>

#include <cmath>

#include "core/formatting.h"

Outcome CheckAmount(double value, const QString& fieldName, double minimum, double maximum) {
    if (std::isfinite(value) && value >= minimum && value <= maximum) return Outcome::ok();
    return Outcome::invalid(QStringLiteral("%1必须是%2到%3之间的数字！")
                                .arg(fieldName, FormatNumber(minimum), FormatNumber(maximum)));
}

std::optional<double> ParseAmount(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch()) return std::nullopt;
    return ParseNumber(trimmed);
}
