#pragma once

#include <QWidget>

#include "core/outcome.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct AppContext;

// The group 自动备份 of 其他设置: whether, where, when and how many copies
// the automatic backups keep, and on a server which till makes them.
class AutoBackupBox final : public QWidget {
    Q_OBJECT
public:
    // host names this till (the machine's host name).
    AutoBackupBox(AppContext& ctx, QString host, QWidget* parent = nullptr);

    void load();
    void save();
    // On a server: this till makes the backups from now on.
    void takeOver();

private:
    void chooseFolder();

    AppContext& m_ctx;
    QString m_host;
    Outcome m_read = Outcome::ok();
    QCheckBox* m_enabled;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QCheckBox* m_atLogin;
    QCheckBox* m_atClosing;
    QSpinBox* m_daily;
    QSpinBox* m_weekly;
    QSpinBox* m_monthly;
    QLabel* m_till;
    QPushButton* m_takeOver;
};
