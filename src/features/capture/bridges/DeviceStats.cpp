#include "features/capture/bridges/DeviceStats.h"

#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

#include <QVariantMap>

#include <cmath>

namespace vellis {
namespace {

struct WrongType {};

bool isAbsent(const QVariant& value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

bool isNumber(const QVariant& value) {
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

std::optional<qint64> integerAt(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (isAbsent(value)) return std::nullopt;
    if (!isInteger(value)) throw WrongType{};
    return value.toLongLong();
}

std::optional<double> numberAt(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (isAbsent(value)) return std::nullopt;
    if (!isNumber(value)) throw WrongType{};
    return value.toDouble();
}

std::optional<QString> textAt(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (isAbsent(value)) return std::nullopt;
    if (value.typeId() != QMetaType::QString) throw WrongType{};
    return value.toString();
}

// Any number, cut to a whole one as a number's integer conversion does (towards zero).
std::optional<int> wholeNumberAt(const QVariantMap& map, const char* key) {
    const auto number = numberAt(map, key);
    if (!number) return std::nullopt;
    if (!std::isfinite(*number)) throw WrongType{};
    return int(std::trunc(*number));
}

}  // namespace

std::optional<DeviceStatsSnapshot> deviceStatsFromAnswer(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = answer.toMap();
    try {
        DeviceStatsSnapshot snapshot;
        snapshot.batteryLevel = wholeNumberAt(map, "batteryLevel");
        snapshot.batteryTemperatureC = numberAt(map, "batteryTemperatureC");
        snapshot.deviceModel = textAt(map, "deviceModel");
        for (const char* key : {"androidVersion", "iosVersion", "macosVersion"}) {
            snapshot.osVersion = textAt(map, key);
            if (snapshot.osVersion) break;
        }
        snapshot.physicalMemoryBytes = integerAt(map, "physicalMemoryBytes");
        snapshot.physFootprintBytes = integerAt(map, "physFootprintBytes");
        snapshot.availableBytes = integerAt(map, "availableBytes");
        return snapshot;
    } catch (const WrongType&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<DeviceStatsSnapshot>> DeviceStats::read() {
    QVariant answer;
    try {
        answer =
            co_await MethodChannel(QString::fromLatin1(channels::deviceStats)).invoke(QStringLiteral("read"));
    } catch (...) {
        co_return std::nullopt;
    }
    co_return deviceStatsFromAnswer(answer);
}

}  // namespace vellis
