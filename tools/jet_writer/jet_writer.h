#pragma once

// Writes Jet 4 (Access 2000) database files shaped like the old program's
// Member.dat, so the import can be tried on files of any size without Access.
// A tool for tests and benchmarks only: the program itself never writes Jet.
//
// The file is streamed: a table is declared, its rows follow, then the next
// table. Only the page being filled is held in memory. No indexes are written
// (readers scan the data pages) and no database password is set. The file is
// a Jet file once finish() has written its catalogue.
//
// A refused table or row (a wrong type, a value out of range, a text too
// long) returns false with error() naming it, and changes nothing: the next
// row may follow. A file that cannot be written stops the writer.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace jet {

enum class Type { Boolean, Byte, Integer, Long, Currency, Single, Double, DateTime, Text, Memo, Ole };

struct Column {
    QString name;
    Type type;
    int maxChars = 50;        // Text only: 1..255 characters
    bool autoNumber = false;  // Long only: an empty value takes the next number
};

class Writer {  // streams a Jet 4 file: one table at a time, its rows, then the next table
public:
    explicit Writer(const QString& path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool addTable(const QString& name, const QList<Column>& columns);
    bool addRow(const QVariantList& values);  // invalid QVariant = NULL; bool, int/qint64, double,
                                              // QString, QDateTime, QByteArray (OLE / binary)
    bool finish();
    QString error() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

}  // namespace jet
