/*
 * Shows the due reminders handed in by the caller in a grid, with a check box that stores whether
 * this window appears at every start. Each tick or untick is saved at once through
 * SaveDailyReminderWindow, and any failure is reported. The close button and F4 both accept the
 * dialog.
 */
#include "reminders/TFrmMRTX.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/shop_settings.h"
#include "widgets/data_grid.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

TFrmMRTX::TFrmMRTX(AppContext& ctx, SqlRows due, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmMRTX"));
    setWindowTitle(QStringLiteral("每日提醒"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridDue"));
    m_grid->setAccessibleName(QStringLiteral("今日提醒"));
    m_grid->setColumns({GridColumn(QStringLiteral("hykh"), QStringLiteral("会员卡号"), 90),
                        GridColumn(QStringLiteral("hyxm"), QStringLiteral("会员姓名"), 80),
                        GridColumn(QStringLiteral("txfsmc"), QStringLiteral("提醒方式"), 70),
                        GridColumn(QStringLiteral("txnr"), QStringLiteral("提醒内容"), 200),
                        GridColumn(QStringLiteral("yddh"), QStringLiteral("联系电话"), 110)});
    m_grid->setRows(std::move(due));

    // Ticked whatever is stored: the operator sees the window, so it is on
    // until they switch it off here.
    m_showAtStart = new QCheckBox(QStringLiteral("每次运行显示"), this);
    m_showAtStart->setObjectName(QStringLiteral("chkShowAtStart"));
    m_showAtStart->setChecked(true);
    // The toggled signal is connected only after setChecked(true), so the forced tick does not
    // write anything.
    connect(m_showAtStart, &QCheckBox::toggled, this, &TFrmMRTX::showAtStartToggled);

    auto* close = MakeButton(QStringLiteral("关闭（F4）"), QStringLiteral("btnClose"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    AddKey(this, Qt::Key_F4, [this] { accept(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_showAtStart);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the grid all the extra height.
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(620, 360);
}

// This runs on every toggle, so each change is written straight away instead of when the window
// closes.
void TFrmMRTX::showAtStartToggled(bool on) {
    ReportOutcome(m_ctx, SaveDailyReminderWindow(m_ctx.db, on));
}
