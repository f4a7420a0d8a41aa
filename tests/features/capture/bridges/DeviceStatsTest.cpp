#include "ScopedChannelHost.h"
#include "TestSupport.h"
#include "base/framework/ProviderContainer.h"
#include "doubles/FakeChannelHost.h"
#include "features/capture/bridges/DeviceStats.h"
#include "features/capture/providers/ModelProviders.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/DesktopChannelHost.h"

#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FakeChannelHost;
using testing::runTask;

const QString kStats = QString::fromLatin1(channels::deviceStats);

DeviceStatsSnapshot snapshot(const std::function<void(DeviceStatsSnapshot&)>& fill) {
    DeviceStatsSnapshot value;
    fill(value);
    return value;
}

TEST(DeviceStatsAnswer, ReadsEachFigureFromItsKey) {
    struct Case {
        const char* name;
        QVariant answer;
        std::optional<DeviceStatsSnapshot> expected;
    };
    const std::vector<Case> cases = {
        {"every figure",
         QVariantMap{{"batteryLevel", 87},
                     {"batteryTemperatureC", 31.5},
                     {"deviceModel", "ThinkPad"},
                     {"macosVersion", "Debian 12"},
                     {"physicalMemoryBytes", qint64(17'179'869'184)},
                     {"physFootprintBytes", 123'456'789},
                     {"availableBytes", qint64(9'000'000'000)}},
         snapshot([](DeviceStatsSnapshot& s) {
             s.batteryLevel = 87;
             s.batteryTemperatureC = 31.5;
             s.deviceModel = "ThinkPad";
             s.osVersion = "Debian 12";
             s.physicalMemoryBytes = 17'179'869'184;
             s.physFootprintBytes = 123'456'789;
             s.availableBytes = 9'000'000'000;
         })},
        {"an empty map", QVariantMap{}, DeviceStatsSnapshot{}},
        {"an integer temperature reads as a real", QVariantMap{{"batteryTemperatureC", 31}},
         snapshot([](DeviceStatsSnapshot& s) { s.batteryTemperatureC = 31.0; })},
        {"a real battery level is cut to a whole one", QVariantMap{{"batteryLevel", 87.9}},
         snapshot([](DeviceStatsSnapshot& s) { s.batteryLevel = 87; })},
        {"only macosVersion", QVariantMap{{"macosVersion", "14.5"}},
         snapshot([](DeviceStatsSnapshot& s) { s.osVersion = "14.5"; })},
        {"the first of the three keys wins", QVariantMap{{"iosVersion", "17.4"}, {"macosVersion", "14.5"}},
         snapshot([](DeviceStatsSnapshot& s) { s.osVersion = "17.4"; })},
        {"android before the others",
         QVariantMap{{"macosVersion", "14.5"}, {"androidVersion", "14"}, {"iosVersion", "17.4"}},
         snapshot([](DeviceStatsSnapshot& s) { s.osVersion = "14"; })},
        {"a null value is absent", QVariantMap{{"iosVersion", QVariant()}, {"macosVersion", "14.5"}},
         snapshot([](DeviceStatsSnapshot& s) { s.osVersion = "14.5"; })},
        {"a text battery level", QVariantMap{{"batteryLevel", "87"}}, std::nullopt},
        {"a real memory size", QVariantMap{{"physicalMemoryBytes", 1.5e10}}, std::nullopt},
        {"a numeric device model", QVariantMap{{"deviceModel", 5}}, std::nullopt},
        {"a numeric OS version before a text one", QVariantMap{{"iosVersion", 17}, {"macosVersion", "14.5"}},
         std::nullopt},
        {"no answer", QVariant(), std::nullopt},
        {"a list", QVariantList{87}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceStatsFromAnswer(c.answer), c.expected) << c.name;
}

class DeviceStatsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeChannelHost> host = std::make_shared<FakeChannelHost>();
    testing::ScopedChannelHost installed{host};
};

TEST_F(DeviceStatsTest, ReadAsksTheHostAndTurnsEveryFailureIntoNone) {
    host->answer(kStats, "read", QVariantMap{{"physicalMemoryBytes", qint64(8) << 30}});
    EXPECT_EQ(runTask(DeviceStats::read()),
              snapshot([](DeviceStatsSnapshot& s) { s.physicalMemoryBytes = qint64(8) << 30; }));
    EXPECT_EQ(host->methodsCalledOn(kStats), QStringList{"read"});
    EXPECT_FALSE(host->calls[0].arguments.isValid());

    host->lackMethod(kStats, "read");
    EXPECT_EQ(runTask(DeviceStats::read()), std::nullopt);
    host->failWith(kStats, "read", PlatformException("UNAVAILABLE"));
    EXPECT_EQ(runTask(DeviceStats::read()), std::nullopt);
    host->answer(kStats, "read", QVariant());
    EXPECT_EQ(runTask(DeviceStats::read()), std::nullopt);
    host->answer(kStats, "read", QVariantMap{{"availableBytes", "plenty"}});
    EXPECT_EQ(runTask(DeviceStats::read()), std::nullopt);
}

TEST_F(DeviceStatsTest, TheDeviceMemoryEntryCarriesThePhysicalMemory) {
    {
        host->answer(kStats, "read",
                     QVariantMap{{"physicalMemoryBytes", qint64(8) << 30}, {"batteryLevel", 50}});
        ProviderContainer container;
        EXPECT_EQ(runTask(container.future(deviceRamProvider)), std::optional<qint64>(qint64(8) << 30));
    }
    {
        host->answer(kStats, "read", QVariantMap{{"batteryLevel", 50}});
        ProviderContainer container;
        EXPECT_EQ(runTask(container.future(deviceRamProvider)), std::nullopt);
    }
}

TEST(DeviceStatsOnThisMachine, TheDesktopHostReportsThePhysicalMemoryTheEntryCarries) {
    testing::ScopedChannelHost desktop{std::make_shared<DesktopChannelHost>()};
    const auto stats = runTask(DeviceStats::read());
    ASSERT_TRUE(stats);
    ASSERT_TRUE(stats->physicalMemoryBytes);
    EXPECT_GT(*stats->physicalMemoryBytes, 0);
    EXPECT_TRUE(stats->osVersion);

    ProviderContainer container;
    EXPECT_EQ(runTask(container.future(deviceRamProvider)), stats->physicalMemoryBytes);
}

}  // namespace
}  // namespace vellis
