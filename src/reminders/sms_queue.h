#pragma once

#include <QString>

#include <optional>

#include "core/outcome.h"
#include "core/sql_rows.h"

class TDataModule5;

// The local queue of messages waiting for the gateway (sms_temp). strle is
// 99 while a row waits; after a send it holds the gateway's result (0 sent,
// negative an error code) and the row is no longer selected.

constexpr int kSmsWaiting = 99;

// 查询条件 of the queue.
enum class SmsQueueView { All, Sent, Failed, Waiting };
SqlRows LoadSmsQueue(TDataModule5& db, SmsQueueView view);

// A message for a typed number (member empty) or for a member.
struct SmsMessage {
    QString phone;
    QString content;
    QString memberCard;
    QString memberName;
};
// The message for a missing number or content, or nullopt.
std::optional<QString> CheckSmsMessage(const QString& phone, const QString& content);
// Queues the message, selected and waiting.
Outcome QueueSms(TDataModule5& db, const SmsMessage& message);
// A member's mobile number (yddh) is their message's destination.
Outcome QueueSmsForMember(TDataModule5& db, const SqlRow& member, const QString& content);
// New number and content for a queued row.
Outcome ModifyQueuedSms(TDataModule5& db, qint64 id, const QString& phone, const QString& content);
Outcome DeleteQueuedSms(TDataModule5& db, qint64 id);
// 保存: whether the row goes out with the next send.
Outcome SelectQueuedSms(TDataModule5& db, qint64 id, bool selected);
// The gateway's answer to a send: its code and text, and the row unselected.
Outcome StoreSmsResult(TDataModule5& db, qint64 id, const QString& result);
