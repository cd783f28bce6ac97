#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One goods line of the sale being entered, priced for the member.
struct SaleLine {
    int id = 0;     // number of the line within its entry; links its commissions
    QString spid;   // goods number
    QString spmc;   // goods name
    double dj = 0;  // list price of one piece
    qint64 sl = 1;  // quantity, whole pieces
    QString dzl;    // the rate applied, as the text it came from ("0.9", "1")
    double zhje = 0;  // price of one piece after the rate
    double hjje = 0;  // line total after the rate
};

// A commission share entered for a line that is not sold yet; booked to the
// sale when it is settled.
struct PendingCommission {
    int lineId = 0;
    qint64 yg = 0;      // employee number (ygxx.id)
    QString ygmc;       // employee name, as the commission dialog lists it
    double tcje = 0;    // the share: percentage points (tclb 1) or money (tclb 2)
    int tclb = 1;       // commission kind of the goods
    QString spid;
    QString hykh;
    qint64 sl = 0;      // quantity of the line
    double xfje = 0;    // discounted price of one piece
    QDate rq;           // day the share was given
};

// The sale being entered at this till: its lines and their pending
// commissions, held in memory only, so that two tills entering sales on one
// database never see or book each other's unfinished lines. The goods
// selection dialog fills a second entry of picked lines and hands them over
// with takeLines() when the operator saves.
class SaleEntry final {
public:
    const QList<SaleLine>& lines() const { return m_lines; }
    const QList<PendingCommission>& commissions() const { return m_commissions; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int lineCount() const { return int(m_lines.size()); }

    // Appends the line under a new number (any id it carries is replaced)
    // and returns that number.
    int addLine(SaleLine line);
    // The line by number, or nullptr.
    const SaleLine* line(int lineId) const;
    // Removes the line and every commission of it.
    void removeLine(int lineId);

    // Adds a share for an existing line (false when there is no such line).
    bool addCommission(const PendingCommission& commission);
    // Removes the share of the employee on the line.
    void removeCommission(int lineId, qint64 employeeId);
    QList<PendingCommission> commissionsOf(int lineId) const;

    // Appends every line of picked, with its commissions, under new numbers
    // in picked's order, and empties picked.
    void takeLines(SaleEntry& picked);
    void clear();

    // Sum of the line totals, kept to four decimals (0 without lines): the
    // amount field follows it whenever the lines change.
    double lineTotal() const;
    // Pieces of one goods over every line.
    qint64 quantityOf(const QString& spid) const;

private:
    QList<SaleLine> m_lines;
    QList<PendingCommission> m_commissions;
    int m_nextId = 1;
};
