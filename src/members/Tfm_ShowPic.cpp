/*
 * Shows member photo bytes in a centred label inside a scroll area, sizing the window to the
 * picture within fixed bounds.
 */
#include "members/Tfm_ShowPic.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

Tfm_ShowPic::Tfm_ShowPic(const QByteArray& jpeg, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfm_ShowPic"));
    setWindowTitle(QStringLiteral("图片查看"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAccessibleName(QStringLiteral("会员照片"));
    QImage image;
    image.loadFromData(jpeg);
    picture->setPixmap(QPixmap::fromImage(image));
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("pictureArea"));
    area->setWidget(picture);
    area->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    // The window is the picture plus 24 pixels, clamped: an 800×600 photo gives 824×624, a
    // 2000×300 one gives 1000×324, and data that does not decode (a null image, width 0) gives the
    // 240×200 minimum.
    resize(qBound(240, image.width() + 24, 1000), qBound(200, image.height() + 24, 760));
}
