#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

#include "maintenance/backup.h"

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeView;
struct AppContext;

// 数据库备份 and 数据库恢复 in one window; BackupMode ("0" backup, "1"
// restore) is set before it is made. A folder tree on the left, the database
// files (*.dat) of the chosen folder on the right; it starts in AppDir +
// "BACKUP", made when missing. After a restore the program must end: the
// window closes accepted and restored() is true. On a server the backups are
// the server tool's dumps under the same names. The copies and checks run on
// a thread of their own: the window shows how far they have come and keeps
// answering, but starts nothing else and does not close until they end.
class TFrmDataBackUp final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataBackUp(AppContext& ctx, QWidget* parent = nullptr);

    bool backupMode() const { return m_backupMode; }
    QString folder() const { return m_folder; }
    // Shows folder in the tree and its database files in the list.
    void setFolder(const QString& folder);
    // Selects a file of the list by name; false when it is not there.
    bool selectFile(const QString& fileName);

    // 确定: the backup or the restore, with its messages.
    void okClicked();
    // Backs the database up into folder under the name of this minute,
    // asking before it replaces a backup of the same minute.
    bool SaveDatabaseAsDateTime(const QString& folder);
    // Restores the database from the file selected in the list.
    bool BackDatabaseByDateTime();
    bool restored() const { return m_restored; }
    // The database is not open after the window: the program must end.
    bool mustEnd() const;

    // Compacts the open database and says how it went; needs no window. A
    // notice that cannot be closed stands in front of the program meanwhile.
    static void CompactDatabase(AppContext& ctx);

    // Esc, 取消 and the window's close button, refused while a backup or a
    // restore runs.
    void reject() override;

    // The clock the backup name is taken from (tests set it).
    std::function<QDateTime()> now = &QDateTime::currentDateTime;

private:
    // Asks before a restore replaces the data every till of a server shares.
    bool confirmServerRestore();
    void fillFiles();
    void showProgress(qint64 done, qint64 total);
    // What the work is doing, above the note that the window stays open.
    void showStage(const QString& stage);
    // Progress reported from the worker's thread, shown on the window's.
    CopyProgress progressShown();
    void setWorking(bool working);
    QString chosenFile() const;

    AppContext& m_ctx;
    bool m_backupMode;
    bool m_restored = false;
    bool m_working = false;
    QString m_folder;
    QString m_reason;  // why the last backup or restore failed, when known
    QFileSystemModel* m_folderModel;
    QTreeView* m_folders;
    QLineEdit* m_folderEdit;
    QListWidget* m_files;
    QLabel* m_lastBackup;
    QProgressBar* m_progress;
    QLabel* m_workNote;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
