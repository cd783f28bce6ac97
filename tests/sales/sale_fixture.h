#pragma once

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>

#include "core/data_module.h"
#include "core/formatting.h"
#include "core/payment.h"
#include "sales/goods_pricing.h"
#include "sales/sale_entry.h"
#include "sales/settlement.h"
#include "support/test_db.h"

// A shop with a few goods and members, and a sale entry to fill. Members are
// written straight into their tables so that each test shows the figures it
// starts from.
class SaleFixture : public ::testing::Test {
protected:
    // Sales are settled without the payment dialog unless a test passes a payment.
    void SetUp() override { setOptions(QStringLiteral("xssfct=0")); }

    static QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2024, 3, day), QTime(hour, 20, 30, 456)); }

    void addGoods(const QString& id, const QString& name, double price, double stock, double lowestRate = 0,
                  const QString& shortCode = {}, int commissionKind = 1, double commission = 0) {
        t.exec(QStringLiteral("insert into sp (id,spmc,jm,dw,dj,sl,dzl,tclb,tcje) values (?,?,?,'个',?,?,?,?,?)"),
               {id, name, shortCode, price, stock, lowestRate, commissionKind, commission});
    }

    void addDiscountMember(const QString& card, double points = 0, double accumulated = 0,
                           const QString& level = QStringLiteral("普通会员"), bool followsPoints = false,
                           const QString& levelId = QStringLiteral("01")) {
        t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klx,klxmc,kmc,hyjf,hyje,syje) values (?,'张三','0','折扣卡',?,?,?,0)"),
               {card, level, points, accumulated});
        t.exec(QStringLiteral("insert into hyzkk (hykh,kid,jf,ljje,zdsj) values (?,?,?,?,?)"),
               {card, levelId, points, accumulated, followsPoints ? "1" : "0"});
    }

    // A stored-value card of a plain scheme (kind 1) unless a scheme id is given.
    void addStoredMember(const QString& card, double balance, const QString& scheme = QStringLiteral("S1"),
                         double points = 0, const QString& level = QStringLiteral("普通会员"),
                         bool followsPoints = false) {
        if (t.count(QStringLiteral("czk"), QStringLiteral("id='S1'")) == 0)
            t.exec(QStringLiteral("insert into czk (id,kmc,yhzlid,yhl) values ('S1','储值100',1,'1')"));
        t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klx,klxmc,kmc,hyjf,hyje,knje,syje) values (?,'李四','1','储值卡',?,?,0,?,0)"),
               {card, level, points, balance});
        t.exec(QStringLiteral("insert into hyczk (hykh,kid,dqje,ljje,zhlj,zdsj) values (?,?,?,0,0,?)"),
               {card, scheme, balance, followsPoints ? "1" : "0"});
    }

    // A line of quantity pieces priced for a member of the rate.
    int addLine(SaleEntry& entry, const QString& spid, qint64 quantity, const QString& memberRate = QStringLiteral("1")) {
        const SqlRows rows = SearchSaleGoods(t.db(), spid, false);
        EXPECT_FALSE(rows.isEmpty()) << spid;
        SaleLine line;
        EXPECT_TRUE(PriceLine(SaleGoodsFromRow(rows.first()), quantity, memberRate, &line));
        return entry.addLine(line);
    }

    SaleRequest request(const QString& card, const QString& amount, const QString& rate = QStringLiteral("10")) {
        return SaleRequest{card, amount, rate, QStringLiteral("  it's paid  ")};
    }

    // Plans and settles as the sale entry does, answering the stored-value
    // question with OK.
    SaleResult settle(const SaleEntry& entry, const QString& card, const QString& amount,
                      const QString& rate = QStringLiteral("10"), const std::optional<Payment>& payment = std::nullopt,
                      const QDateTime& now = at(1)) {
        const SaleRequest r = request(card, amount, rate);
        const SalePlan plan = PlanSale(t.db(), r, entry);
        if (!plan.outcome) {
            SaleResult refused;
            refused.outcome = plan.outcome;
            return refused;
        }
        return SettleSale(t.db(), r, entry, plan, payment, QStringLiteral("admin"), now);
    }

    void setOptions(const QString& assignments) { t.exec(QStringLiteral("update njfsz set ") + assignments); }

    // The first row of a select as "a/b/c", numbers in their shortest text
    // (NULL as "-"); rows after the first separated by " ".
    QString row(const QString& sql, const QVariantList& params = {}) {
        const SqlRows rows = t.db().OpenSQL(sql, params);
        EXPECT_TRUE(rows.ok()) << sql << rows.error();
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QVariant& v : rows.values(r)) {
                if (v.isNull())
                    cells << QStringLiteral("-");
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                    cells << FormatNumber(v.toDouble());
                else
                    cells << v.toString();
            }
            lines << cells.join(QLatin1Char('/'));
        }
        return lines.join(QLatin1Char(' '));
    }

    double number(const QString& sql, const QVariantList& params = {}) { return t.scalar(sql, params).toDouble(); }
    QString text(const QString& sql, const QVariantList& params = {}) { return t.scalar(sql, params).toString(); }

    TestDatabase t;
};
