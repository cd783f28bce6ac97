#pragma once

#include "app/Tmain.h"

// 其他设置: reminders, sale options, SMS account, receipt, clearing, operators.
class TFrmQTSZ final : public Tmain {
    Q_OBJECT
public:
    TFrmQTSZ(AppContext& ctx, QWidget* parent);
};
