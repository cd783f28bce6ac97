#pragma once

#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QWidget>

#include "members/member_add.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class DateField;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct AppContext;

// The member photo: a JPEG shown scaled; a double click opens it at its
// natural size.
class PhotoBox final : public QLabel {
    Q_OBJECT
public:
    explicit PhotoBox(QWidget* parent = nullptr);
    void setPhoto(const QByteArray& jpeg);
    const QByteArray& photo() const { return m_photo; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QByteArray m_photo;
};

// The fields the add and modify dialogs share: the member's card (会员信息),
// the personal details (详细信息) and the ID card and photo (辅助信息).
class MemberForm final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };
    MemberForm(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // The levels of both kinds of card; the first is selected.
    void setLevels(const QList<LevelOption>& levels);
    // All schemes; the list shows those of the chosen card type (add mode).
    void setSchemes(const QList<SchemeOption>& schemes);
    // Modify mode: the scheme list holds only the member's scheme.
    void setFixedScheme(const QString& name, const QString& description);

    CardKind cardKind() const;
    void setCardKind(CardKind kind);

    QString cardNo() const;
    void setCardNo(const QString& cardNo);
    QString scheme() const;
    QString schemeDescription() const;
    QString amountText() const;
    void setAmountText(const QString& text);
    QString introducer() const;
    void setIntroducer(const QString& cardNo);

    // Refuses a date field whose text is not a date (the expiry date only
    // when the card has one).
    Outcome checkDates() const;
    MemberDetails details() const;
    void setDetails(const MemberDetails& details);
    CardFields cardFields() const;
    void setCardFields(const CardFields& fields);
    // Selects the level by name, the first one when none matches.
    void selectLevel(const QString& name);
    QString levelRateText() const;

    // Loads a picture file as the member's photo (stored as JPEG).
    bool loadPhotoFile(const QString& path);
    // The 介绍人 pick list (查找).
    void pickIntroducer();

private:
    QWidget* buildCardGroup();
    QWidget* buildDetailsTab();
    QWidget* buildExtraTab();
    void cardKindChosen();
    void schemeChosen();
    void levelChosen();
    void showPhoto();
    void choosePhotoFile();

    AppContext& m_ctx;
    Mode m_mode;
    QList<LevelOption> m_levels;
    QList<SchemeOption> m_schemes;

    QLineEdit* m_cardNo;
    QLineEdit* m_name;
    QComboBox* m_cardKind;
    QLineEdit* m_password;
    QLineEdit* m_passwordAgain;
    QLabel* m_schemeLabel;
    QComboBox* m_scheme;
    QLabel* m_schemeDescription;
    QLineEdit* m_amount;
    QComboBox* m_level;
    QLabel* m_levelRate;
    QLineEdit* m_points;
    QComboBox* m_state;
    QLineEdit* m_remark;
    QCheckBox* m_autoUpgrade;
    QCheckBox* m_hasExpiry;
    DateField* m_expiry;
    QList<QWidget*> m_storedValueOnly;  // rows hidden for a discount card

    QComboBox* m_sex;
    QLineEdit* m_mobile;
    QComboBox* m_idType;
    DateField* m_birthDate;
    QLineEdit* m_phone;
    QLineEdit* m_idNumber;
    QLineEdit* m_occupation;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QLineEdit* m_other;
    DateField* m_joinDate;
    QLineEdit* m_introducer = nullptr;
    QPushButton* m_findIntroducer = nullptr;

    QLineEdit* m_idCardNo;
    PhotoBox* m_photo;
};

// 介绍人 pick list: members by card-number or name prefix.
class IntroducerPicker final : public QDialog {
    Q_OBJECT
public:
    IntroducerPicker(AppContext& ctx, QWidget* parent = nullptr);
    void search();
    // The current row's card number, trimmed; empty when nothing is chosen.
    QString chosenCardNo() const { return m_chosen; }
    void choose();
    DataGrid* grid() const { return m_grid; }
    QLineEdit* searchField() const { return m_search; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext& m_ctx;
    QLineEdit* m_search;
    DataGrid* m_grid;
    QString m_chosen;
};
