#pragma once

#include "app/Tmain.h"

// 积分设置: points rules, threshold, special goods and exchange goods.
class TFrmJFSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmJFSZ(AppContext& ctx, QWidget* parent);
};
