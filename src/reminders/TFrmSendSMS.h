#pragma once

#include <QDialog>
#include <QList>

#include "core/shop_settings.h"
#include "reminders/sms_queue.h"

class DataGrid;
class MemberPickPanel;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SmsGateway;
struct AppContext;

// 发送短信: the queue of messages for members' mobiles, sent through the SMS
// gateway; the messages received by the account and its balance.
//
// Requests never block the window: while one runs (a whole send run, a
// receive or a balance query) the buttons that would start another one, and
// closing, are disabled.
class TFrmSendSMS final : public QDialog {
    Q_OBJECT
public:
    TFrmSendSMS(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmSendSMS() override;

    // Time-out of each request (30 s unless told otherwise).
    void setRequestTimeout(int milliseconds);

    void addClicked();        // 添加
    void addMemberClicked();  // 添加会员
    void modifyClicked();     // 修改
    void deleteClicked();     // 删除
    void saveClicked();       // 保存
    void queryClicked();      // 查询 (查询条件)
    void sendClicked();       // 发送
    void receiveClicked();    // 接收短信
    void balanceClicked();    // 查询 (剩余短信)

    bool busy() const { return m_busy; }
    DataGrid* queue() const { return m_queue; }
    DataGrid* received() const { return m_received; }
    MemberPickPanel* pickPanel() const { return m_pick; }
    QProgressBar* progress() const { return m_progress; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildSendTab();
    QWidget* buildReceiveTab();
    QWidget* buildBalanceTab();
    void reloadQueue();
    void showWholeQueue();
    SmsQueueView view() const;
    // Whether a request may go out now: a network and a gateway address.
    bool canReachGateway();
    void setBusy(bool busy);
    void sendNext();
    void finishRun();
    void networkFailed();
    void memberPicked(const SqlRow& member);

    AppContext& m_ctx;
    SmsAccount m_account;
    SmsGateway* m_gateway;
    bool m_busy = false;

    DataGrid* m_queue;
    QPlainTextEdit* m_text;
    QLineEdit* m_phone;
    QButtonGroup* m_view;
    QProgressBar* m_progress;
    MemberPickPanel* m_pick;
    QList<QPushButton*> m_requestButtons;  // disabled while a request runs

    // The send run: the rows listed when it started, and the next one.
    struct Pending {
        qint64 id;
        bool selected;
        QString phone;
        QString content;
    };
    QList<Pending> m_run;
    int m_next = 0;

    QCheckBox* m_noCopy;
    QLabel* m_receivedCount;
    QLabel* m_receiveResult;
    DataGrid* m_received;
    QLabel* m_balance;
    QLabel* m_balanceResult;
};
