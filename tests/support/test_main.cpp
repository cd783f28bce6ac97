#include <gtest/gtest.h>

#include <QApplication>

// Every test program runs with a QApplication (headless under
// QT_QPA_PLATFORM=offscreen), so operation tests and window tests share one main.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
