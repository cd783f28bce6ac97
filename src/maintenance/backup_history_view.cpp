/*
 * A group box holding one grid of the automatic backup records. It fills the grid from
 * LoadAutoBackupHistory on the context's database when it is built, and again on each call to
 * reload().
 */
#include "maintenance/backup_history_view.h"

#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "maintenance/auto_backup.h"
#include "maintenance/backup.h"
#include "widgets/data_grid.h"

BackupHistoryView::BackupHistoryView(AppContext& ctx, QWidget* parent)
    : QGroupBox(QStringLiteral("自动备份记录"), parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("groupBackupHistory"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridBackupHistory"));
    m_grid->setAccessibleName(QStringLiteral("自动备份记录"));
    GridColumn size(QStringLiteral("dx"), QStringLiteral("大小"), 80);
    size.format = CellFormat::Custom;
    // A value of zero or below, or one that does not convert, shows as an empty cell; others go
    // through FileSizeText, so 1536 reads "1.5 KB".
    size.formatter = [](const QVariant& bytes) { return bytes.toLongLong() > 0 ? FileSizeText(bytes.toLongLong()) : QString(); };
    size.footerKind = FooterKind::None;
    m_grid->setColumns({GridColumn(QStringLiteral("sj"), QStringLiteral("时间"), 140),
                        GridColumn(QStringLiteral("yy"), QStringLiteral("时机"), 50),
                        GridColumn(QStringLiteral("wj"), QStringLiteral("文件"), 170), size,
                        GridColumn(QStringLiteral("jg"), QStringLiteral("结果"), 260)});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    // Filled once here; later records appear only when the owner calls reload().
    reload();
}

void BackupHistoryView::reload() { m_grid->setRows(LoadAutoBackupHistory(m_ctx.db)); }
