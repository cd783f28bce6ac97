#pragma once

#include <QString>

#include <optional>

#include "app/outcome.h"
#include "app/sql_rows.h"

class TDataModule5;

// What the points settings page shows: the default rate, the threshold and
// the points switches of njfsz.
struct PointsSettings {
    QString rate;                   // yuan per point of the default rule; empty when there is none
    QString threshold;              // accumulated amount after which points start
    bool goodsPoints = true;        // ifspxfjf
    int storedValueMode = 0;        // cxjfsz: 0 points at sales, 1 points at recharge
    bool introducerPoints = false;  // qyjsrjf
    int introducerPointsValue = 0;  // jsrjf
};

PointsSettings LoadPointsSettings(TDataModule5& db);

// Stores the page. The rate and the threshold are written only when they
// differ from what was loaded; a new rate becomes the one default rule and the
// old rules stay as further choices. With goods points switched off only the
// switch and the stored-value mode are written.
Outcome SavePointsSettings(TDataModule5& db, const PointsSettings& input, const PointsSettings& loaded);

// A sale divides by the rate: it must be a positive whole number. The message
// when it is not, or nullopt.
std::optional<QString> CheckRate(const QString& text);

// The rules of the rates dialog: id, jf, mr.
SqlRows LoadPointsRules(TDataModule5& db);
// A new rule; refused while another rule is the default and this one would be too.
Outcome AddPointsRule(TDataModule5& db, const QString& rateText, bool isDefault);
Outcome ModifyPointsRule(TDataModule5& db, qint64 id, const QString& rateText, bool isDefault);
Outcome DeletePointsRule(TDataModule5& db, qint64 id);

// njfsz holds one row (id 1); the settings windows create it when it is missing.
bool EnsureSettingsRow(TDataModule5& db);
