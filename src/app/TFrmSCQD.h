#pragma once

#include <QDialog>

#include "app/first_start.h"

class QLabel;
class QProgressDialog;

// 首次启动: the data folder does not exist yet. The operator makes a new
// empty database or brings over the old program's Member.dat, watching the
// import with a progress bar and 取消.
class TFrmSCQD final : public QDialog, public FirstStartAsker {
    Q_OBJECT
public:
    explicit TFrmSCQD(QWidget* parent = nullptr);
    ~TFrmSCQD() override;

    FirstStartChoice choose(const QString& folder) override;
    QString oldFile() override;
    bool progress(const ImportStep& step) override;
    void importEnded() override;
    void showSummary(const QString& summary) override;

private:
    void chosen(FirstStartChoice choice);

    QLabel* m_text;
    QProgressDialog* m_progress = nullptr;
    FirstStartChoice m_choice = FirstStartChoice::Quit;
};
