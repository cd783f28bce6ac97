#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "core/outcome.h"

class SqlRow;

// A stored figure a dialog showed (points, a level, a state, a stock count)
// and what the operator saves. Another till may have changed the figure while
// the dialog was open: a save must neither put back the old value over that
// change nor silently overwrite it.
struct ShownFigure {
    QString column;  // in the row read back
    QString label;   // as the dialog names it, for the refusal
    QVariant shown;  // as read when the dialog opened
    QVariant saved;  // as the operator leaves it
};

struct FiguresToSave {
    Outcome outcome = Outcome::ok();
    QList<ShownFigure> changed;  // the figures the operator changed: write only these
};

// Run inside the saving transaction on the row as stored now. A figure the
// operator left as shown is not written; one the operator changed whose
// stored value moved since it was shown refuses the whole save with
// "<label>已被其他操作修改，请重新打开后再修改！". Numbers compare as the
// shortest decimal text shows them, texts without surrounding blanks.
FiguresToSave SelectFiguresToSave(const SqlRow& storedNow, const QList<ShownFigure>& figures);

// Whether two stored values are the same figure (by the rule above).
bool SameFigure(const QVariant& a, const QVariant& b);
