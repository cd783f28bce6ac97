#pragma once

#include <QDateTime>

#include "members/member_add.h"
#include "core/payment.h"
#include "support/test_db.h"

// Card schemes the member tests use: a deposit bonus of 1.1, a consumption
// scheme and a count card of 10 uses per 100 yuan.
inline void AddTestSchemes(TestDatabase& t) {
    t.exec(
        QStringLiteral("insert into czk (id,kmc,yhzl,yhzlid,yhl,ljxf,zhje) values"
                       " ('01','存100送10','存款优惠',1,'1.1',0,0),"
                       " ('02','消费返现','消费金额转现金',2,null,100,5),"
                       " ('03','十次卡','计次卡',3,null,100,10)"));
}

inline NewMember TestMember(CardKind kind, const QString& cardNo = QStringLiteral("1001")) {
    NewMember m;
    m.cardNo = cardNo;
    m.kind = kind;
    m.details.name = QStringLiteral("张三");
    m.details.joinDate = QDate(2024, 3, 1);
    m.card.level = QStringLiteral("普通会员");
    m.card.points = 7;
    m.card.password = m.card.passwordAgain = QStringLiteral("123");
    if (kind == CardKind::StoredValue) m.scheme = QStringLiteral("存100送10");
    if (kind == CardKind::Count) m.scheme = QStringLiteral("十次卡");
    m.amountText = kind == CardKind::Discount ? QString() : QStringLiteral("100");
    return m;
}

inline Payment CashPayment() {
    return Payment{};
}

inline QDateTime TestMoment() {
    return QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30, 456));
}

// Deposit points on with a default rule of the given yuan per point.
inline void DepositPointsOn(TestDatabase& t, double yuanPerPoint) {
    t.exec(QStringLiteral("update njfsz set cxjfsz='1'"));
    t.exec(QStringLiteral("update jf set jf=? where mr=1"), {yuanPerPoint});
}
