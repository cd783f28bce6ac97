/*
 * Shows the operation log lines of a date range in a two-column grid. The constructor lays out the
 * two date fields, the query and exit buttons and the grid, then runs query once, so the grid is
 * filled as soon as the dialog opens. Each later press of the query button repeats the query with
 * whatever range the fields then hold.
 */
#include "maintenance/TFrmCKRZ.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/prompter.h"
#include "maintenance/operation_log.h"
#include "widgets/data_grid.h"
#include "widgets/date_field.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

TFrmCKRZ::TFrmCKRZ(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("TFrmCKRZ"));
    setWindowTitle(QStringLiteral("查看日志"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(640, 480);

    m_start = new DateField(QStringLiteral("startDate"), this);
    m_end = new DateField(QStringLiteral("endDate"), this);
    auto* queryButton = MakeButton(QStringLiteral("查询"), QStringLiteral("btnQuery"), this);
    auto* exitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("btnExit"), this);
    connect(queryButton, &QPushButton::clicked, this, &TFrmCKRZ::query);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* period = new QHBoxLayout;
    period->addWidget(BuddyLabel(QStringLiteral("查询日期："), m_start, this));
    period->addWidget(m_start);
    period->addWidget(BuddyLabel(QStringLiteral("至"), m_end, this));
    period->addWidget(m_end);
    period->addWidget(queryButton);
    period->addStretch();
    period->addWidget(exitButton);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("logGrid"));
    m_grid->setAccessibleName(QStringLiteral("日志"));
    m_grid->setColumns({GridColumn(QStringLiteral("sj"), QStringLiteral("时间"), 150),
                        GridColumn(QStringLiteral("rznr"), QStringLiteral("日志内容"), 420)});
    m_grid->setFooterVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(m_grid, 1);
    // This must come last: query reads both date fields and writes to the grid, so all three have
    // to exist first.
    query();
}

void TFrmCKRZ::query() {
    // When the dates do not pass CheckDates, the query stops here and the grid keeps the rows it
    // showed before.
    if (!ReportOutcome(m_ctx, CheckDates({m_start, m_end}))) return;
    SqlRows rows = LoadOperationLog(m_ctx.db, m_start->date(), m_end->date());
    // On a read error the grid is left unchanged, and the database's error text follows the fixed
    // message.
    if (!rows.ok()) {
        m_ctx.prompter.information(QStringLiteral("数据库读取失败：") + rows.error(), QStringLiteral("错误"));
        return;
    }
    m_grid->setRows(std::move(rows));
}
