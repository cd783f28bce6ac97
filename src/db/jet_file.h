#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The old program's Member.dat is a Jet (Access 97/2000) database. It is read
// through libmdb, never written: the shop keeps the old file as it was.

enum class JetType { Boolean, Byte, Integer, Long, Currency, Single, Double, DateTime, Binary, Text, Ole, Memo, Guid,
                     Numeric, Other };

struct JetColumn {
    QString name;
    JetType type = JetType::Other;
    bool autoNumber = false;
};

struct JetTable {
    QString name;
    QList<JetColumn> columns;
    qint64 rows = 0;
    // The last number the table's counter handed out (rows since deleted
    // included), 0 when it has none.
    qint64 lastAutoNumber = 0;
};

// One row as read. value(i) gives each column in the form its type has:
// Boolean → bool; Byte, Integer, Long → qint64; Currency, Single, Double →
// double (a Single as its shortest decimal, 0.1 not 0.100000001490116);
// DateTime → QDateTime in UTC, or the stored day number as a double when it
// lies outside the days Jet can show (years 100 to 9999); Text, Memo, Numeric,
// Guid → QString; Binary, Ole → QByteArray as stored. NULL is an invalid
// QVariant.
class JetRow {
public:
    virtual ~JetRow() = default;
    virtual int size() const = 0;
    virtual QVariant value(int column) const = 0;
    // A Currency value exactly: ten-thousandths of a unit.
    virtual qint64 currencyUnits(int column) const = 0;
};

class JetFile final {
public:
    JetFile();
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    // Opens the file for reading. False, with the reason in error(), for a
    // file that is missing, is no Jet database, is an Access 2007 (.accdb)
    // file or is damaged.
    bool open(const QString& path);
    const QString& error() const { return m_error; }
    // 3 (Access 97) or 4 (Access 2000 to 2003).
    int version() const;

    // The tables that hold the data (not Access's own system tables).
    const QList<JetTable>& tables() const { return m_tables; }
    // The table of that name, matched without regard to letter case as Jet
    // does; null when there is none.
    const JetTable* table(const QString& name) const;

    // Visits every row of the table in the file's order until visit returns
    // false. False when visit stopped or the rows could not be read (error()
    // then says why: a damaged file names the table).
    bool readRows(const JetTable& table, const std::function<bool(const JetRow&)>& visit);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QList<JetTable> m_tables;
    QString m_error;
};

// A Jet date/time (days since 1899-12-30, the fraction the time of day, also
// for days before that date) as a moment in UTC; nothing outside 100-01-01 to
// 9999-12-31 23:59:59. The time is rounded to the second.
std::optional<QDateTime> JetDateTime(double days);

// A picture stored in an OLE object column, as the picture's own bytes: the
// OLE wrapper Access puts round an embedded object is taken off when the
// object inside is a known picture (BMP, JPEG, PNG, GIF). Anything else is
// given back as it is.
QByteArray JetOlePicture(const QByteArray& stored);
