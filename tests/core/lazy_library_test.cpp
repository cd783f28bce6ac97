#include <gtest/gtest.h>

#include "core/lazy_library.h"
#include "core/libpq_api.h"
#include "core/network_module.h"

// The server's and the print service's clients are loaded when first used;
// a till without them gets the reason, never a crash.

TEST(LazyLibrary, LoadsTheClientAndSaysWhyWhenALibraryOrAFunctionIsMissing) {
    QString error;
    const LibPq* pq = LoadLibPq(&error);
    ASSERT_NE(pq, nullptr) << error.toStdString();
    EXPECT_NE(pq->PQconnectdbParams, nullptr);
    EXPECT_EQ(LoadLibPq(), pq);  // loaded once

    const LazyLibrary missing("libxinglan-no-such-library.so.1");
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().startsWith(QStringLiteral("无法载入 libxinglan-no-such-library.so.1："))) << missing.error().toStdString();

    LazyLibrary client("libpq.so.5");
    ASSERT_TRUE(client.ok()) << client.error().toStdString();
    void (*absent)() = nullptr;
    client.resolve(absent, "PQno_such_function");
    EXPECT_EQ(absent, nullptr);
    EXPECT_FALSE(client.ok());
    EXPECT_TRUE(client.error().contains(QStringLiteral("PQno_such_function"))) << client.error().toStdString();
}

// The program's own modules come from the folder beside the program (here,
// the build tree's); a missing one is named with the reason.
TEST(LazyLibrary, LoadsAModuleOnceAndNamesAMissingOne) {
    QString error;
    const NetworkModule* network = LoadNetworkModule(&error);
    ASSERT_NE(network, nullptr) << error.toStdString();
    EXPECT_NE(network->postForm, nullptr);
    EXPECT_EQ(LoadNetworkModule(), network);
    EXPECT_FALSE(network->writeToSocket(QStringLiteral("127.0.0.1"), 1, QByteArray("x"), 2000));

    struct AbsentModule {};
    const AbsentModule* absent = LoadModule<AbsentModule>("libxinglan-absent.so", "xinglan_absent_module", &error);
    EXPECT_EQ(absent, nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法载入 "))) << error.toStdString();
    EXPECT_TRUE(error.contains(ModuleFile(QStringLiteral("libxinglan-absent.so")))) << error.toStdString();
}
