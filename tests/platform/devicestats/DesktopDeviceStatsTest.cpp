#include "TestSupport.h"
#include "platform/devicestats/DesktopDeviceStats.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::TempFolder;

// A /proc and /sys of our own, holding the files a case names.
class FixtureMachine {
public:
    FixtureMachine() {
        QDir().mkpath(_folder.file("proc/self"));
        QDir().mkpath(_folder.file("sys"));
    }
    void write(const QString& relative, const QByteArray& text) {
        const QString path = _folder.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        testing::writeFileBytes(path, text);
    }
    DeviceStatsSources sources(const QString& osText = "Debian GNU/Linux 12 (bookworm)") const {
        return DeviceStatsSources{_folder.file("proc"), _folder.file("sys"), osText};
    }

private:
    TempFolder _folder;
};

const QByteArray kMeminfo =
    "MemTotal:       16314092 kB\nMemFree:         1034512 kB\nMemAvailable:    9876543 kB\nBuffers: 1 kB\n";

TEST(DesktopDeviceStats, ReadsEveryFigureTheMachineGives) {
    FixtureMachine machine;
    machine.write("proc/meminfo", kMeminfo);
    machine.write("proc/self/status", "Name:\tvellis\nVmPeak:\t  900000 kB\nVmRSS:\t  123456 kB\n");
    machine.write("sys/class/power_supply/BAT1/capacity", "12\n");
    machine.write("sys/class/power_supply/BAT0/capacity", "87\n");
    machine.write("sys/class/power_supply/BAT0/temp", "315\n");
    machine.write("sys/class/power_supply/AC/online", "1\n");
    machine.write("sys/class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 9\n");

    const QVariantMap stats = readDesktopDeviceStats(machine.sources());
    const QVariantMap expected{
        {"physicalMemoryBytes", qint64(16314092) * 1024},
        {"availableBytes", qint64(9876543) * 1024},
        {"physFootprintBytes", qint64(123456) * 1024},
        {"batteryLevel", 87},  // the first battery
        {"batteryTemperatureC", 31.5},
        {"deviceModel", "ThinkPad X1 Carbon Gen 9"},
        {"macosVersion", "Debian GNU/Linux 12 (bookworm)"},
    };
    EXPECT_EQ(stats, expected);
    EXPECT_EQ(stats.value("physicalMemoryBytes").typeId(), QMetaType::LongLong);
    EXPECT_EQ(stats.value("batteryTemperatureC").typeId(), QMetaType::Double);
}

TEST(DesktopDeviceStats, AFigureTheMachineDoesNotGiveStaysAbsent) {
    struct Case {
        const char* name;
        std::function<void(FixtureMachine&)> setUp;
        QString osText;
        QStringList keys;
    };
    const std::vector<Case> cases = {
        {"nothing at all", [](FixtureMachine&) {}, "", {}},
        {"a desktop without battery or model",
         [](FixtureMachine& m) { m.write("proc/meminfo", kMeminfo); },
         "Debian",
         {"availableBytes", "macosVersion", "physicalMemoryBytes"}},
        {"a battery without a temperature",
         [](FixtureMachine& m) { m.write("sys/class/power_supply/BAT0/capacity", "55"); },
         "",
         {"batteryLevel"}},
        {"unreadable figures",
         [](FixtureMachine& m) {
             m.write("proc/meminfo", "MemTotal: lots\n");
             m.write("sys/class/power_supply/BAT0/capacity", "full\n");
             m.write("sys/class/dmi/id/product_name", "  \n");
         },
         "  ",
         {}},
    };
    for (const Case& c : cases) {
        FixtureMachine machine;
        c.setUp(machine);
        EXPECT_EQ(readDesktopDeviceStats(machine.sources(c.osText)).keys(), c.keys) << c.name;
    }
}

TEST(DesktopDeviceStats, ThisMachineReportsItsMemory) {
    const QVariantMap stats = readDesktopDeviceStats(systemDeviceStatsSources());
    EXPECT_GT(stats.value("physicalMemoryBytes").toLongLong(), 0);
    EXPECT_GT(stats.value("physFootprintBytes").toLongLong(), 0);
    EXPECT_FALSE(stats.value("macosVersion").toString().isEmpty());
}

}  // namespace
}  // namespace vellis
