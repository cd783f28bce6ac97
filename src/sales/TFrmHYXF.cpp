#include "sales/TFrmHYXF.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmHYXF::TFrmHYXF(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName(QStringLiteral("TFrmHYXF"));
    setWindowTitle(QStringLiteral("会员消费"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(QStringLiteral("会员消费"), this);
    m_caption->setObjectName(QStringLiteral("captionLabel"));
    QFont font = m_caption->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    m_caption->setFont(font);
    layout->addWidget(m_caption);
    layout->addStretch();
}
