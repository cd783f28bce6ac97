#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "support/test_db.h"

// A control of a window by its objectName; the test fails when it is missing.
template <class T>
T* Find(QWidget* w, const char* name) {
    T* child = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline void Click(QWidget* w, const char* button) {
    QTest::mouseClick(Find<QPushButton>(w, button), Qt::LeftButton);
}

// A small shop for the sale windows: a discount level at 0.8, members of
// every card kind, three goods and two employees.
inline void SeedShop(TestDatabase& t) {
    t.exec(QStringLiteral("insert into zkk (id,kmc,zkl,sx,xx) values ('02','金卡',0.8,100,499)"));
    const auto member = [&t](const char* hykh, const char* hyxm, const char* klx, const char* klxmc,
                             double knje, const char* kzt) {
        t.exec(QStringLiteral("insert into hyxx (hykh,hyxm,klx,klxmc,kmc,hyjf,hyje,knje,yddh,gddh,lxdz,bzxx)"
                              " values (?,?,?,?,'金卡',120,900,?,' 13800000000 ','0571-1','西湖路1号','老客')"),
               {QString::fromUtf8(hykh), QString::fromUtf8(hyxm), QString::fromUtf8(klx),
                QString::fromUtf8(klxmc), knje});
        const QString table = QString::fromUtf8(klx) == QLatin1String("0") ? QStringLiteral("hyzkk")
                                                                           : QStringLiteral("hyczk");
        t.exec(QStringLiteral("insert into %1 (hykh,kid,kzt) values (?,'02',?)").arg(table),
               {QString::fromUtf8(hykh), QString::fromUtf8(kzt)});
    };
    member("123", "张三", "0", "折扣卡", 0, "可用");
    member("200", "李四", "1", "储值卡", 150, "可用");
    member("300", "王五", "2", "计次卡", 8, "可用");
    member("400", "赵六", "0", "折扣卡", 0, "不可用");
    t.exec(QStringLiteral("insert into sp (id,spmc,jm,dw,dj,sl,dzl,tclb,tcje) values"
                          " ('1001','洗发水','XFS','瓶',10,5,0.9,1,10),"
                          " ('1002','护发素','HFS','瓶',20,50,0,2,20),"
                          " ('2001','面膜','MM','片',5,100,0,1,0)"));
    t.exec(QStringLiteral("insert into ygxx (id,ygmc) values (1,'小王'),(2,'小李')"));
}

// Answers the modal windows as they come up: each step waits for a window
// of its objectName (nested windows come and go while an outer one is
// still open) and runs once on it.
class ModalSteps final {
public:
    using Step = std::pair<QString, std::function<void(QWidget*)>>;
    explicit ModalSteps(QList<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    bool done() const { return m_steps.isEmpty(); }
    QStringList pending() const {
        QStringList names;
        for (const Step& s : m_steps) names << s.first;
        return names;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || m_steps.isEmpty() || modal->objectName() != m_steps.first().first) return;
        for (const QPointer<QWidget>& handled : m_handled)
            if (handled == modal) return;
        m_handled << modal;
        // Run outside the poll: a step that opens a nested window blocks in
        // it, and a timer does not fire again while its own slot runs.
        QTimer::singleShot(0, modal, [modal, step = m_steps.takeFirst().second] { step(modal); });
    }
    QList<Step> m_steps;
    QList<QPointer<QWidget>> m_handled;
    QTimer m_timer;
};
