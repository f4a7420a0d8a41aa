#pragma once

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

namespace vellis {

// One reading of the host's device statistics; the host leaves out what it cannot measure.
struct DeviceStatsSnapshot {
    std::optional<int> batteryLevel;
    std::optional<double> batteryTemperatureC;
    std::optional<QString> deviceModel;
    std::optional<QString> osVersion;
    std::optional<qint64> physicalMemoryBytes;
    std::optional<qint64> physFootprintBytes;  // this program's memory footprint
    std::optional<qint64> availableBytes;      // memory still available

    bool operator==(const DeviceStatsSnapshot&) const = default;
};

// The host's device statistics on "app.vellis/device_stats".
class DeviceStats {
public:
    // None when the host answers nothing or fails, or when the answer has a value of the wrong type.
    static QCoro::Task<std::optional<DeviceStatsSnapshot>> read();
};

// The snapshot in a "read" answer: a map whose battery figures may be any number and whose other
// figures must be integers or texts; the operating system is the first present of
// "androidVersion", "iosVersion" and "macosVersion". None for anything else.
std::optional<DeviceStatsSnapshot> deviceStatsFromAnswer(const QVariant& answer);

}  // namespace vellis
