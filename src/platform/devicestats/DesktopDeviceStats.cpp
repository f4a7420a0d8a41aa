#include "platform/devicestats/DesktopDeviceStats.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <optional>

namespace vellis {
namespace {

std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> readInteger(const QString& path) {
    const auto text = readText(path);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "Name:   1234 kB" lines of /proc/meminfo and /proc/<pid>/status, in bytes.
std::optional<qint64> kibibyteField(const QString& text, const QString& name) {
    const QRegularExpression line(
        QStringLiteral("^%1:\\s*(\\d+)\\s*kB\\s*$").arg(QRegularExpression::escape(name)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 kib = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(kib * 1024) : std::nullopt;
}

void putBytes(QVariantMap& answer, const char* key, const std::optional<QString>& text, const char* field) {
    if (!text) return;
    if (const auto bytes = kibibyteField(*text, QString::fromLatin1(field))) answer.insert(key, *bytes);
}

// The first battery in name order (BAT0 before BAT1).
std::optional<QString> firstBattery(const QString& sysRoot) {
    const QDir supplies(sysRoot + QStringLiteral("/class/power_supply"));
    const QStringList batteries =
        supplies.entryList({QStringLiteral("BAT*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (batteries.isEmpty()) return std::nullopt;
    return supplies.filePath(batteries.first());
}

}  // namespace

DeviceStatsSources systemDeviceStatsSources() {
    DeviceStatsSources sources;
    sources.osText = QSysInfo::prettyProductName();
    return sources;
}

QVariantMap readDesktopDeviceStats(const DeviceStatsSources& sources) {
    QVariantMap answer;
    const auto meminfo = readText(sources.procRoot + QStringLiteral("/meminfo"));
    putBytes(answer, "physicalMemoryBytes", meminfo, "MemTotal");
    putBytes(answer, "availableBytes", meminfo, "MemAvailable");
    putBytes(answer, "physFootprintBytes", readText(sources.procRoot + QStringLiteral("/self/status")),
             "VmRSS");

    if (const auto battery = firstBattery(sources.sysRoot)) {
        if (const auto capacity = readInteger(*battery + QStringLiteral("/capacity")))
            answer.insert("batteryLevel", int(*capacity));
        // power_supply reports temperatures in tenths of a degree Celsius.
        if (const auto tenths = readInteger(*battery + QStringLiteral("/temp")))
            answer.insert("batteryTemperatureC", double(*tenths) / 10.0);
    }
    if (const auto model = readText(sources.sysRoot + QStringLiteral("/class/dmi/id/product_name")))
        answer.insert("deviceModel", *model);
    if (!sources.osText.trimmed().isEmpty()) answer.insert("macosVersion", sources.osText.trimmed());
    return answer;
}

}  // namespace vellis
