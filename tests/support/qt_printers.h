#pragma once

// Lets GoogleTest print Qt values in assertion messages. Included in every
// test source by the build.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }

inline std::ostream& operator<<(std::ostream& out, const QStringList& list) {
    return out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline std::ostream& operator<<(std::ostream& out, const QVariant& value) {
    return out << value.toString().toStdString();
}

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
