#include "QtPrinting.h"
#include "TestSupport.h"
#include "core/sync/InstallInfo.h"
#include "core/sync/SyncApi.h"

#include <gtest/gtest.h>

using namespace vellis;
using vellis::testing::runTask;

TEST(ClientBuildTest, OnlyAWholeDecimalBuildNumberCounts) {
    const struct {
        QString bundle;
        int build;
    } cases[] = {
        {"57", 57},        {"0042", 42}, {"0", 0},   {"2147483647", 2147483647},
        {"2147483648", 0}, {"1.2.3", 0}, {"57a", 0}, {"", 0},
        {" 57", 0},        {"57\n", 0},  {"-3", 0},  {"+3", 0},
        {"٣", 0},          {"0x1F", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizedBuildOf(c.bundle), c.build) << c.bundle;
}

// Start-up reads the bundle once; an unreadable bundle leaves the number as it was.
TEST(ClientBuildTest, LoadingKeepsTheNormalisedNumberAndSurvivesAnUnreadableBundle) {
    runTask(SyncApi::loadClientBuild([] { return QStringLiteral("0057"); }));
    EXPECT_EQ(SyncApi::clientBuild(), 57);
    runTask(SyncApi::loadClientBuild([]() -> QString { throw std::runtime_error("no bundle"); }));
    EXPECT_EQ(SyncApi::clientBuild(), 57);
    runTask(SyncApi::loadClientBuild([] { return QStringLiteral("1.0"); }));
    EXPECT_EQ(SyncApi::clientBuild(), 0);
}
