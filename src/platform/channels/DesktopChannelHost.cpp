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

DesktopChannelHost::DesktopChannelHost(DeviceStatsSources statsSources, DesktopServices desktop)
    : _statsSources(std::move(statsSources)), _desktop(std::move(desktop)) {}

QCoro::Task<QVariant> DesktopChannelHost::handle(QString channel, MethodCall call) {
    if ((channel == QLatin1String(channels::recording) &&
         isOneOf(call.method, {"start", "update", "stop"})) ||
        (channel == QLatin1String(channels::processing) &&
         isOneOf(call.method, {"start", "stop", "keepScreenOn"}))) {
        toDesktop(channel, call);
        co_return QVariant();
    }
    if (channel == QLatin1String(channels::deviceStats) && call.method == QLatin1String("read"))
        co_return co_await readDeviceStats();
    if (channel == QLatin1String(channels::audioEncoder) && call.method == QLatin1String("encode"))
        co_return co_await encodeAac(call.arguments);
    throw MissingImplementationError(channel, call.method);
}

void DesktopChannelHost::toDesktop(const QString& channel, const MethodCall& call) {
    // Lenient on purpose: a failed "start" would keep the recording from starting, and what the
    // desktop shows is not worth that.
    const QVariantMap arguments = call.arguments.toMap();
    const bool paused = arguments.value(QStringLiteral("paused")).toBool();
    const qint64 elapsedMs = arguments.value(QStringLiteral("elapsedMs")).toLongLong();
    if (channel == QLatin1String(channels::recording)) {
        if (call.method == QLatin1String("start")) _desktop.recordingStarted(paused, elapsedMs);
        if (call.method == QLatin1String("update")) _desktop.recordingUpdated(paused, elapsedMs);
        if (call.method == QLatin1String("stop")) _desktop.recordingStopped();
        return;
    }
    if (call.method == QLatin1String("start")) _desktop.processingStarted();
    if (call.method == QLatin1String("stop")) _desktop.processingStopped();
    if (call.method == QLatin1String("keepScreenOn"))
        _desktop.setKeepScreenOn(arguments.value(QStringLiteral("on")).toBool());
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
