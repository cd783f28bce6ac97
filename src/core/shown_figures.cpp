/*
 * Decides which figures a dialog's save may write by comparing each figure's shown value, saved
 * value and the value stored now.
 */
#include "core/shown_figures.h"

#include "core/formatting.h"
#include "core/sql_rows.h"

namespace {

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool SameFigure(const QVariant& a, const QVariant& b) {
    // One numeric side is enough to compare as numbers, so a NULL or empty text reads 0.0 and
    // matches 0.
    if (isNumber(a) || isNumber(b)) {
        // A NULL figure reads as 0 in the dialogs.
        return NormalizeMoney(a.toDouble()) == NormalizeMoney(b.toDouble());
    }
    return a.toString().trimmed() == b.toString().trimmed();
}

FiguresToSave SelectFiguresToSave(const SqlRow& storedNow, const QList<ShownFigure>& figures) {
    FiguresToSave result;
    for (const ShownFigure& figure : figures) {
        // Figures the operator left alone are skipped even if another till moved them.
        if (SameFigure(figure.saved, figure.shown)) continue;
        // For example shown 100, saved 120, stored now 90: the whole save is refused and the list
        // emptied.
        if (!SameFigure(storedNow.value(figure.column), figure.shown)) {
            result.outcome =
                Outcome::invalid(QStringLiteral("%1已被其他操作修改，请重新打开后再修改！").arg(figure.label));
            result.changed.clear();
            return result;
        }
        result.changed << figure;
    }
    return result;
}
