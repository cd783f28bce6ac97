#pragma once

#include <QString>

#include "support/test_db.h"

// Members as the add dialog leaves them: the member row and its card row.
struct MemberSeed {
    const char* hykh;
    const char* hyxm;
    const char* klxmc = "折扣卡";  // 折扣卡, 储值卡 or 计次卡
    const char* password = "";     // card password of a stored-value or count card
    double knje = 0;
};

inline void AddMember(TestDatabase& t, const MemberSeed& m) {
    const QString klxmc = QString::fromUtf8(m.klxmc);
    const QString klx = klxmc == QStringLiteral("折扣卡")   ? QStringLiteral("0")
                        : klxmc == QStringLiteral("储值卡") ? QStringLiteral("1")
                                                            : QStringLiteral("2");
    t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klx,klxmc,kmc,knje,hyjf,hyje,zxzt,jrrq,qtxx) "
                          "values (?,?,?,?,'普通会员',?,10,250.5,'0','2026-01-02','常客')"),
           {QString::fromUtf8(m.hykh), QString::fromUtf8(m.hyxm), klx, klxmc, m.knje});
    if (klx == QLatin1String("0")) {
        t.exec(QStringLiteral("insert into hyzkk (hykh,kid,kzt) values (?,'01','可用')"),
               {QString::fromUtf8(m.hykh)});
    } else {
        t.exec(QStringLiteral("insert into hyczk (hykh,kid,kzt,mm,dqje) values (?,'1','可用',?,?)"),
               {QString::fromUtf8(m.hykh), QString::fromUtf8(m.password), m.knje});
    }
}
