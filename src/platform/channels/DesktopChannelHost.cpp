#include "platform/channels/DesktopChannelHost.h"

#include "base/framework/RunOnWorker.h"
#include "platform/audio/AacFileEncoder.h"
#include "platform/channels/ChannelErrors.h"
#include "platform/channels/ChannelNames.h"

namespace vellis {
namespace {

bool isOneOf(const QString& method, std::initializer_list<const char*> methods) {
    for (const char* known : methods)
        if (method == QLatin1String(known)) return true;
    return false;
}

PlatformException badArguments(const QString& what) {
    return PlatformException(QStringLiteral("BAD_ARGUMENTS"), what);
}

QString requiredText(const QVariantMap& arguments, const char* key) {
    const QVariant value = arguments.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        throw badArguments(QStringLiteral("\"%1\" must be a non-empty text").arg(QLatin1String(key)));
    return value.toString();
}

int requiredInteger(const QVariantMap& arguments, const char* key) {
    const QVariant value = arguments.value(QLatin1String(key));
    const int type = value.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong)
        throw badArguments(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    return value.toInt();
}

}  // namespace

DesktopChannelHost::DesktopChannelHost(DeviceStatsSources statsSources)
    : _statsSources(std::move(statsSources)) {}

QCoro::Task<QVariant> DesktopChannelHost::handle(QString channel, MethodCall call) {
    // Nothing to show or keep alive on the desktop: the window stays as it is and the program
    // keeps running in the background anyway.
    if (channel == QLatin1String(channels::recording) && isOneOf(call.method, {"start", "update", "stop"}))
        co_return QVariant();
    if (channel == QLatin1String(channels::processing) &&
        isOneOf(call.method, {"start", "stop", "keepScreenOn"}))
        co_return QVariant();
    if (channel == QLatin1String(channels::deviceStats) && call.method == QLatin1String("read"))
        co_return co_await readDeviceStats();
    if (channel == QLatin1String(channels::audioEncoder) && call.method == QLatin1String("encode"))
        co_return co_await encodeAac(call.arguments);
    throw MissingImplementationError(channel, call.method);
}

QCoro::Task<QVariant> DesktopChannelHost::readDeviceStats() {
    const QVariantMap stats =
        co_await runOnWorker([sources = _statsSources] { return readDesktopDeviceStats(sources); });
    co_return stats;
}

QCoro::Task<QVariant> DesktopChannelHost::encodeAac(QVariant arguments) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        throw badArguments(QStringLiteral("arguments must be a map"));
    const QVariantMap map = arguments.toMap();
    const QString pcmPath = requiredText(map, "pcmPath");
    const QString outPath = requiredText(map, "outPath");
    const int sampleRate = requiredInteger(map, "sampleRate");
    const int channelCount = requiredInteger(map, "channels");
    try {
        co_await runOnWorker([=] { encodePcmFileToAac(pcmPath, outPath, sampleRate, channelCount); });
    } catch (const AacEncodeError& error) {
        throw PlatformException(QStringLiteral("ENCODE_FAILED"), error.message());
    }
    co_return outPath;
}

}  // namespace vellis
