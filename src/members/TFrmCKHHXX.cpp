/*
 * Shows one member's summary as seven selectable, read-only labels in a captioned form, and closes
 * on the back button, F5 or F4. Each caption is kept with its label in m_values, in screen order,
 * so shownValue can return the text a caption's label displays.
 */
#include "members/TFrmCKHHXX.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

TFrmCKHHXX::TFrmCKHHXX(AppContext& ctx, const MemberSummary& summary, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmCKHHXX"));
    setWindowTitle(QStringLiteral("查看会员信息"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Each row pairs a caption, the object name of its value label, and the summary field. The
    // order of this table is the order on screen and in m_values.
    const struct {
        const char* caption;
        const char* name;
        QString value;
    } rows[] = {
        {"会员卡号", "hykhValue", summary.hykh},   {"会员姓名", "hyxmValue", summary.hyxm},
        {"卡的类型", "klxmcValue", summary.klxmc}, {"卡的名称", "kmcValue", summary.kmc},
        {"当前余额", "knjeValue", summary.knje},   {"累计消费", "hyjeValue", summary.hyje},
        {"备注", "qtxxValue", summary.qtxx},
    };
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    for (const auto& row : rows) {
        const QString caption = QString::fromUtf8(row.caption);
        auto* value = new QLabel(row.value, this);
        value->setObjectName(QLatin1String(row.name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(220);
        value->setFrameShape(QFrame::StyledPanel);
        value->setWordWrap(true);
        // The colon is added only for the visible label. m_values keeps the bare caption, so
        // shownValue is called with text such as "会员卡号", not "会员卡号：".
        form->addRow(BuddyLabel(caption + QStringLiteral("："), value, this), value);
        m_values.append({caption, value});
    }

    m_back = new QPushButton(QStringLiteral("取消返回(F5)"), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(form);
    layout->addLayout(ButtonRow({m_back}));

    // The button, F5 and F4 all close with accept, so the dialog never returns any other result.
    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
    AddKey(this, Qt::Key_F5, [this] { accept(); });
    AddKey(this, Qt::Key_F4, [this] { accept(); });
}

QString TFrmCKHHXX::shownValue(const QString& caption) const {
    // This is a linear search in screen order, and the first equal caption wins. An unknown
    // caption gives a null QString.
    for (const auto& [c, label] : m_values) {
        if (c == caption) return label->text();
    }
    return {};
}
