/*
 * Builds the 高级查询 dialog: one grid row per entry of MemberQueryFields(), each a check box in
 * column 0 and its inputs in column 1. Each Row remembers its check box and inputs in field order,
 * so a row's index equals its field's index. On 查询(F5), search() turns every checked row into a
 * MemberCondition with condition(), has AdvancedMemberQuery vet the list, and only on success
 * fills ReportFilter, sets Saved and accepts. 关闭(F4) rejects and leaves ReportFilter and Saved as
 * they were.
 */
#include "reports/TFrmHYQKTJ_GJCX.h"

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Columns other than xb and klxmc fall through to the 可用/不可用 pair, so any further Choice or State
// column without its own branch gets that list.
QStringList fixedChoices(const QString& column) {
    if (column == QLatin1String("xb")) return {QStringLiteral("男"), QStringLiteral("女")};
    if (column == QLatin1String("klxmc"))
        return {QStringLiteral("折扣卡"), QStringLiteral("储值卡"), QStringLiteral("计次卡")};
    return {QStringLiteral("可用"), QStringLiteral("不可用")};
}

QComboBox* comparisonBox(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
    return box;
}

}  // namespace

TFrmHYQKTJ_GJCX::TFrmHYQKTJ_GJCX(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmHYQKTJ_GJCX"));
    setWindowTitle(QStringLiteral("高级查询"));
    auto* grid = new QGridLayout;
    // Column 1 takes all spare width, so the inputs widen with the dialog while the check boxes
    // keep their size.
    grid->setColumnStretch(1, 1);
    setLayout(new QVBoxLayout);
    layout()->addItem(grid);
    const QList<MemberQueryField>& fields = MemberQueryFields();
    // The grid must be the first item of the outer layout before any row is added, because addRow
    // finds it as itemAt(0); the button row is appended only after the loop.
    for (int i = 0; i < fields.size(); ++i) addRow(i, fields[i]);

    QPushButton* searchButton = MakeButton(QStringLiteral("查询(F5)"), QStringLiteral("searchButton"), this);
    QPushButton* close = MakeButton(QStringLiteral("关闭(F4)"), QStringLiteral("closeButton"), this);
    connect(searchButton, &QPushButton::clicked, this, &TFrmHYQKTJ_GJCX::search);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The F5 and F4 shortcuts do exactly what the two buttons do.
    AddKey(this, Qt::Key_F5, [this] { search(); });
    AddKey(this, Qt::Key_F4, [this] { reject(); });
    static_cast<QVBoxLayout*>(layout())->addLayout(ButtonRow({searchButton, close}));
    // Called last, once every row and button exists, so the Enter chain covers all of them.
    EnterChain::followTabOrder(this);
}

void TFrmHYQKTJ_GJCX::addRow(int index, const MemberQueryField& field) {
    auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    Row row;
    row.check = new QCheckBox(field.caption, this);
    row.check->setObjectName(field.column + QStringLiteral("Check"));
    auto* box = new QWidget(this);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    // Names each input as the field's column plus a suffix such as Start or Compare; condition()
    // later relies on these suffixes to tell the inputs apart.
    const auto add = [&](QWidget* input, const QString& name, const QString& accessible) {
        input->setObjectName(field.column + name);
        input->setAccessibleName(accessible);
        line->addWidget(input);
        row.inputs << input;
    };
    // Text and Like rows stay editable whatever the check box says; every other kind starts
    // disabled and follows its box.
    bool followsCheck = true;
    switch (field.kind) {
        case ConditionKind::Text:
        case ConditionKind::Like:
            add(new QLineEdit(box), QStringLiteral("Edit"), field.caption);
            followsCheck = false;
            break;
        case ConditionKind::Choice:
        case ConditionKind::State: {
            auto* choice = new QComboBox(box);
            if (field.column == QLatin1String("kmc")) {
                bool ok = true;
                // A failed read of the card levels is reported, but the row is still added with
                // whatever names came back.
                choice->addItems(CardLevelNames(m_ctx.db, &ok));
                if (!ok)
                    m_ctx.prompter.information(ReadFailureText(m_ctx.db.lastError()), QStringLiteral("错误"));
            } else {
                choice->addItems(fixedChoices(field.column));
            }
            add(choice, QStringLiteral("Choice"), field.caption);
            break;
        }
        case ConditionKind::Points: {
            // The name passed here is replaced by add(), which sets the object name to the column
            // plus Compare.
            add(comparisonBox({}, box), QStringLiteral("Compare"),
                field.caption + QStringLiteral("比较方式"));
            auto* number = new QSpinBox(box);
            number->setRange(0, 10000);
            add(number, QStringLiteral("Value"), field.caption);
            break;
        }
        case ConditionKind::Amount: {
            add(comparisonBox({}, box), QStringLiteral("Compare"),
                field.caption + QStringLiteral("比较方式"));
            auto* amount = new QLineEdit(box);
            MakeAmountEdit(amount);
            add(amount, QStringLiteral("Value"), field.caption);
            break;
        }
        case ConditionKind::Period: {
            add(new DateField({}, box), QStringLiteral("Start"), field.caption + QStringLiteral("开始"));
            line->addWidget(new QLabel(QStringLiteral("至"), box));
            add(new DateField({}, box), QStringLiteral("End"), field.caption + QStringLiteral("结束"));
            break;
        }
    }
    line->addStretch();
    if (followsCheck) {
        for (QWidget* input : row.inputs) input->setEnabled(false);
        // The list is copied into the lambda because row is a local whose copy only reaches m_rows
        // at the end of this method.
        const QList<QWidget*> inputs = row.inputs;
        connect(row.check, &QCheckBox::toggled, this, [inputs](bool on) {
            for (QWidget* input : inputs) input->setEnabled(on);
        });
    }
    grid->addWidget(row.check, index, 0);
    grid->addWidget(box, index, 1);
    m_rows << row;
}

// Fills the condition by each input's type and name suffix; for a Points row showing '>' and 500,
// the Compare box sets comparison to '>' and the spin box sets value to '500'.
MemberCondition TFrmHYQKTJ_GJCX::condition(int index) const {
    MemberCondition c;
    c.field = index;
    for (QWidget* input : m_rows[index].inputs) {
        const QString name = input->objectName();
        if (auto* date = qobject_cast<DateField*>(input)) {
            (name.endsWith(QLatin1String("Start")) ? c.start : c.end) = date->date();
        } else if (auto* box = qobject_cast<QComboBox*>(input)) {
            (name.endsWith(QLatin1String("Compare")) ? c.comparison : c.value) = box->currentText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
            c.value = edit->text();
        } else if (auto* number = qobject_cast<QSpinBox*>(input)) {
            c.value = QString::number(number->value());
        }
    }
    return c;
}

void TFrmHYQKTJ_GJCX::search() {
    QList<MemberCondition> conditions;
    // Unchecked rows are skipped even when their text fields hold something, and the conditions
    // keep the field list's order.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].check->isChecked()) conditions << condition(i);
    // A figure or period that cannot be used is said here, while the operator can still mend it.
    const AdvancedQuery checked = AdvancedMemberQuery(conditions);
    // On a rejected condition the dialog stays open and ReportFilter and Saved keep their earlier
    // values.
    if (!checked.outcome) {
        m_ctx.prompter.information(checked.outcome.displayText(), QStringLiteral("错误"));
        return;
    }
    ReportFilter = conditions;
    Saved = true;
    accept();
}
