#pragma once

#include <QByteArray>
#include <QDialog>

// 图片查看: the member photo at its natural size, scrollable.
class Tfm_ShowPic final : public QDialog {
    Q_OBJECT
public:
    Tfm_ShowPic(const QByteArray& jpeg, QWidget* parent = nullptr);
};
