#pragma once

#include <QString>
#include <QVariantMap>

namespace vellis {

// Where the desktop host reads the device figures; tests point the two roots at fixture folders.
struct DeviceStatsSources {
    QString procRoot = QStringLiteral("/proc");
    QString sysRoot = QStringLiteral("/sys");
    QString osText;  // the operating system as the platform names it
};

// The sources of this machine, with the operating system's name from QSysInfo.
DeviceStatsSources systemDeviceStatsSources();

// The device statistics answer under the keys the program reads: "physicalMemoryBytes" and
// "availableBytes" (/proc/meminfo), "physFootprintBytes" (resident memory of this process),
// "batteryLevel" and "batteryTemperatureC" (the first battery under power_supply), "deviceModel"
// (the DMI product name) and "macosVersion" (the operating-system text). A figure the system does
// not give is left out. Reads files, so it belongs on a worker thread.
QVariantMap readDesktopDeviceStats(const DeviceStatsSources& sources);

}  // namespace vellis
