/*
 * Turns stored values into cell and footer text for one grid column. display picks the conversion
 * from the column's format and falls back to the raw text whenever a value cannot be read the way
 * the format expects. displaySum does the same for a footer sum. effectiveAlignment fills in
 * whatever alignment the column left open.
 */
#include "widgets/grid_column.h"

#include "core/formatting.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

Qt::Alignment GridColumn::effectiveAlignment() const {
    Qt::Alignment a = alignment;
    // Only the missing parts are filled: a Money column aligned AlignTop becomes AlignRight |
    // AlignTop.
    if (!(a & Qt::AlignHorizontal_Mask)) a |= isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
    return a;
}

namespace {

QString plainText(const QVariant& value) {
    // Floating-point values go through FormatNumber rather than QVariant's own text; every other
    // type is converted by QVariant as it is.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return FormatNumber(value.toDouble());
    return value.toString();
}

std::optional<double> numberOf(const QVariant& value) {
    if (IsNumericValue(value)) return value.toDouble();
    return ParseNumber(value.toString());
}

QString dateText(const QVariant& value) {
    QDate date;
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        date = value.toDate();
    else
        date = ParseDate(value.toString());
    // A date that cannot be read shows as stored, not as an empty cell.
    return date.isValid() ? DateText(date) : value.toString();
}

QString moneyText(double value) { return FormatMoney(value); }

bool yes(const QVariant& value) {
    // "true" in any letter case, or a text that ParseNumber reads as nonzero, means 是; " 1 " and
    // "2.5" give 是, and "0" gives 否.
    const QString t = value.toString().trimmed().toLower();
    if (t == QLatin1String("true")) return true;
    const std::optional<double> d = ParseNumber(t);
    return d && *d != 0.0;
}

}  // namespace

QString GridColumn::display(const QVariant& value) const {
    // A custom formatter runs before the NULL check, so it decides what an empty value shows; a
    // Custom column without a formatter falls through to plain text.
    if (format == CellFormat::Custom && formatter) return formatter(value);
    if (value.isNull()) return {};
    switch (format) {
        case CellFormat::Number:
        case CellFormat::Money: {
            const std::optional<double> d = numberOf(value);
            if (!d) return value.toString();  // a stray text in a number column stays readable
            return format == CellFormat::Money ? moneyText(*d) : FormatNumber(*d);
        }
        case CellFormat::Date:
            return dateText(value);
        case CellFormat::YesNo:
            return yes(value) ? QStringLiteral("是") : QStringLiteral("否");
        default:
            return plainText(value);
    }
}

QString GridColumn::displaySum(double sum) const {
    switch (format) {
        case CellFormat::Money:
            return moneyText(sum);
        case CellFormat::Custom:
            // The custom formatter receives the sum as a double inside a QVariant; without a
            // formatter, Custom falls through to FormatTotal.
            if (formatter) return formatter(sum);
            [[fallthrough]];
        default:
            return FormatTotal(sum);
    }
}
