#pragma once

#include <QDialog>

#include "members/member_ops.h"

class QLabel;
class QPushButton;
struct AppContext;

// Read-only summary of one member: card, name, card kind and level, balance,
// accumulated spending and remark. Reads and writes nothing.
class TFrmCKHHXX final : public QDialog {
    Q_OBJECT
public:
    TFrmCKHHXX(AppContext& ctx, const MemberSummary& summary, QWidget* parent);

    // The value shown beside a caption ("会员卡号" …), for checks.
    QString shownValue(const QString& caption) const;

private:
    AppContext& m_ctx;
    QList<QPair<QString, QLabel*>> m_values;
    QPushButton* m_back;
};
