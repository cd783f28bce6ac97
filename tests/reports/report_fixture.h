/*
 * Seeds a test database with a small, fixed shop data set and names the date range the report
 * tests run it over. FillReportFixture passes each INSERT to TestDatabase::exec in array order,
 * one call per statement. Tests call it first and may add rows of their own afterwards.
 */
#pragma once

#include <QDate>

#include "support/test_db.h"

// A small shop around the period 1–10 November 2026: sales, recharges,
// exchanges and stock movements inside the period, on its bounds and just
// past them, a goods item without a category, a gift and a member that are
// gone, and a member whose name holds an apostrophe.
inline void FillReportFixture(TestDatabase& t) {
    // Each element is one whole INSERT built from adjacent string literals, so a missing comma
    // between elements would merge two statements into one. Every xfid in the xfsp rows matches an
    // id inserted into xfxx above.
    const char* const rows[] = {
        "insert into gly (id,glymc,mm) values ('0002','张三 ','')",
        "insert into lb (id,lbmc) values ('01','饮料'),('02','食品')",
        "insert into sp (id,spmc,lbid,dw,dj,jhdj,sl,dzl) values"
        " ('A1','可乐','01','瓶',3,2,10,1),('B1','面包','02','个',5,3.5,10,0.9),('C1','散装茶','99','斤',8,6,4,1)",
        "insert into hyxx (hykh,hyxm,klx,klxmc,kmc,yddh,jrrq,hyjf,hyje,knje) values"
        " ('0001','李雷','0','折扣卡','普通会员','13800000001','2026-01-05',120,500,0),"
        " ('0002','韩梅梅','1','储值卡','金卡','13800000002','2026-02-06',80,300,250),"
        " ('0003','O''Brien','2','计次卡','十次卡','13800000003','2026-03-07',0,0,10)",
        "insert into xfxx (id,hykh,xfrq,xfje,sdjf,xj,czk,xyk,djq,czy,bz) values"
        " ('2026103110001','0001','2026-10-31 23:59:59',100,10,100,0,0,0,'admin',''),"
        " ('2026110110001','0001','2026-11-01 00:00:00',10,1,10,0,0,0,'admin',''),"
        " ('2026111010001','0002','2026-11-10 23:59:00',20,2,0,20,0,0,'张三',''),"
        " ('2026111110001','0002','2026-11-11 00:00:00',30,3,20,0,5,5,'admin',''),"
        " ('2026111110002','0001','2026-11-11 00:00:01',40,4,40,0,0,0,'admin','')",
        "insert into xfsp (xfid,hykh,spid,dj,sl,dzl,zhje,hjje) values"
        " ('2026103110001','0001','A1',3,1,1,3,3),"
        " ('2026110110001','0001','A1',3,2,1,3,6),('2026110110001','0001','B1',5,1,0.9,4.5,4.5),"
        " ('2026111010001','0002','A1',3,1,1,3,3),('2026111010001','0002','C1',8,1,1,8,8),"
        " ('2026111110001','0002','A1',3,5,1,3,15),"
        " ('2026111110002','0001','B1',5,1,1,5,5)",
        "insert into hyjf (hykh,jfrq,jfje,yhje,sjjf,czy,qtbz) values"
        " ('0001','2026-11-10 23:30:00',100,10,110,'admin','充值'),"
        " ('0002','2026-11-05 10:00:00',200,0,200,'张三','充值'),"
        " ('0002','2026-11-11 00:30:00',50,0,50,'admin','充值')",
        "insert into dhsp (id,spmc,dhjf,sl) values ('G1','保温杯',50,5)",
        "insert into dhspjl (hykh,spbh,dhrq,sl,dhjf,gly) values"
        " ('0001','G1','2026-11-10 18:00:00',1,50,'admin'),"
        " ('0002','G9','2026-11-02 09:00:00',2,80,'admin'),"
        " ('9999','G1','2026-11-03 09:00:00',1,50,'admin'),"
        " ('0001','G1','2026-11-11 00:00:01',1,50,'admin')",
        "insert into spjh (rq,spid,sl,czy,bz) values"
        " ('2026-11-05','A1',10,'admin','进货'),('2026-11-10','B1',-5,'admin','退货'),"
        " ('2026-11-06','C1',3,'admin',''),('2026-11-12','A1',7,'admin','')",
    };
    // The literals hold Chinese text, so they are decoded as UTF-8 before being run.
    for (const char* sql : rows) t.exec(QString::fromUtf8(sql));
}

// Sale times straddle the start bound: 23:59:59 on 31 October falls just before it and 00:00:00 on
// 1 November sits exactly on it.
inline const QDate kFixtureStart(2026, 11, 1);
// This is a date with no time. The last day's sale at 23:59:00 falls inside it, and the sales at
// 00:00:00 and 00:00:01 on 11 November sit at and just past the following midnight.
inline const QDate kFixtureEnd(2026, 11, 10);
