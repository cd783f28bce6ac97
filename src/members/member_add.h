#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;
struct Payment;

// The three kinds of card; the number is what hyxx.klx stores.
enum class CardKind { Discount = 0, StoredValue = 1, Count = 2 };

// "折扣卡", "储值卡", "计次卡".
QString CardKindName(CardKind kind);
// From hyxx.klxmc (falling back to klx when the name is missing).
CardKind CardKindFromMember(const QString& klxmc, const QString& klx);

// A discount level of zkk.
struct LevelOption {
    QString id;
    QString name;
    double rate = 1;
};
// All levels in table order.
QList<LevelOption> LoadLevels(TDataModule5& db);
// "0.98折".
QString LevelRateText(double rate);

// A card scheme of czk (stored-value kinds 1 and 2, count cards kind 3).
struct SchemeOption {
    QString id;
    QString name;
    int kind = 0;          // yhzlid
    QString factor;        // yhl, the credit factor of kind 1, as stored
    double threshold = 0;  // ljxf
    double amount = 0;     // zhje
};
// All schemes in table order.
QList<SchemeOption> LoadSchemes(TDataModule5& db);
// The schemes a new card of the kind may take (none for a discount card).
QList<SchemeOption> SchemesFor(const QList<SchemeOption>& all, CardKind kind);
// "交费100元实际存入卡中110元", "消费100元转换现金5元", "交费100元可消费10次".
QString SchemeDescription(const SchemeOption& scheme);

// The personal data of a member, the same for adding and changing.
struct MemberDetails {
    QString name;
    QString sex = QStringLiteral("男");
    QDate birthDate;     // invalid: none entered
    QString occupation;  // dwzy
    QString mobile;      // yddh
    QString phone;       // gddh
    QString email;       // dzyj
    QString idType = QStringLiteral("身份证");
    QString idNumber;  // zjhm
    QString address;   // lxdz
    QString other;     // qtxx
    QDate joinDate;    // jrrq
    QString idCardNo;  // idkh
    QByteArray photo;  // JPEG, empty when there is none
};

// The changeable card fields.
struct CardFields {
    QString level;  // zkk.kmc
    double points = 0;
    bool usable = true;
    QString remark;
    bool autoUpgrade = false;
    bool hasExpiry = false;
    QDate expiry;
    QString password;  // stored-value and count cards only
    QString passwordAgain;
};

struct NewMember {
    QString cardNo;
    CardKind kind = CardKind::Discount;
    MemberDetails details;
    CardFields card;
    QString scheme;      // czk.kmc, stored-value and count cards
    QString amountText;  // 储值金额 as typed
    QString introducer;  // card number of the introducer
};

// What a save of a new member will write, worked out before any payment is
// taken. A refusal carries its caption ("错误", or "提示" for the count-card
// amount rules).
struct NewMemberPlan {
    Outcome outcome = Outcome::ok();
    QString caption = QStringLiteral("错误");
    bool needsPayment = false;            // a stored-value or count card with an amount
    double amount = 0;                    // paid (jfje)
    double credited = 0;                  // knje / dqje: money or uses
    double bonus = 0;                     // yhje
    double recorded = 0;                  // sjjf
    std::optional<double> depositPoints;  // replaces the typed points
    QString levelId;
    QString schemeId;
};

NewMemberPlan PlanNewMember(TDataModule5& db, const NewMember& member);

// Stores the member, its card, the opening payment record, the birthday
// reminder and the introducer's points, all or nothing. Plans again first and
// refuses what the plan refuses.
Outcome AddMember(TDataModule5& db, const NewMember& member, const Payment& payment,
                  const QString& operatorName, const QDateTime& now);

// Points earned by a deposit when stored-value members earn points on
// deposits (njfsz.cxjfsz "1"): one point per jf.jf yuan of the default rule.
// nullopt when the setting is off, there is no default rule or the amount
// earns nothing. Refused (before any money is taken) when the rule could not
// be applied: a rule of 0 or a fraction of a yuan, or an amount that is not
// whole; fieldName names the amount in the message.
struct DepositPoints {
    Outcome outcome = Outcome::ok();
    std::optional<qint64> points;
};
DepositPoints DepositPointsFor(TDataModule5& db, double amount, const QString& fieldName);

// Column = value pairs of one row; values are always bound.
struct ColumnValues {
    QStringList columns;
    QVariantList values;
    void set(const QString& column, const QVariant& value) {
        columns << column;
        values << value;
    }
    QString insertSql(const QString& table) const;
    QString updateSql(const QString& table, const QString& where) const;
};

// The personal columns of hyxx: blank optional fields and an empty birth date
// are left out, so a change keeps what was stored.
void PutMemberDetails(const MemberDetails& details, ColumnValues& row);

// A text as a whole number, or nullopt (blank, a fraction, not a number).
std::optional<qint64> WholeNumber(double value);
// The value as the shortest decimal text would store it (110.00000000000001
// → 110), so that products and differences of amounts land on what is shown.
double Rounded(double value);
// The level must exist: without levels a member would get an empty level.
Outcome CheckLevel(const QList<LevelOption>& levels, const QString& level, QString* levelId);
