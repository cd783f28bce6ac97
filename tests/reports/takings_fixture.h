#pragma once

#include "report_fixture.h"

// The report fixture with its recharges paid (one split between cash and a
// credit card), two small cash sales on 20 November whose sum is not exact in
// binary, and employees with commissions inside, on and just past the period
// 1–10 November; two employees share a name, and one commission belongs to
// an employee who is gone.
inline void FillTakingsFixture(TestDatabase& t) {
    FillReportFixture(t);
    const char* const rows[] = {
        "update hyjf set xj=jfje",
        "update hyjf set xj=150, xyk=50 where jfrq='2026-11-05 10:00:00'",
        "insert into xfxx (id,hykh,xfrq,xfje,xj,czy) values"
        " ('2026112010001','0001','2026-11-20 09:00:00',0.1,0.1,'admin'),"
        " ('2026112010002','0001','2026-11-20 09:30:00',0.2,0.2,'admin')",
        "insert into ygxx (id,ygmc) values (1,'王五'),(2,'赵六 '),(3,'王五')",
        "insert into ygtc (yg,rq,xsid,hykh,spid,sl,xfje,tclb,tcje) values"
        " (1,'2026-11-01','2026110110001','0001','A1',3,50,1,10),"
        " (1,'2026-11-10','2026111010001','0002','B1',3,5,0,2),"
        " (2,'2026-11-05','2026110510001','0003','A1',1,3,1,10),"
        " (3,'2026-11-10','2026111010001','0001','C1',1,8,0,1),"
        " (1,'2026-11-11','2026111110001','0001','A1',1,3,1,100),"
        " (2,'2026-10-31','2026103110001','0001','A1',1,3,1,100),"
        " (9,'2026-11-05','2026110510001','0001','A1',1,3,1,100)",
    };
    for (const char* sql : rows) t.exec(QString::fromUtf8(sql));
}
