#include "points/TFrmJFSZ.h"

TFrmJFSZ::TFrmJFSZ(AppContext& ctx, QWidget* parent) : Tmain(ctx, parent) {
    setObjectName("TFrmJFSZ");
    setWindowTitle("积分设置");
}
