#pragma once

#include <QDate>

#include "support/test_db.h"

// Five members around the joining period 1–10 November 2026: one the day
// before, on both bounds, at the midnight after the end and the day after;
// two share a birth date, two have none (one NULL, one empty), one is not
// usable and one has an apostrophe in the name.
inline void FillMemberFixture(TestDatabase& t) {
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('02','金卡 ',0.9,1000,999999)"));
    t.exec(QStringLiteral(
        "insert into hyxx "
        "(hykh,hyxm,xb,klx,klxmc,kmc,jrrq,csrq,yddh,hyjf,hyje,knje,zxzt,lxdz,qtxx,zjlx,zjhm,dwzy,dzyj)"
        " values"
        " ('0001','李雷','男','0','折扣卡','普通会员','2026-10-31','1990-05-01','13800000001',120,500,0,'0',"
        "'北京路1号','','身份证','110101199005010011','教师','li@example.cn'),"
        " ('0002','韩梅梅','女','1','储值卡','金卡','2026-11-01','1990-05-01','13800000002',150,300,250,'0',"
        "'','','身份证','110','医生',''),"
        " ('0003','O''Brien','男','1','储值卡','金卡','2026-11-10',NULL,'13900000003',80,0,100,'1','','','','"
        "',"
        "'教师',''),"
        " ('0004','王五','女','2','计次卡','十次卡','2026-11-11','','13800000004',101,20.5,10,'0','','','',''"
        ","
        "NULL,''),"
        " ('0005','赵六','男','0','折扣卡','金卡','2026-11-12','1985-12-31','',100,1000,0,'0','','','','','"
        "教师','')"));
}

inline const QDate kJoinStart(2026, 11, 1);
inline const QDate kJoinEnd(2026, 11, 10);
