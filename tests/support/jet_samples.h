#pragma once

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

// Real Jet files nobody on this project wrote (../shared/jet beside the
// clone; XINGLAN_JET_SAMPLES is set by the test program's CMakeLists.txt).
// A missing file fails the test that needs it, saying where it was looked for.
inline QString JetSample(const QString& name) {
    const QString path = QStringLiteral(XINGLAN_JET_SAMPLES "/") + name;
    if (!QFileInfo::exists(path))
        ADD_FAILURE() << "Jet sample file missing: " << path.toStdString()
                      << " (the shared/jet folder must sit beside the project's folder)";
    return path;
}
