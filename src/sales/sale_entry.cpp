/*
 * Holds the lines and pending commissions of one sale in memory, tying each commission to its line
 * by the number addLine hands out. Removing a line drops its commissions, and takeLines moves
 * commissions along with their lines.
 */
#include "sales/sale_entry.h"

#include <cmath>

#include "core/formatting.h"

int SaleEntry::addLine(SaleLine line) {
    // m_nextId only grows and clear() leaves it alone, so a number is never reused within one
    // entry.
    line.id = m_nextId++;
    m_lines.append(line);
    return line.id;
}

const SaleLine* SaleEntry::line(int lineId) const {
    for (const SaleLine& l : m_lines) {
        if (l.id == lineId) return &l;
    }
    return nullptr;
}

void SaleEntry::removeLine(int lineId) {
    m_lines.removeIf([lineId](const SaleLine& l) { return l.id == lineId; });
    m_commissions.removeIf([lineId](const PendingCommission& c) { return c.lineId == lineId; });
}

bool SaleEntry::addCommission(const PendingCommission& commission) {
    if (!line(commission.lineId)) return false;
    m_commissions.append(commission);
    return true;
}

void SaleEntry::removeCommission(int lineId, qint64 employeeId) {
    m_commissions.removeIf(
        [&](const PendingCommission& c) { return c.lineId == lineId && c.yg == employeeId; });
}

QList<PendingCommission> SaleEntry::commissionsOf(int lineId) const {
    QList<PendingCommission> result;
    for (const PendingCommission& c : m_commissions) {
        if (c.lineId == lineId) result.append(c);
    }
    return result;
}

// Each picked line gets a new number here, and its commissions are re-pointed to that number
// before picked is emptied.
void SaleEntry::takeLines(SaleEntry& picked) {
    for (const SaleLine& l : picked.m_lines) {
        const int id = addLine(l);
        for (PendingCommission c : picked.commissionsOf(l.id)) {
            c.lineId = id;
            m_commissions.append(c);
        }
    }
    picked.clear();
}

void SaleEntry::clear() {
    m_lines.clear();
    m_commissions.clear();
}

double SaleEntry::lineTotal() const {
    double sum = 0;
    for (const SaleLine& l : m_lines) sum += l.hjje;
    // Four decimals: 25.5 rather than 25.500000000000004.
    return NormalizeMoney(std::round(sum * 10000.0) / 10000.0);
}

// spid is compared exactly, and pieces are summed over every line of that goods.
qint64 SaleEntry::quantityOf(const QString& spid) const {
    qint64 pieces = 0;
    for (const SaleLine& l : m_lines) {
        if (l.spid == spid) pieces += l.sl;
    }
    return pieces;
}
