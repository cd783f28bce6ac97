#include "settings/TFrmQTSZ.h"

TFrmQTSZ::TFrmQTSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName("TFrmQTSZ");
    setWindowTitle("其他设置");
}
