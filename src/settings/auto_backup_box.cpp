/*
 * Tab for the automatic backup settings. load fills the widgets from LoadAutoBackupSettings and
 * keeps the read outcome in m_read. save refuses to write while that read has failed, so values
 * shown after a failed read are never stored. When the database is a server, the tab also shows
 * which till performs the backups; takeOver claims that role for this host and then reloads.
 */
#include "settings/auto_backup_box.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "core/shop_settings.h"
#include "maintenance/auto_backup.h"
#include "maintenance/backup.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"
#include "widgets/permission_check.h"

namespace {

// The count starts with a range of 0 to maximum; callers may raise the minimum afterwards.
QSpinBox* makeCount(const char* name, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, maximum);
    return spin;
}

// A count with its words around it: 保留最近 [7] 天的每日备份.
QHBoxLayout* countRow(const QString& before, QSpinBox* spin, const QString& after, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(BuddyLabel(before, spin, parent));
    row->addWidget(spin);
    row->addWidget(new QLabel(after, parent));
    row->addStretch();
    // The accessible name joins the words on both sides of the box, for example 保留最近 and 天的每日备份.
    spin->setAccessibleName(before + after);
    return row;
}

}  // namespace

AutoBackupBox::AutoBackupBox(AppContext& ctx, QString host, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_host(std::move(host)) {
    setObjectName(QStringLiteral("tabAutoBackup"));
    m_enabled = new QCheckBox(QStringLiteral("启用自动备份"), this);
    m_enabled->setObjectName(QStringLiteral("chkAutoBackup"));
    m_folder = MakeEdit(QStringLiteral("edtBackupFolder"), this);
    // When the field is left empty, the placeholder shows the default folder under the application
    // directory.
    m_folder->setPlaceholderText(QDir::toNativeSeparators(BackupFolder(ctx.db.appDir())));
    m_browse = MakeButton(QStringLiteral("浏览..."), QStringLiteral("btnBackupFolder"), this);
    m_browse->setAccessibleName(QStringLiteral("选择备份文件夹"));
    connect(m_browse, &QPushButton::clicked, this, &AutoBackupBox::chooseFolder);
    auto* advice = new QLabel(QStringLiteral("备份文件夹最好放在另一块硬盘或U盘上：电脑的硬盘坏了，"
                                             "放在同一块硬盘上的备份也会一起丢失。"),
                              this);
    advice->setObjectName(QStringLiteral("lblBackupAdvice"));
    advice->setWordWrap(true);
    m_atLogin = new QCheckBox(QStringLiteral("每天第一次登录时备份"), this);
    m_atLogin->setObjectName(QStringLiteral("chkBackupAtLogin"));
    m_atClosing = new QCheckBox(QStringLiteral("退出程序时备份"), this);
    m_atClosing->setObjectName(QStringLiteral("chkBackupAtClosing"));
    // Daily backups must keep at least 1 and at most 366. Weekly backups may keep 0 to 520 and
    // monthly backups 0 to 1200.
    m_daily = makeCount("spnKeepDaily", 366, this);
    m_daily->setMinimum(1);
    m_weekly = makeCount("spnKeepWeekly", 520, this);
    m_monthly = makeCount("spnKeepMonthly", 1200, this);
    m_till = new QLabel(this);
    m_till->setObjectName(QStringLiteral("lblBackupTill"));
    m_till->setWordWrap(true);
    m_takeOver = MakeButton(QStringLiteral("改由本机备份"), QStringLiteral("btnBackupTakeOver"), this);
    connect(m_takeOver, &QPushButton::clicked, this, &AutoBackupBox::takeOver);
    auto* save = MakeButton(QStringLiteral("保存"), QStringLiteral("btnSaveAutoBackup"), this);
    connect(save, &QPushButton::clicked, this, &AutoBackupBox::save);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(BuddyLabel(QStringLiteral("备份文件夹"), m_folder, this));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto* tillRow = new QHBoxLayout;
    tillRow->addWidget(m_till, 1);
    tillRow->addWidget(m_takeOver);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addLayout(folderRow);
    layout->addWidget(advice);
    layout->addWidget(m_atLogin);
    layout->addWidget(m_atClosing);
    layout->addLayout(countRow(QStringLiteral("保留最近"), m_daily, QStringLiteral("天的每日备份"), this));
    layout->addLayout(countRow(QStringLiteral("保留最近"), m_weekly, QStringLiteral("周的每周备份"), this));
    layout->addLayout(countRow(QStringLiteral("保留最近"), m_monthly, QStringLiteral("个月的每月备份"), this));
    layout->addLayout(tillRow);
    layout->addStretch();
    layout->addLayout(ButtonRow({save}));
    // Called last, because load touches every widget created above.
    load();
}

void AutoBackupBox::load() {
    // Reset first so that a failure from an earlier load cannot block a later save.
    m_read = Outcome::ok();
    const AutoBackupSettings s = LoadAutoBackupSettings(m_ctx.db, &m_read);
    m_enabled->setChecked(s.enabled);
    m_folder->setText(QDir::toNativeSeparators(s.folder));
    m_atLogin->setChecked(s.atFirstLogin);
    m_atClosing->setChecked(s.atClosing);
    m_daily->setValue(s.keepDaily);
    m_weekly->setValue(s.keepWeekly);
    m_monthly->setValue(s.keepMonthly);
    // A file is backed up by whichever program uses it; a server's data by one till.
    const bool server = m_ctx.db.isServer();
    m_till->setVisible(server);
    m_takeOver->setVisible(server);
    if (server) {
        // An empty till shows the not-yet-assigned text. When the till equals this host, 本机 is
        // appended, and the take-over button is disabled because there is nothing to claim.
        const QString till = s.till.isEmpty() ? QStringLiteral("（尚未指定，由第一台登录的收银台执行）") : s.till;
        m_till->setText(QStringLiteral("执行自动备份的收银台：") + till +
                        (s.till == m_host ? QStringLiteral("（本机）") : QString()));
        m_takeOver->setEnabled(s.till != m_host);
    }
}

void AutoBackupBox::save() {
    // Stops with the read failure reported, so the settings are not overwritten with what a failed
    // load put on screen.
    if (!ReportOutcome(m_ctx, m_read)) return;
    AutoBackupSettings s;
    s.enabled = m_enabled->isChecked();
    // The folder is trimmed and stored with '/' separators; on Windows, for example, D:\备份 is
    // stored as D:/备份.
    s.folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    s.atFirstLogin = m_atLogin->isChecked();
    s.atClosing = m_atClosing->isChecked();
    s.keepDaily = m_daily->value();
    s.keepWeekly = m_weekly->value();
    s.keepMonthly = m_monthly->value();
    if (ReportOutcome(m_ctx, SaveAutoBackupSettings(m_ctx.db, s)))
        m_ctx.prompter.information(QStringLiteral("修改成功"), QStringLiteral("正确"));
}

void AutoBackupBox::takeOver() {
    // On failure the database's last error is reported. On success the settings are reloaded, so
    // the label shows 本机 and the button is disabled.
    if (!ClaimAutoBackupTill(m_ctx.db, m_host, true)) {
        ReportOutcome(m_ctx, Outcome::dbError(m_ctx.db.lastError()));
        return;
    }
    load();
}

void AutoBackupBox::chooseFolder() {
    // The picker starts at the typed folder, or at the default folder when the field is blank.
    // Cancelling returns an empty string, which leaves the field unchanged.
    const QString start = m_folder->text().trimmed().isEmpty() ? BackupFolder(m_ctx.db.appDir()) : m_folder->text();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份文件夹"), start);
    if (!chosen.isEmpty()) m_folder->setText(QDir::toNativeSeparators(chosen));
}
