#include "maintenance/TFrmDataBackUp.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

#include "core/app_context.h"
#include "core/data_module.h"
#include "core/prompter.h"
#include "core/session.h"
#include "maintenance/backup.h"
#include "maintenance/backup_history_view.h"
#include "maintenance/server_backup.h"
#include "widgets/entry_dialog.h"
#include "widgets/field_keys.h"

namespace {

// A failure's first line is the fixed message; the reason, when there is
// one, follows on the next.
QString withReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// Runs work on a thread of its own and returns once it has ended. This
// thread's events go on meanwhile: windows paint, timers fire, and the
// operator's input reaches whatever window is not holding it back.
void runOffWindowThread(const std::function<void()>& work) {
    const std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // Also when the loop was ended early (the program quitting): the work
    // is never cut off half-way.
    thread->wait();
}

// What 数据整理 shows while the file is rewritten: the engine gives no
// measure of how far it has come. It keeps the program's windows behind it
// waiting and cannot be closed before the end.
class CompactionNotice final : public QDialog {
public:
    CompactionNotice() {
        setObjectName(QStringLiteral("compactionNotice"));
        setWindowTitle(QStringLiteral("数据库整理"));
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        setWindowModality(Qt::ApplicationModal);
        auto* text = new QLabel(QStringLiteral("正在整理数据库，请稍候。\n整理完成之前不能关闭本窗口。"), this);
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("compactionProgress"));
        bar->setAccessibleName(QStringLiteral("整理进度"));
        bar->setRange(0, 0);
        bar->setMinimumWidth(320);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        layout->addWidget(text);
        layout->addWidget(bar);
    }
    void reject() override { QApplication::beep(); }
};

}  // namespace

TFrmDataBackUp::TFrmDataBackUp(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_backupMode(ctx.session.BackupMode != QLatin1String("1")) {
    setObjectName(QStringLiteral("TFrmDataBackUp"));
    setWindowTitle(m_backupMode ? QStringLiteral("数据库备份") : QStringLiteral("数据库恢复"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(720, 560);

    auto* prompt = new QLabel(m_backupMode ? QStringLiteral("请选择数据备份的目录")
                                           : QStringLiteral("请选择要进行数据恢复的目录及文件"),
                              this);
    prompt->setObjectName(QStringLiteral("promptLabel"));

    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(this);
    m_folders->setObjectName(QStringLiteral("folderTree"));
    m_folders->setAccessibleName(QStringLiteral("目录"));
    m_folders->setModel(m_folderModel);
    for (int column = 1; column < m_folderModel->columnCount(); ++column) m_folders->hideColumn(column);
    m_folders->header()->hide();
    // The tree reads folders in the background: bring the starting folder into
    // view once its parent has been read.
    auto scroll = std::make_shared<QMetaObject::Connection>();
    *scroll = connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, [this, scroll](const QString& path) {
        if (path != QFileInfo(m_folder).absolutePath()) return;
        disconnect(*scroll);
        // After the model has sorted what it read.
        QTimer::singleShot(100, this, [this] {
            m_folders->scrollTo(m_folders->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    });
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) setFolder(m_folderModel->filePath(current));
            });

    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("fileList"));
    m_files->setAccessibleName(QStringLiteral("数据库文件"));
    m_folderEdit = ReadOnlyField(QStringLiteral("folderEdit"), QString(), this);
    m_lastBackup = new QLabel(this);
    m_lastBackup->setObjectName(QStringLiteral("lastBackupLabel"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("进度"));
    m_progress->setVisible(false);
    m_workNote = new QLabel(this);
    m_workNote->setObjectName(QStringLiteral("workNote"));
    m_workNote->setVisible(false);

    auto* grid = new QGridLayout;
    grid->addWidget(prompt, 0, 0, 1, 2);
    grid->addWidget(m_folders, 1, 0);
    grid->addWidget(m_files, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(BuddyLabel(QStringLiteral("当前目录："), m_folderEdit, this));
    folderRow->addWidget(m_folderEdit, 1);
    grid->addLayout(folderRow, 2, 0, 1, 2);
    grid->addWidget(m_lastBackup, 3, 0, 1, 2);
    grid->addWidget(m_progress, 4, 0, 1, 2);
    grid->addWidget(m_workNote, 5, 0, 1, 2);
    grid->addWidget(new BackupHistoryView(ctx, this), 6, 0, 1, 2);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(6, 2);

    m_ok = MakeButton(QStringLiteral("确定"), QStringLiteral("okButton"), this);
    m_cancel = MakeButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), this);
    connect(m_ok, &QPushButton::clicked, this, &TFrmDataBackUp::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(ButtonRow({m_ok, m_cancel}));

    // Start in the backup folder; when it cannot be made, at the data folder.
    const QString backups = BackupFolder(ctx.session.AppDir);
    setFolder(QDir().mkpath(backups) ? backups : ctx.session.AppDir);
}

void TFrmDataBackUp::setFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (clean == m_folder) return;
    m_folder = clean;
    m_folderEdit->setText(QDir::toNativeSeparators(clean));
    const QModelIndex index = m_folderModel->index(clean);
    if (index.isValid() && m_folders->currentIndex() != index) {
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
    fillFiles();
}

void TFrmDataBackUp::fillFiles() {
    m_files->clear();
    // Backups are named by their time: the newest first.
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*.dat")}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase | QDir::Reversed);
    m_files->addItems(names);
    const QDateTime last = LastBackupTime(m_folder);
    m_lastBackup->setText(QStringLiteral("最近一次备份：") +
                          (last.isValid() ? last.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("无")));
}

bool TFrmDataBackUp::selectFile(const QString& fileName) {
    const QList<QListWidgetItem*> found = m_files->findItems(fileName, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    m_files->setCurrentItem(found.first());
    return true;
}

QString TFrmDataBackUp::chosenFile() const {
    const QListWidgetItem* item = m_files->currentItem();
    return item && item->isSelected() ? QDir(m_folder).filePath(item->text()) : QString();
}

void TFrmDataBackUp::okClicked() {
    m_reason.clear();
    if (m_backupMode) {
        if (SaveDatabaseAsDateTime(m_folder)) {
            fillFiles();
            m_ctx.prompter.information(QStringLiteral("数据备份成功！"), QStringLiteral("提示"));
        } else {
            m_ctx.prompter.information(withReason(QStringLiteral("数据备份失败！"), m_reason), QStringLiteral("错误"));
        }
        return;
    }
    if (BackDatabaseByDateTime()) {
        m_restored = true;
        fillFiles();
        m_ctx.prompter.information(QStringLiteral("数据恢复成功\n请重新运行程序!"), QStringLiteral("提示"));
        accept();
    } else if (!m_ctx.db.isOpen()) {
        // Without its database the program cannot go on: the reason says
        // whether Member.dat is already the restored copy.
        m_ctx.prompter.information(m_reason, QStringLiteral("错误"));
        accept();
    } else {
        m_ctx.prompter.information(withReason(QStringLiteral("数据恢复失败!"), m_reason), QStringLiteral("错误"));
    }
}

bool TFrmDataBackUp::mustEnd() const { return m_restored || !m_ctx.db.isOpen(); }

bool TFrmDataBackUp::SaveDatabaseAsDateTime(const QString& folder) {
    const QString name = BackupFileName(now());
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(target) &&
        !m_ctx.prompter.question(QStringLiteral("发现相同文件名的数据库文件(") + name + QStringLiteral(")\n是否覆盖?"),
                                 QStringLiteral("警告"))) {
        return false;
    }
    setWorking(true);
    // The copy is made on connections of its own: the program's stays here.
    const bool server = m_ctx.db.isServer();
    const QString source = server ? m_ctx.db.serverUrl() : m_ctx.db.databasePath();
    const CopyProgress progress = progressShown();
    Outcome done = Outcome::ok();
    runOffWindowThread([&] {
        done = server ? DumpServerDatabase(source, target, progress) : BackupDatabase(source, target, progress);
    });
    setWorking(false);
    m_reason = done.displayText();
    return done.isOk();
}

bool TFrmDataBackUp::BackDatabaseByDateTime() {
    const QString file = chosenFile();
    if (file.isEmpty()) {
        m_ctx.prompter.information(QStringLiteral("请选择一个可以恢复的数据库"), QStringLiteral("提示"));
        return false;
    }
    if (m_ctx.db.isServer() && !confirmServerRestore()) return false;
    setWorking(true);
    const Outcome done = RestoreDatabase(m_ctx.db, file, now(), progressShown(), &runOffWindowThread);
    setWorking(false);
    m_reason = done.displayText();
    return done.isOk();
}

bool TFrmDataBackUp::confirmServerRestore() {
    // The other tills share the data being replaced, and their connections are
    // ended so that none of them holds up the restore.
    const int others = OtherServerConnections(m_ctx.db);
    const QString tills = others > 0 ? QStringLiteral("现在另有 %1 个收银台连接着该数据库，").arg(others) : QString();
    return m_ctx.prompter.question(QStringLiteral("恢复将用所选备份替换服务器数据库中的全部数据。\n") + tills +
                                       QStringLiteral("其他收银台正在进行的操作将被中断。\n是否继续?"),
                                   QStringLiteral("警告"));
}

void TFrmDataBackUp::CompactDatabase(AppContext& ctx) {
    CompactionNotice notice;
    notice.show();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The copies made beside the operator's work (the check after login, an
    // automatic backup) wait until the file is rewritten.
    ctx.db.holdCopies(true);
    const Compaction done = ::CompactDatabase(ctx.db, &runOffWindowThread);
    ctx.db.holdCopies(false);
    QApplication::restoreOverrideCursor();
    notice.hide();
    if (done.outcome) {
        ctx.prompter.information(QStringLiteral("数据整理完毕!\n整理前 %1，整理后 %2")
                                     .arg(FileSizeText(done.sizeBefore), FileSizeText(done.sizeAfter)),
                                 QStringLiteral("提示"));
    } else if (done.outcome.kind() == Outcome::Kind::Invalid) {
        ctx.prompter.information(done.outcome.message(), QStringLiteral("提示"));
    } else {
        ctx.prompter.information(
            withReason(QStringLiteral("数据整理出现异常,请重新启动软件!"), done.outcome.displayText()),
            QStringLiteral("提示"));
    }
}

void TFrmDataBackUp::reject() {
    // The work cannot be cut off half-way; the note under the bar says so.
    if (m_working) {
        QApplication::beep();
        return;
    }
    QDialog::reject();
}

void TFrmDataBackUp::setWorking(bool working) {
    m_working = working;
    m_ok->setEnabled(!working);
    m_cancel->setEnabled(!working);
    m_folders->setEnabled(!working);
    m_files->setEnabled(!working);
    m_progress->setVisible(working);
    m_workNote->setVisible(working);
    if (working) {
        showStage(m_backupMode ? QStringLiteral("正在备份数据库，请稍候。") : QStringLiteral("正在恢复数据库，请稍候。"));
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TFrmDataBackUp::showStage(const QString& stage) {
    m_workNote->setText(stage + QStringLiteral("\n完成之前不能关闭本窗口。"));
}

CopyProgress TFrmDataBackUp::progressShown() {
    return [this](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
    };
}

void TFrmDataBackUp::showProgress(qint64 done, qint64 total) {
    if (!m_working) return;  // a report that arrived after the end
    if (total <= 0) {
        // No measure of how far: a server's tool at work (-1), or the check
        // of the copy (0), named above the bar, since a busy bar shows no text.
        m_progress->setRange(0, 0);
        if (total == 0) showStage(QStringLiteral("正在检查…"));
    } else {
        m_progress->setRange(0, 100);
        m_progress->setValue(int(done * 100 / total));
    }
}
