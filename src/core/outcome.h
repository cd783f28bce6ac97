#pragma once

#include <QString>

// What an operation tells its window: done, refused with a message for the
// operator (shown with the caption "错误"), or stopped by a database failure
// (shown as "数据库操作失败：" + the driver's text), or by a read that failed
// (shown as "数据库读取失败：" + the driver's text: a damaged file must never
// look like an empty one). A refused or failed operation has changed nothing.
// The message for a read that failed: "数据库读取失败：" + the driver's text.
inline QString ReadFailureText(const QString& driverText) {
    return QStringLiteral("数据库读取失败：") + driverText;
}

class Outcome final {
public:
    enum class Kind { Ok, Invalid, DbError, ReadError };

    static Outcome ok() { return Outcome(Kind::Ok, {}); }
    static Outcome invalid(const QString& message) { return Outcome(Kind::Invalid, message); }
    static Outcome dbError(const QString& driverText) { return Outcome(Kind::DbError, driverText); }
    static Outcome readError(const QString& driverText) { return Outcome(Kind::ReadError, driverText); }

    Kind kind() const { return m_kind; }
    bool isOk() const { return m_kind == Kind::Ok; }
    explicit operator bool() const { return isOk(); }
    // The message of a refusal, or the driver's text of a database failure.
    const QString& message() const { return m_message; }
    // The text the operator sees.
    QString displayText() const {
        switch (m_kind) {
            case Kind::DbError:
                return QStringLiteral("数据库操作失败：") + m_message;
            case Kind::ReadError:
                return ReadFailureText(m_message);
            default:
                return m_message;
        }
    }

private:
    Outcome(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    Kind m_kind;
    QString m_message;
};
