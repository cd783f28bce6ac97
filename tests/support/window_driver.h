#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

#include "support/test_db.h"

// Drives a window on a fresh database the way the operator does: finds its
// controls by object name, types into fields and clicks buttons. The window
// goes before the database it was opened on.
template <class Window>
struct WindowDriver {
    TestDatabase t;
    std::unique_ptr<Window> dialog;

    template <class T>
    T* find(const char* name) {
        T* w = dialog->template findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void type(const char* field, const QString& text) {
        QLineEdit* edit = find<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void click(const char* button) { QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton); }
};
