#pragma once

#include "widgets/Tmain.h"

class QLabel;

// The member consumption page, hosted after login.
class TFrmHYXF final : public Tmain {
    Q_OBJECT
public:
    TFrmHYXF(AppContext& ctx, QWidget* parent);

private:
    QLabel* m_caption;
};
